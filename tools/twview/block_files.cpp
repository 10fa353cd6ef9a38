/*
 * Serves the filter's read, seek and tell calls from a file descriptor or from bytes in memory.
 * The static routines get only a BlockFile pointer; self() leads from it to the object, whose
 * virtual methods do the work. Both kinds keep their position in pos_, which seek sets and read
 * moves on. The descriptor kind reads through cached windows, ordered by clock_ according to their
 * last use.
 */
#include "block_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace twview {

HostBlockFile::HostBlockFile() : record_{{&on_close, &on_read, nullptr, &on_seek, &on_tell, nullptr, &on_open}, this} {}

// Works only while routines is the first member of Record, so that its address is also the
// record's.
HostBlockFile *HostBlockFile::self(BlockFile *file) { return reinterpret_cast<Record *>(file)->owner; }

int32_t HostBlockFile::on_close(BlockFile *) { return 0; }  // the driver owns the descriptor
int32_t HostBlockFile::on_read(BlockFile *f, void *d, uint32_t n, uint32_t *got) { return self(f)->read(d, n, got); }
int32_t HostBlockFile::on_seek(BlockFile *f, int32_t origin, uint32_t offset) { return self(f)->seek(origin, offset); }
int32_t HostBlockFile::on_tell(BlockFile *f, uint32_t *position) { return self(f)->tell(position); }
int32_t HostBlockFile::on_open(BlockFile **, int32_t, const void *, int32_t) { return -1; }

FdBlockFile::FdBlockFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

FdBlockFile::Window *FdBlockFile::window_at(uint64_t at) {
    // A window that was never filled has used 0, so those are taken before a filled one is
    // replaced.
    Window *oldest = &windows_[0];
    for (auto &w : windows_) {
        if (w.len > 0 && at >= w.start && at < w.start + w.len) {
            w.used = ++clock_;
            return &w;
        }
        if (w.used < oldest->used) oldest = &w;
    }
    Window &w = *oldest;
    if (w.bytes.empty()) w.bytes.resize(kWindow);
    // Windows start on block boundaries, so moving back a little within a
    // block finds the block again.
    w.start = at - at % kWindow;
    w.len = 0;
    w.used = ++clock_;
    while (w.len < kWindow) {
        const ssize_t n = ::pread(fd_, w.bytes.data() + w.len, kWindow - w.len, static_cast<off_t>(w.start + w.len));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(std::strerror(errno));
            // Part of the window may have been read; a length of 0 keeps later lookups from
            // matching it.
            w.len = 0;
            return nullptr;
        }
        if (n == 0) break;
        w.len += static_cast<size_t>(n);
    }
    return &w;
}

int32_t FdBlockFile::read(void *destination, uint32_t count, uint32_t *got) {
    *got = 0;
    auto *out = static_cast<uint8_t *>(destination);
    while (*got < count && pos_ < size_) {
        const Window *w = window_at(pos_);
        if (!w) return -1;
        if (pos_ >= w->start + w->len) break;  // the file ended early
        // For pos_ 70000 the window starts at 65536, so at is 4464 and up to 61072 bytes come from
        // this window; a longer read goes on in the next.
        const size_t at = static_cast<size_t>(pos_ - w->start);
        const size_t n = std::min<size_t>(count - *got, w->len - at);
        std::memcpy(out + *got, w->bytes.data() + at, n);
        *got += static_cast<uint32_t>(n);
        pos_ += n;
    }
    return 0;
}

int32_t FdBlockFile::seek(int32_t origin, uint32_t offset) {
    // From the end the offset is a 32-bit two's complement distance.
    const int64_t where = origin == BLOCK_SEEK_END ? static_cast<int64_t>(size_) + static_cast<int32_t>(offset) : offset;
    // From the end, 0xFFFFFF80 is -128: a size of 10000 gives 9872. A place before the start is
    // refused and pos_ stays.
    if (where < 0) return -1;
    pos_ = static_cast<uint64_t>(where);
    return 0;
}

int32_t FdBlockFile::tell(uint32_t *position) {
    *position = static_cast<uint32_t>(pos_);
    return 0;
}

int32_t MemoryBlockFile::read(void *destination, uint32_t count, uint32_t *got) {
    // A seek may leave pos_ past the end; the test keeps the subtraction from wrapping, and the
    // read gives 0 bytes.
    const uint64_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    *got = static_cast<uint32_t>(std::min<uint64_t>(left, count));
    if (*got) std::memcpy(destination, bytes_.data() + pos_, *got);
    pos_ += *got;
    return 0;
}

int32_t MemoryBlockFile::seek(int32_t origin, uint32_t offset) {
    const int64_t where = origin == BLOCK_SEEK_END ? static_cast<int64_t>(bytes_.size()) + static_cast<int32_t>(offset) : offset;
    if (where < 0) return -1;
    pos_ = static_cast<uint64_t>(where);
    return 0;
}

int32_t MemoryBlockFile::tell(uint32_t *position) {
    *position = static_cast<uint32_t>(pos_);
    return 0;
}

}  // namespace twview
