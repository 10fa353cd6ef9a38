/*
 * Keeps waiting bytes in order across two places: the older ones in a temporary file, the newer
 * ones in memory. Each spill appends the memory to the file, so writing out means file first,
 * memory second, and then clearing both for reuse. The first failure is remembered in error_ and
 * never reset, and later spills drop their bytes, so a caller has to look at error() before
 * relying on the output.
 */
#include "spill_buffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "temporaries.h"

namespace twview {

SpillBuffer::~SpillBuffer() {
    if (fd_ >= 0) close(fd_);
}

void SpillBuffer::spill() {
    if (!error_.empty()) {
        memory_.clear();
        return;
    }
    // The file is created at the first spill and kept open until destruction, so a buffer that
    // stays small never needs one.
    if (fd_ < 0 && (fd_ = temporaries::create_unnamed()) < 0) {
        error_ = std::string("cannot create a temporary file: ") + std::strerror(errno);
        memory_.clear();
        return;
    }
    const char *data = memory_.data();
    size_t left = memory_.size();
    while (left > 0) {
        // The offset is explicit, so the descriptor's own position does not matter, and after
        // clear() writing starts at 0 again.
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

void SpillBuffer::clear() {
    memory_.clear();
    if (spilled_ > 0) {
        spilled_ = 0;
        if (ftruncate(fd_, 0) != 0 && error_.empty())
            error_ = std::string("cannot write a temporary file: ") + std::strerror(errno);
    }
}

void SpillBuffer::write_to(OutputStream &out) {
    if (spilled_ > 0) out.write_file(fd_, spilled_);
    out.write(memory_);
    clear();
}

void SpillBuffer::write_to(ByteSink &out) {
    if (spilled_ > 0) {
        std::vector<char> block(std::min<size_t>(spilled_, 1 << 20));
        for (size_t at = 0; at < spilled_;) {
            const ssize_t n = pread(fd_, block.data(), std::min(block.size(), spilled_ - at), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ended before spilled_ bytes were read; without this exit the
            // loop would never finish.
            if (n <= 0) {
                if (error_.empty()) error_ = "cannot read a temporary file back";
                break;
            }
            out.write(std::string_view(block.data(), static_cast<size_t>(n)));
            at += static_cast<size_t>(n);
        }
    }
    out.write(memory_);
    clear();
}

}  // namespace twview
