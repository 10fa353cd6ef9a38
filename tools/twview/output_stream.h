/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Where a conversion writes: a buffered stream to standard output or to a
// file that appears under its final name only once complete (a temporary
// file beside the target, created at the first flush and renamed over the
// target by finish()); an existing target that is no regular file (a FIFO,
// a device) is written into directly.
//
// It is the document library's ByteSink. A failed write is remembered and
// later writes are dropped; finish() reports it.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <twfilter/document.hpp>

namespace twview {

class OutputStream final : public twdoc::ByteSink {
public:
    // The document library hands over its output a megabyte at a time, which
    // goes straight through; only smaller pieces are gathered here.
    static constexpr size_t kBufferSize = size_t{64} << 10;

    // `path` "" is standard output.
    explicit OutputStream(std::string path);
    ~OutputStream() override;  // a stream not finished is discarded
    OutputStream(const OutputStream &) = delete;
    OutputStream &operator=(const OutputStream &) = delete;

    void write(const char *data, size_t n) {
        if (static_cast<size_t>(end_ - next_) >= n) {
            std::memcpy(next_, data, n);
            next_ += n;
        } else {
            write_through(data, n);
        }
    }
    void write(std::string_view s) override { write(s.data(), s.size()); }

    // Writes what is left and, for a file, renames it into place. Returns ""
    // or the reason (strerror text) of the first failure.
    std::string finish();
    // Drops the output: a file target is left untouched.
    void discard();

private:
    void flush();
    void write_through(const char *data, size_t n);
    bool ensure_open();
    void send(const char *data, size_t n);

    std::string path_, final_, temp_;  // final_: path_ with a symbolic link resolved
    int fd_ = -1;
    bool done_ = false, direct_ = false;
    std::string error_;
    std::vector<char> buffer_;
    char *next_, *end_;
};

}  // namespace twview
