// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/sinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace twdoc {

void OstreamSink::write(std::string_view bytes) {
    os_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!os_) throw Error(ErrorKind::system, "", "cannot write the output stream");
}

namespace {

// Temporaries made, renamed and removed as they are, with no one to tell.
class PlainTemporaries final : public TemporaryFiles {
public:
    int create(std::string &templ) override { return mkostemp(templ.data(), O_CLOEXEC); }
    int commit(const std::string &name, const std::string &target) override {
        if (rename(name.c_str(), target.c_str()) == 0) return 0;
        const int error = errno;
        unlink(name.c_str());
        return error;
    }
    void remove(const std::string &name) override { unlink(name.c_str()); }
};

TemporaryFiles &plain_temporaries() {
    static PlainTemporaries plain;  // no state: every call acts on its own names
    return plain;
}

// The mode a plain creat() gives: 0666 less the umask, read from the
// kernel's account of the process, since asking umask() means changing it
// for a moment under every other thread.
mode_t creation_mode() {
    mode_t mask = 022;
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        std::fclose(status);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

FileSink::FileSink(std::filesystem::path path, TemporaryFiles *temporaries)
    : path_(std::move(path)), final_(path_.string()), temporaries_(temporaries ? temporaries : &plain_temporaries()) {}

FileSink::FileSink(int fd) : temporaries_(&plain_temporaries()), fd_(fd), own_fd_(false) {}

FileSink::~FileSink() {
    if (!done_) discard();
}

void FileSink::open() {
    if (fd_ >= 0) return;
    struct stat st {}, out {};
    const char *path = path_.c_str();
    if (stat(path, &st) == 0 && fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) {
        // The file standard output is (-o /dev/stdout): written through that
        // descriptor, so a redirection that appends still appends.
        fd_ = STDOUT_FILENO;
        own_fd_ = false;
        return;
    }
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // A FIFO, a terminal or /dev/null is written into: a file renamed
        // over it would replace the device instead of feeding it.
        fd_ = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(errno);
        return;
    }
    // A symbolic link to a file is kept and the file it names replaced (as
    // cp does).
    std::error_code ec;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
        if (auto real = std::filesystem::canonical(path_, ec); !ec) final_ = real.string();
    const auto slash = final_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    std::string templ = dir + "." + name + ".XXXXXX";
    const int fd = temporaries_->create(templ);
    if (fd < 0) fail(errno);
    fd_ = fd;
    temp_ = templ;
}

void FileSink::write(std::string_view bytes) {
    open();
    const char *p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail(errno);
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void FileSink::commit() {
    open();
    const int fd = fd_;
    if (temp_.empty()) {  // written into directly
        done_ = true;
        fd_ = -1;
        if (own_fd_ && close(fd) != 0) fail(errno);
        return;
    }
    // A file replaced keeps its permission bits, as with cp or an editor.
    struct stat old {};
    const mode_t mode = stat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : creation_mode();
    if (fchmod(fd, mode) != 0) fail(errno);
    fd_ = -1;
    if (close(fd) != 0) fail(errno);
    done_ = true;
    const std::string temp = std::move(temp_);
    temp_.clear();
    if (const int e = temporaries_->commit(temp, final_)) fail(e);
}

void FileSink::discard() {
    done_ = true;
    if (fd_ >= 0 && own_fd_) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) temporaries_->remove(temp_);
    temp_.clear();
}

void FileSink::fail(int error_number) { throw Error::system(path_.string(), "cannot write", error_number); }

}  // namespace twdoc
