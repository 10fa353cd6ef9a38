// Bytes that have to wait (what comes before a page's first text paragraph
// waits for the page's header; empty paragraphs wait until text follows
// them): kept in memory up to a bound, then moved to an unnamed temporary
// file, so any amount costs the same memory.
#pragma once

#include <string>
#include <string_view>

#include "output_stream.h"

namespace twview {

// Where a format's rendered bytes go: the output itself, or a buffer that
// waits.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class StreamSink final : public ByteSink {
public:
    explicit StreamSink(OutputStream &out) : out_(out) {}
    void write(std::string_view bytes) override { out_.write(bytes); }

private:
    OutputStream &out_;
};

class SpillBuffer final : public ByteSink {
public:
    static constexpr size_t kLimit = size_t{4} << 20;

    SpillBuffer() = default;
    ~SpillBuffer() override;
    SpillBuffer(const SpillBuffer &) = delete;
    SpillBuffer &operator=(const SpillBuffer &) = delete;

    void write(std::string_view bytes) override {
        if (memory_.capacity() < kLimit) memory_.reserve(kLimit + kLimit / 4);
        memory_ += bytes;
        if (memory_.size() >= kLimit) spill();
    }
    bool empty() const { return memory_.empty() && spilled_ == 0; }

    // Writes everything held, in order, and empties the buffer.
    void write_to(OutputStream &out);
    void write_to(ByteSink &out);
    // Drops everything held.
    void clear();

    // "" or why the temporary file failed.
    const std::string &error() const { return error_; }

private:
    void spill();

    std::string memory_;
    int fd_ = -1;
    size_t spilled_ = 0;  // bytes in the file
    std::string error_;
};

}  // namespace twview
