#include "block_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace twview {

HostBlockFile::HostBlockFile() : record_{{&on_close, &on_read, nullptr, &on_seek, &on_tell, nullptr, &on_open}, this} {}

HostBlockFile *HostBlockFile::self(BlockFile *file) { return reinterpret_cast<Record *>(file)->owner; }

int32_t HostBlockFile::on_close(BlockFile *) { return 0; }  // the driver owns the descriptor
int32_t HostBlockFile::on_read(BlockFile *f, void *d, uint32_t n, uint32_t *got) { return self(f)->read(d, n, got); }
int32_t HostBlockFile::on_seek(BlockFile *f, int32_t origin, uint32_t offset) { return self(f)->seek(origin, offset); }
int32_t HostBlockFile::on_tell(BlockFile *f, uint32_t *position) { return self(f)->tell(position); }
int32_t HostBlockFile::on_open(BlockFile **, int32_t, const void *, int32_t) { return -1; }

bool FdBlockFile::fill(uint64_t at) {
    window_start_ = at;
    window_len_ = 0;
    while (window_len_ < window_.size()) {
        const ssize_t n = ::pread(fd_, window_.data() + window_len_, window_.size() - window_len_,
                                  static_cast<off_t>(at + window_len_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(std::strerror(errno));
            return false;
        }
        if (n == 0) break;
        window_len_ += static_cast<size_t>(n);
    }
    return true;
}

int32_t FdBlockFile::read(void *destination, uint32_t count, uint32_t *got) {
    *got = 0;
    auto *out = static_cast<uint8_t *>(destination);
    while (*got < count) {
        if (pos_ < window_start_ || pos_ >= window_start_ + window_len_) {
            if (!fill(pos_)) return -1;
            if (window_len_ == 0) break;  // end of the file
        }
        const size_t at = static_cast<size_t>(pos_ - window_start_);
        const size_t n = std::min<size_t>(count - *got, window_len_ - at);
        std::memcpy(out + *got, window_.data() + at, n);
        *got += static_cast<uint32_t>(n);
        pos_ += n;
    }
    return 0;
}

int32_t FdBlockFile::seek(int32_t origin, uint32_t offset) {
    if (origin != 2) {
        pos_ = offset;
        return 0;
    }
    // From the end the offset is a 32-bit two's complement distance.
    const off_t end = lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        fail(std::strerror(errno));
        return -1;
    }
    const int64_t where = static_cast<int64_t>(end) + static_cast<int32_t>(offset);
    if (where < 0) return -1;
    pos_ = static_cast<uint64_t>(where);
    return 0;
}

int32_t FdBlockFile::tell(uint32_t *position) {
    *position = static_cast<uint32_t>(pos_);
    return 0;
}

int32_t MemoryBlockFile::read(void *destination, uint32_t count, uint32_t *got) {
    const uint64_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
    *got = static_cast<uint32_t>(std::min<uint64_t>(left, count));
    if (*got) std::memcpy(destination, bytes_.data() + pos_, *got);
    pos_ += *got;
    return 0;
}

int32_t MemoryBlockFile::seek(int32_t origin, uint32_t offset) {
    const int64_t where = origin == 2 ? static_cast<int64_t>(bytes_.size()) + static_cast<int32_t>(offset) : offset;
    if (where < 0) return -1;
    pos_ = static_cast<uint64_t>(where);
    return 0;
}

int32_t MemoryBlockFile::tell(uint32_t *position) {
    *position = static_cast<uint32_t>(pos_);
    return 0;
}

}  // namespace twview
