// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/spill_buffer.h"

#include "input/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace twdoc {

namespace {

// Reads errno, so it has to be called straight after the failed call, before anything else can
// change it.
[[noreturn]] void fail(const char *what) { throw Error::system("", what, errno); }

}  // namespace

SpillBuffer::~SpillBuffer() {
    if (fd_ >= 0) close(fd_);
}

// Appends memory_ to the file, which is created on the first spill and kept for later ones.
void SpillBuffer::spill() {
    if (fd_ < 0 && (fd_ = create_unnamed_file()) < 0) fail("cannot create a temporary file");
    const char *data = memory_.data();
    size_t left = memory_.size();
    while (left > 0) {
        const ssize_t n = pwrite(fd_, data, left, static_cast<off_t>(spilled_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot write a temporary file");
        data += n;
        left -= static_cast<size_t>(n);
        // Advancing with each partial write keeps spilled_ the offset where the next pwrite
        // continues.
        spilled_ += static_cast<size_t>(n);
    }
    memory_.clear();
}

void SpillBuffer::clear() {
    memory_.clear();
    if (spilled_ > 0) {
        // Reset before truncating, so the buffer counts as empty even if ftruncate fails and
        // throws; the descriptor stays open for reuse.
        spilled_ = 0;
        if (ftruncate(fd_, 0) != 0) fail("cannot write a temporary file");
    }
}

void SpillBuffer::write_to(Output &out) {
    if (empty()) return;  // as it nearly always is, before every paragraph
    StreamSink sink(out);
    write_to(static_cast<ByteSink &>(sink));
}

void SpillBuffer::write_to(ByteSink &out) {
    if (empty()) return;
    // The file holds the older bytes, so it goes out before memory_. With 5 MiB spilled, the block
    // is 1 MiB and at least five reads follow.
    if (spilled_ > 0) {
        std::vector<char> block(std::min<size_t>(spilled_, 1 << 20));
        for (size_t at = 0; at < spilled_;) {
            const ssize_t n = pread(fd_, block.data(), std::min(block.size(), spilled_ - at), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ends before spilled_; retrying would loop forever.
            if (n <= 0) throw Error(ErrorKind::system, "", "cannot read a temporary file back");
            out.write(std::string_view(block.data(), static_cast<size_t>(n)));
            at += static_cast<size_t>(n);
        }
    }
    out.write(memory_);
    clear();
}

}  // namespace twdoc
