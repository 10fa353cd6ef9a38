// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "output_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "temporaries.h"

namespace twview {

namespace {

// The mode a plain creat() would give: 0666 less the umask. Read once before
// main, while no other thread can create files under a changed umask.
const mode_t kFileMode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();

}  // namespace

OutputStream::OutputStream(std::string path) : path_(std::move(path)), final_(path_), buffer_(kBufferSize) {
    next_ = buffer_.data();
    end_ = next_ + buffer_.size();
    if (path_.empty()) fd_ = STDOUT_FILENO;
}

OutputStream::~OutputStream() {
    if (!done_) discard();
}

bool OutputStream::ensure_open() {
    if (fd_ >= 0) return true;
    if (!error_.empty()) return false;
    struct stat st {}, out {};
    if (stat(path_.c_str(), &st) == 0 && fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev &&
        st.st_ino == out.st_ino) {
        // The file standard output is (-o /dev/stdout): written through that
        // descriptor, so a redirection that appends still appends.
        fd_ = STDOUT_FILENO;
        direct_ = true;
        return true;
    }
    if (stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // A FIFO, a terminal or /dev/null is written into: a file renamed
        // over it would replace the device instead of feeding it.
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            error_ = std::strerror(errno);
            return false;
        }
        direct_ = true;
        return true;
    }
    // A symbolic link to a file is kept and the file it names replaced (as
    // cp does).
    std::error_code ec;
    if (lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        if (auto real = std::filesystem::canonical(path_, ec); !ec) final_ = real.string();
    const auto slash = final_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    std::string tmpl = dir + "." + name + ".XXXXXX";
    fd_ = temporaries::create(tmpl);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    temp_ = tmpl;
    return true;
}

void OutputStream::send(const char *data, size_t n) {
    if (!error_.empty() || !ensure_open()) return;
    while (n > 0) {
        const ssize_t w = ::write(fd_, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            error_ = std::strerror(errno);
            return;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
}

void OutputStream::flush() {
    send(buffer_.data(), static_cast<size_t>(next_ - buffer_.data()));
    next_ = buffer_.data();
}

void OutputStream::write_through(const char *data, size_t n) {
    flush();
    if (n >= buffer_.size()) {
        send(data, n);
    } else {
        std::memcpy(next_, data, n);
        next_ += n;
    }
}

std::string OutputStream::finish() {
    flush();
    ensure_open();  // an empty result is still a file
    done_ = true;
    if (path_.empty()) return error_;
    if (direct_) {
        if (fd_ != STDOUT_FILENO && close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
        fd_ = -1;
        return error_;
    }
    if (fd_ >= 0) {
        // A file replaced keeps its permission bits, as with cp or an editor.
        struct stat old {};
        const mode_t mode = stat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : kFileMode;
        if (error_.empty() && fchmod(fd_, mode) != 0) error_ = std::strerror(errno);
        if (close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
        fd_ = -1;
        if (error_.empty()) {
            if (const int e = temporaries::commit(temp_, final_)) error_ = std::strerror(e);
        } else {
            temporaries::remove(temp_);
        }
    }
    return error_;
}

void OutputStream::discard() {
    done_ = true;
    next_ = buffer_.data();
    if (path_.empty() || fd_ < 0) return;
    if (fd_ != STDOUT_FILENO) close(fd_);
    fd_ = -1;
    if (!direct_) temporaries::remove(temp_);
}

}  // namespace twview
