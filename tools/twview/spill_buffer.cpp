#include "spill_buffer.h"

#include "temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace twview {

SpillBuffer::~SpillBuffer() {
    if (fd_ >= 0) close(fd_);
}

void SpillBuffer::spill() {
    if (!error_.empty()) {
        memory_.clear();
        return;
    }
    if (fd_ < 0 && (fd_ = temporaries::create_unnamed()) < 0) {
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
