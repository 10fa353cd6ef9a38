/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Bytes that have to wait (what comes before a page's first text paragraph
// waits for the page's header; empty paragraphs wait until text follows
// them): kept in memory up to a bound, then moved to an unnamed temporary
// file, so any amount costs the same memory. A failure of the file throws
// Error with the reason.
#pragma once

#include <string>
#include <string_view>

#include "writers/output.h"

namespace twdoc {

// A format's rendered bytes go to the output itself, or to a buffer that
// waits.
class StreamSink final : public ByteSink {
public:
    explicit StreamSink(Output &out) : out_(out) {}
    void write(std::string_view bytes) override { out_.write(bytes); }

private:
    Output &out_;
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
    void write_to(Output &out);
    void write_to(ByteSink &out);
    // Drops everything held.
    void clear();

private:
    void spill();

    std::string memory_;
    int fd_ = -1;
    size_t spilled_ = 0;  // bytes in the file
};

}  // namespace twdoc
