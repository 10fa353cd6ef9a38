// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Sources the library opens itself. A seekable regular file is read in
// place; anything else (a pipe, a FIFO, /dev/stdin, a process substitution,
// a device) is read to its end first, since the filter seeks: into memory up
// to a bound, the rest into an unnamed temporary file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "input/sources.h"
#include "input/unnamed_file.h"

namespace twdoc {

namespace {

[[noreturn]] void fail(const char *what) { throw Error::system("", what, errno); }

bool write_all(int fd, const uint8_t *data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::unique_ptr<Source> read_through(int fd) {
    std::vector<uint8_t> memory;
    memory.reserve(64 * 1024);
    int spill = -1;
    uint64_t total = 0;
    std::vector<uint8_t> block(64 * 1024);
    struct Closer {
        int &fd;
        ~Closer() {
            if (fd >= 0) close(fd);
        }
    } closer{spill};
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot read");
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        if (total >= kMaxDocumentSize) throw Error(ErrorKind::not_a_document, "", too_large_message());
        if (spill < 0 && memory.size() + static_cast<size_t>(n) <= kMemoryBound) {
            memory.insert(memory.end(), block.data(), block.data() + n);
            continue;
        }
        if (spill < 0) {
            spill = create_unnamed_file();
            if (spill < 0) fail("cannot create a temporary file");
            if (!write_all(spill, memory.data(), memory.size())) fail("cannot write a temporary file");
            std::vector<uint8_t>().swap(memory);
        }
        if (!write_all(spill, block.data(), static_cast<size_t>(n))) fail("cannot write a temporary file");
    }
    if (spill < 0) return std::make_unique<MemorySource>(std::move(memory));
    auto source = std::make_unique<FdSource>(spill, total, true);
    spill = -1;
    return source;
}

// `fd` is closed with the source when `own`.
std::unique_ptr<Source> from_descriptor(int fd, bool own, bool at_start_only) {
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) close(fd);
        }
    } closer{own ? fd : -1};
    struct stat st {};
    if (fstat(fd, &st) != 0) fail("cannot read");
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        fail("cannot read");
    }
    // A regular file is read in place from its start; a descriptor left
    // part-way by the caller is read from there on.
    if (S_ISREG(st.st_mode) && (!at_start_only || lseek(fd, 0, SEEK_CUR) == 0)) {
        if (static_cast<uint64_t>(st.st_size) >= kMaxDocumentSize) throw Error(ErrorKind::not_a_document, "", too_large_message());
        closer.fd = -1;
        auto source = std::make_unique<FdSource>(fd, static_cast<uint64_t>(st.st_size), own);
        source->set_file_id(FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
        return source;
    }
    return read_through(fd);
}

}  // namespace

std::unique_ptr<Source> Source::file(const std::filesystem::path &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open");
    return from_descriptor(fd, true, false);
}

std::unique_ptr<Source> Source::descriptor(int fd) { return from_descriptor(fd, false, true); }

std::unique_ptr<Source> Source::memory(std::span<const uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::unique_ptr<Source> Source::memory(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

}  // namespace twdoc
