// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "file_block_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace twbench {

namespace {

// Implements the BlockFile callbacks over a POSIX file descriptor. open_file_block fills in the
// table and descriptor, and each callback that needs the descriptor casts its BlockFile pointer
// back to FileBlockFile, which works because the table is the first member.
int fd_of(BlockFile *self) { return reinterpret_cast<FileBlockFile *>(self)->fd; }

int32_t do_close(BlockFile *self) { return ::close(fd_of(self)) == 0 ? 0 : -1; }

int32_t do_read(BlockFile *self, void *dst, uint32_t count, uint32_t *got) {
    auto *p = static_cast<char *>(dst);
    uint32_t n = 0;
    // POSIX read may return less than asked, so this repeats until count is met or the file ends;
    // a short count with result 0 means end of file.
    while (n < count) {
        const ssize_t r = ::read(fd_of(self), p + n, count - n);
        if (r < 0) {
            *got = 0;
            return -1;
        }
        if (r == 0) break;
        n += static_cast<uint32_t>(r);
    }
    reinterpret_cast<FileBlockFile *>(self)->delivered += n;
    *got = n;
    return 0;
}

int32_t do_seek(BlockFile *self, int32_t origin, uint32_t offset) {
    off_t r = -1;
    if (origin == BLOCK_SEEK_START) r = ::lseek(fd_of(self), static_cast<off_t>(offset), SEEK_SET);
    // Offsets from the end are signed: 0xFFFFFFFC becomes -4, four bytes before the end.
    if (origin == BLOCK_SEEK_END) r = ::lseek(fd_of(self), static_cast<off_t>(static_cast<int32_t>(offset)), SEEK_END);
    return r < 0 ? -1 : 0;
}

int32_t do_tell(BlockFile *self, uint32_t *position) {
    const off_t r = ::lseek(fd_of(self), 0, SEEK_CUR);
    if (r < 0) return -1;
    *position = static_cast<uint32_t>(r);
    return 0;
}

int32_t do_open(BlockFile **, int32_t, const void *, int32_t) { return -1; }

}  // namespace

bool open_file_block(FileBlockFile &f, const char *path) {
    f.rtns = BlockFile{&do_close, &do_read, nullptr, &do_seek, &do_tell, nullptr, &do_open};
    f.fd = ::open(path, O_RDONLY);
    f.delivered = 0;
    f.size = 0;
    if (f.fd < 0) return false;
    const off_t end = ::lseek(f.fd, 0, SEEK_END);
    f.size = end > 0 ? static_cast<uint64_t>(end) : 0;
    ::lseek(f.fd, 0, SEEK_SET);
    return true;
}

void close_file_block(FileBlockFile &f) {
    // Setting fd to -1 afterwards makes a repeated call do nothing.
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
}

}  // namespace twbench
