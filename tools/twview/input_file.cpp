/*
 * Opens a document, named by path or "-" for standard input, as a block file of known size. A
 * regular file at its start is used in place; other input, such as a pipe, is first copied to
 * memory and moves to an unnamed temporary file once it outgrows the memory bound. Errors come
 * back as text, and an empty string means success.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "temporaries.h"

namespace twview {

namespace {

// write may take fewer bytes than asked: if 40000 of 65536 go out, the loop goes on with the
// remaining 25536. On false, errno still holds the reason.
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

}  // namespace

std::string too_large_message() {
    return "cannot read: the document is 4 GiB or larger, and the filter's positions are 32-bit";
}

// The block file was built on the descriptor, so it goes first. Standard input is not owned and
// stays open.
InputFile::~InputFile() {
    file_.reset();
    if (own_fd_ && fd_ >= 0) close(fd_);
}

std::string InputFile::open(const std::string &path) {
    int fd = STDIN_FILENO;
    if (path != "-") {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::string("cannot open: ") + std::strerror(errno);
        fd_ = fd;
        own_fd_ = true;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::string("cannot read: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::string("cannot read: ") + std::strerror(EISDIR);
    // A regular file read from its start (standard input may be one left
    // part-way by the caller, which then is read from there on).
    if (S_ISREG(st.st_mode) && (path != "-" || lseek(fd, 0, SEEK_CUR) == 0)) {
        // An oversized regular file is refused by its size alone, before anything is read.
        if (static_cast<uint64_t>(st.st_size) >= kMaxSize) return too_large_message();
        fd_ = fd;
        size_ = static_cast<uint64_t>(st.st_size);
        file_ = std::make_unique<FdBlockFile>(fd, size_);
        return {};
    }
    return read_through(fd);
}

std::string InputFile::read_through(int fd) {
    std::vector<uint8_t> memory;
    memory.reserve(64 * 1024);
    int spill = -1;
    uint64_t total = 0;
    std::vector<uint8_t> block(64 * 1024);
    // Until the copy is complete the temporary file belongs to this function alone, so error exits
    // must close it here. The message is built before the call, so close cannot disturb the errno
    // it reports.
    const auto fail = [&](std::string why) {
        if (spill >= 0) close(spill);
        return why;
    };
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;
        // Counted before the block is stored, so input without a known size is refused as soon as
        // it reaches the limit.
        total += static_cast<uint64_t>(n);
        if (total >= kMaxSize) return fail(too_large_message());
        if (spill < 0 && memory.size() + static_cast<size_t>(n) <= kMemoryBound) {
            memory.insert(memory.end(), block.data(), block.data() + n);
            continue;
        }
        // Runs once, for the first block that does not fit: the bytes gathered so far are written
        // ahead of it, which keeps the input's order. Swapping with an empty vector gives the
        // memory back, which clear would not.
        if (spill < 0) {
            spill = temporaries::create_unnamed();
            if (spill < 0) return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
            if (!write_all(spill, memory.data(), memory.size()))
                return fail(std::string("cannot write a temporary file: ") + std::strerror(errno));
            std::vector<uint8_t>().swap(memory);
        }
        if (!write_all(spill, block.data(), static_cast<size_t>(n)))
            return fail(std::string("cannot write a temporary file: ") + std::strerror(errno));
    }
    size_ = total;
    if (spill < 0) {
        file_ = std::make_unique<MemoryBlockFile>(std::move(memory));
        return {};
    }
    // The input has been read to its end, so the temporary file takes its place as the owned
    // descriptor.
    if (own_fd_) close(fd_);
    fd_ = spill;
    own_fd_ = true;
    file_ = std::make_unique<FdBlockFile>(spill, size_);
    return {};
}

}  // namespace twview
