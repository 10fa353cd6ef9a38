// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/sinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace twdoc {

void OstreamSink::write(std::string_view bytes) {
    os_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!os_) throw Error("", "cannot write the output stream");
}

FileSink::FileSink(const std::filesystem::path &path) : path_(path), final_(path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // A FIFO, a terminal or /dev/null is written into: a file renamed
        // over it would replace the device instead of feeding it.
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail();
        return;
    }
    // A symbolic link to a file is kept and the file it names replaced.
    std::error_code ec;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        if (auto real = std::filesystem::canonical(path, ec); !ec) final_ = real;
    std::string templ = final_.string() + ".XXXXXX";
    fd_ = mkostemp(templ.data(), O_CLOEXEC);
    if (fd_ < 0) fail();
    temp_ = templ;
}

FileSink::~FileSink() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
}

void FileSink::write(std::string_view bytes) {
    const char *p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail();
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void FileSink::commit() {
    const int fd = fd_;
    if (temp_.empty()) {  // written into directly
        fd_ = -1;
        if (close(fd) != 0) fail();
        return;
    }
    // The mode a plain creat() would give, or the replaced file's.
    struct stat old {};
    mode_t mode = 0644;
    if (stat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 0777;
    if (fchmod(fd, mode) != 0) fail();
    fd_ = -1;
    if (close(fd) != 0) fail();
    if (rename(temp_.c_str(), final_.c_str()) != 0) fail();
    temp_.clear();
}

void FileSink::fail() { throw Error(path_.string(), std::string("cannot write: ") + std::strerror(errno)); }

}  // namespace twdoc
