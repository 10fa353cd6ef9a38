// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "input/sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace twdoc {

// Gives the filter positioned reads over a source, and implements the sources behind them: a
// descriptor read through windows, and bytes in memory. A filter callback recovers its owner from
// the record, reads through read_at at the owner's position, and turns exceptions into failure
// codes.
std::string too_large_message() {
    return "cannot read: the document is 4 GiB or larger, and the filter's positions are 32-bit";
}

std::string changed_message() { return "the input changed while it was read"; }

size_t read_at(Source &source, uint64_t at, void *into, size_t n, uint64_t size) {
    // Comparing first keeps size - at from wrapping: with size 100 and n 20, at 90 wants 10 bytes,
    // and at 100 wants none, so the source is not touched.
    const size_t want = at < size ? static_cast<size_t>(std::min<uint64_t>(n, size - at)) : 0;
    if (want == 0) return 0;
    source.seek(static_cast<int64_t>(at), Source::Whence::start);
    // A source may hand out less than asked before its end.
    auto *out = static_cast<uint8_t *>(into);
    size_t got = 0;
    while (got < want) {
        const size_t r = source.read(out + got, want - got);
        // The wanted count already stops at `size`, so a zero here means the source ended early,
        // not an ordinary end.
        if (r == 0) throw Error("", changed_message());
        // Capping r keeps got from passing want, which would wrap the next subtraction.
        got += std::min(r, want - got);
    }
    return got;
}

// The record stores this object's address, so the object must stay in place while the filter holds
// the handle.
SourceBlockFile::SourceBlockFile(Source &source, uint64_t size)
    : record_{{&on_close, &on_read, nullptr, &on_seek, &on_tell, nullptr, &on_open}, this}, source_(source), size_(size) {}

// The cast holds because routines is Record's first member: the handle's address is also the
// record's.
SourceBlockFile *SourceBlockFile::self(BlockFile *file) { return reinterpret_cast<Record *>(file)->owner; }

void SourceBlockFile::fail(std::exception_ptr e) {
    if (!failure_) failure_ = std::move(e);
}

int32_t SourceBlockFile::on_close(BlockFile *) { return 0; }  // the document owns its source

int32_t SourceBlockFile::on_read(BlockFile *f, void *d, uint32_t n, uint32_t *got) {
    SourceBlockFile &s = *self(f);
    *got = 0;
    // Both *got and pos_ change only after read_at returns, so a failed read reports 0 bytes and
    // leaves the position alone.
    try {
        // Each reading keeps its own position, so readings of one source
        // may take turns.
        *got = static_cast<uint32_t>(read_at(s.source_, s.pos_, d, n, s.size_));
        s.pos_ += *got;
        return 0;
    } catch (...) {
        s.fail(std::current_exception());
        return -1;
    }
}

int32_t SourceBlockFile::on_seek(BlockFile *f, int32_t origin, uint32_t offset) {
    SourceBlockFile &s = *self(f);
    // From the end the offset is a 32-bit two's complement distance.
    const int64_t where =
        origin == BLOCK_SEEK_END ? static_cast<int64_t>(s.size_) + static_cast<int32_t>(offset) : offset;
    // From the end of a 100-byte source, offset 0xFFFFFFFC is -4 and gives 96. A refused seek
    // keeps the old position.
    if (where < 0) return -1;
    s.pos_ = static_cast<uint64_t>(where);
    return 0;
}

int32_t SourceBlockFile::on_tell(BlockFile *f, uint32_t *position) {
    *position = static_cast<uint32_t>(self(f)->pos_);
    return 0;
}

int32_t SourceBlockFile::on_open(BlockFile **, int32_t, const void *, int32_t) { return -1; }

uint64_t Source::seek_within(uint64_t pos, uint64_t size, int64_t offset, Whence whence) {
    return seek_target(pos, size, offset, whence);
}

struct WindowedSource::Windows : ReadWindows {};

WindowedSource::WindowedSource(uint64_t size) : windows_(std::make_unique<Windows>()), size_(size) {}
// Defaulted here because unique_ptr needs Windows complete to delete it.
WindowedSource::~WindowedSource() = default;

size_t WindowedSource::read(void *into, size_t count) {
    return windows_->read(pos_, size_, into, count,
                          [this](uint64_t start, uint8_t *bytes, size_t capacity) { return fill(start, bytes, capacity); });
}

uint64_t WindowedSource::seek(int64_t offset, Whence whence) { return pos_ = seek_target(pos_, size_, offset, whence); }

FdSource::FdSource(int fd, uint64_t size, bool own) : fd_(fd), size_(size), own_(own) {}

FdSource::~FdSource() {
    if (own_) close(fd_);
}

size_t FdSource::read(void *into, size_t count) {
    return windows_.read(pos_, size_, into, count, [this](uint64_t start, uint8_t *bytes, size_t capacity) {
        size_t len = 0;
        while (len < capacity) {
            // pread takes an explicit offset, so the descriptor's own position is neither used nor
            // moved.
            const ssize_t n = ::pread(fd_, bytes + len, capacity - len, static_cast<off_t>(start + len));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw Error::system("", "cannot read", errno);
            // At the end of the file the window stays short, and len tells how much of it is
            // filled.
            if (n == 0) break;
            len += static_cast<size_t>(n);
        }
        return len;
    });
}

uint64_t FdSource::seek(int64_t offset, Whence whence) { return pos_ = seek_target(pos_, size_, offset, whence); }

size_t MemorySource::read(void *into, size_t size) {
    const uint64_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, size));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n) std::memcpy(into, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

uint64_t MemorySource::seek(int64_t offset, Whence whence) {
    return pos_ = seek_target(pos_, bytes_.size(), offset, whence);
}

}  // namespace twdoc
