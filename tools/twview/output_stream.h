// Where a conversion writes: a buffered stream to standard output or to a
// file that appears under its final name only once complete (a temporary
// file beside the target, created at the first flush and renamed over the
// target by finish()).
//
// Formats write into the buffer directly: room() hands out space for a
// bounded number of bytes and advance() takes what was used, so a line costs
// no allocation and no call per byte. A failed write is remembered and later
// writes are dropped; finish() reports it.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <twfilter/document.hpp>

namespace twview {

class OutputStream final : public twdoc::ByteSink {
public:
    static constexpr size_t kBufferSize = size_t{1} << 20;

    // `path` "" is standard output.
    explicit OutputStream(std::string path);
    ~OutputStream() override;  // a stream not finished is discarded
    OutputStream(const OutputStream &) = delete;
    OutputStream &operator=(const OutputStream &) = delete;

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
    void write(std::string_view s) override { write(s.data(), s.size()); }
    // Appends the first `size` bytes of the file open on `fd`, read from its
    // start.
    void write_file(int fd, size_t size);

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

    std::string path_, temp_;
    int fd_ = -1;
    bool done_ = false;
    std::string error_;
    std::vector<char> buffer_;
    char *next_, *end_;
};

}  // namespace twview
