#include "spill_buffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace twview {

namespace {

int open_temporary() {
    const char *dir = std::getenv("TMPDIR");
    std::string where = dir && *dir ? dir : "/tmp";
    int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string tmpl = where + "/twview.XXXXXX";
    fd = mkstemp(tmpl.data());
    if (fd >= 0) unlink(tmpl.c_str());
    return fd;
}

}  // namespace

SpillBuffer::~SpillBuffer() {
    if (fd_ >= 0) close(fd_);
}

void SpillBuffer::spill() {
    if (!error_.empty()) {
        memory_.clear();
        return;
    }
    if (fd_ < 0 && (fd_ = open_temporary()) < 0) {
        error_ = std::string("cannot create a temporary file: ") + std::strerror(errno);
        memory_.clear();
        return;
    }
    const char *data = memory_.data();
    size_t left = memory_.size();
    while (left > 0) {
        const ssize_t n = pwrite(fd_, data, left, static_cast<off_t>(spilled_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = std::string("cannot write a temporary file: ") + std::strerror(errno);
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
        spilled_ += static_cast<size_t>(n);
    }
    memory_.clear();
}

void SpillBuffer::write_to(OutputStream &out) {
    if (spilled_ > 0) {
        out.write_file(fd_, spilled_);
        spilled_ = 0;
        if (ftruncate(fd_, 0) != 0 && error_.empty())
            error_ = std::string("cannot write a temporary file: ") + std::strerror(errno);
    }
    out.write(memory_);
    memory_.clear();
}

}  // namespace twview
