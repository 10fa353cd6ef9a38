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

int32_t FdBlockFile::read(void *destination, uint32_t count, uint32_t *got) {
    *got = 0;
    auto *out = static_cast<char *>(destination);
    while (*got < count) {
        const ssize_t n = ::read(fd_, out + *got, count - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(std::strerror(errno));
            return -1;
        }
        if (n == 0) break;
        *got += static_cast<uint32_t>(n);
    }
    return 0;
}

int32_t FdBlockFile::seek(int32_t origin, uint32_t offset) {
    // From the end the offset is a 32-bit two's complement distance.
    const off_t where = origin == 2 ? static_cast<off_t>(static_cast<int32_t>(offset)) : static_cast<off_t>(offset);
    if (lseek(fd_, where, origin == 2 ? SEEK_END : SEEK_SET) < 0) {
        fail(std::strerror(errno));
        return -1;
    }
    return 0;
}

int32_t FdBlockFile::tell(uint32_t *position) {
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        fail(std::strerror(errno));
        return -1;
    }
    *position = static_cast<uint32_t>(at);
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
