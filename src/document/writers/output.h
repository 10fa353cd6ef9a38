/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The buffer every writer writes into, emptied into a ByteSink a megabyte at
// a time. Writers put bytes in directly: room() hands out space for a
// bounded number of bytes and advance() takes what was used, so a line costs
// no allocation and no call per byte.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include <twfilter/document.hpp>

namespace twdoc {

class Output {
public:
    static constexpr size_t kBufferSize = size_t{1} << 20;

    explicit Output(ByteSink &sink) : sink_(sink), buffer_(kBufferSize) {
        next_ = buffer_.data();
        end_ = next_ + buffer_.size();
    }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    // Space for at least `n` bytes (n <= kBufferSize) at the end of the data.
    char *room(size_t n) {
        if (static_cast<size_t>(end_ - next_) < n) flush();
        return next_;
    }
    void advance(char *to) { next_ = to; }

    void put(char c) {
        *room(1) = c;
        ++next_;
    }
    void write(const char *data, size_t n) {
        if (static_cast<size_t>(end_ - next_) >= n) {
            std::memcpy(next_, data, n);
            next_ += n;
        } else {
            write_through(data, n);
        }
    }
    void write(std::string_view s) { write(s.data(), s.size()); }

    // Hands everything held to the sink.
    void flush() {
        if (next_ != buffer_.data()) sink_.write(std::string_view(buffer_.data(), static_cast<size_t>(next_ - buffer_.data())));
        next_ = buffer_.data();
    }

private:
    void write_through(const char *data, size_t n) {
        flush();
        if (n >= buffer_.size()) {
            sink_.write(std::string_view(data, n));
        } else {
            std::memcpy(next_, data, n);
            next_ += n;
        }
    }

    ByteSink &sink_;
    std::vector<char> buffer_;
    char *next_, *end_;
};

}  // namespace twdoc
