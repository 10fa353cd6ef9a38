// Bytes that have to wait (what comes before a text page's first paragraph
// waits for the page's header): kept in memory up to a bound, then moved to
// an unnamed temporary file, so any amount costs the same memory.
#pragma once

#include <string>

#include "output_stream.h"

namespace twview {

class SpillBuffer {
public:
    static constexpr size_t kLimit = size_t{4} << 20;

    SpillBuffer() { memory_.reserve(kLimit + kLimit / 4); }
    ~SpillBuffer();
    SpillBuffer(const SpillBuffer &) = delete;
    SpillBuffer &operator=(const SpillBuffer &) = delete;

    // Append to text(), then call settle().
    std::string &text() { return memory_; }
    void settle() {
        if (memory_.size() >= kLimit) spill();
    }

    // Writes everything held, in order, and empties the buffer.
    void write_to(OutputStream &out);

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
