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
#include <random>

namespace twdoc {

void OstreamSink::write(std::string_view bytes) {
    os_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!os_) throw Error(ErrorKind::system, "", "cannot write the output stream");
}

std::optional<FileId> FileId::of(const std::filesystem::path &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<FileId> FileId::of(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

// Rewrites the trailing "XXXXXX" of `name` and calls `make` until it does
// not find the name taken (as mkstemp does, within a directory descriptor).
template <typename Make>
int with_unique_name(std::string &name, Make &&make) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (name.size() < 6 || name.compare(name.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    std::random_device device;
    std::minstd_rand random(device());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[random() % (sizeof kLetters - 1)];
        const int r = make(name);
        if (r >= 0 || errno != EEXIST) return r;
    }
    errno = EEXIST;
    return -1;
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

std::string parent_of(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where an output named `path` is written: the path itself, or, through
// each symbolic link, the file it names (which need not exist). A link in
// a sticky directory that others may write is followed only when its owner
// is this process's or the directory's (fs.protected_symlinks), since
// anyone may have planted it there. 0, or the errno.
int follow_links(std::string &path) {
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
        if (hops == 40) return ELOOP;
        const std::string dir = parent_of(path);
        struct stat d {};
        if (stat(dir.c_str(), &d) != 0) return errno;
        if ((d.st_mode & S_ISVTX) && (d.st_mode & S_IWOTH) && link.st_uid != geteuid() && link.st_uid != d.st_uid)
            return EACCES;
        std::string target(static_cast<size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) == target.size()) return ENAMETOOLONG;  // grew meanwhile
        target.resize(static_cast<size_t>(n));
        path = target.front() == '/' ? target : dir + "/" + target;
    }
}

// /proc/self/fd names an unnamed file for linkat without privileges.
bool can_link_unnamed() { return access("/proc/self/fd", X_OK) == 0; }

}  // namespace

int TemporaryFiles::create(int dir, std::string &name) {
    return with_unique_name(name, [dir](const std::string &n) {
        return openat(dir, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    });
}

int TemporaryFiles::link(int dir, int fd, std::string &name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const int r = with_unique_name(name, [&](const std::string &n) {
        return linkat(AT_FDCWD, proc.c_str(), dir, n.c_str(), AT_SYMLINK_FOLLOW);
    });
    return r == 0 ? 0 : errno;
}

int TemporaryFiles::commit(int dir, const std::string &name, const std::string &target) {
    if (renameat(dir, name.c_str(), dir, target.c_str()) == 0) return 0;
    const int error = errno;
    unlinkat(dir, name.c_str(), 0);
    return error;
}

void TemporaryFiles::remove(int dir, const std::string &name) { unlinkat(dir, name.c_str(), 0); }

namespace {

TemporaryFiles &plain_temporaries() {
    static TemporaryFiles plain;  // no state: every call acts on its own names
    return plain;
}

}  // namespace

FileSink::FileSink(std::filesystem::path path, TemporaryFiles *temporaries)
    : path_(std::move(path)), temporaries_(temporaries ? temporaries : &plain_temporaries()) {}

FileSink::FileSink(int fd) : temporaries_(&plain_temporaries()), fd_(fd), own_fd_(false) {}

FileSink::~FileSink() {
    if (!done_) discard();
    if (dir_ >= 0) close(dir_);
}

void FileSink::protect(FileId input) { protected_ = input; }

void FileSink::open() {
    if (opened_) return;
    opened_ = true;
    if (fd_ >= 0) {  // the caller's descriptor
        if (protected_ && FileId::of(fd_) == protected_) refuse();
        return;
    }
    open_file();
}

void FileSink::refuse() {
    discard();
    throw Error(ErrorKind::other, path_.string(), "cannot write: it is the input itself; nothing written");
}

void FileSink::open_file() {
    const char *path = path_.c_str();
    struct stat st {}, out {};
    const bool exists = stat(path, &st) == 0;
    if (exists && protected_ && FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} == *protected_)
        refuse();
    if (exists && fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) {
        // The file standard output is (-o /dev/stdout): written through that
        // descriptor, so that a redirection that appends still appends.
        fd_ = STDOUT_FILENO;
        own_fd_ = false;
        return;
    }
    if (exists && S_ISDIR(st.st_mode)) fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO, a terminal or /dev/null is written into: a file renamed
        // over it would replace the device instead of feeding it.
        fd_ = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(errno);
        return;
    }
    // A new file, or one to replace, in a directory held open from here on.
    std::string where = path_.string();
    if (where.empty() || where.back() == '/') fail(EISDIR);
    if (const int e = follow_links(where)) fail(e);
    name_ = name_of(where);
    if (name_.empty() || name_ == "." || name_ == "..") fail(EISDIR);
    dir_ = ::open(parent_of(where).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) fail(errno);
    if (can_link_unnamed()) {
        fd_ = openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed_ = fd_ >= 0;
    }
    if (fd_ < 0) {  // a file system without unnamed files
        std::string templ = "." + name_ + ".XXXXXX";
        fd_ = temporaries_->create(dir_, templ);
        if (fd_ < 0) fail(errno);
        temp_ = templ;
    }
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
    if (dir_ < 0) {  // written into directly
        done_ = true;
        fd_ = -1;
        if (own_fd_ && close(fd) != 0) fail(errno);
        return;
    }
    // A file replaced keeps its owner, group and permission bits, as with
    // cp -p or an editor, as far as the process may set them: the superuser
    // any owner, others a group of their own.
    struct stat old {};
    const bool replacing = fstatat(dir_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (replacing) {
        struct stat now {};
        if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (fchmod(fd, replacing ? (old.st_mode & 0777) : creation_mode()) != 0) fail(errno);
    if (unnamed_ && !replacing) {
        // Linked in under its name at once; a file made there meanwhile
        // is replaced as below.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, proc.c_str(), dir_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            fd_ = -1;
            done_ = true;
            if (close(fd) != 0) fail(errno);
            return;
        }
        if (errno != EEXIST) fail(errno);
    }
    if (unnamed_) {
        std::string templ = "." + name_ + ".XXXXXX";
        if (const int e = temporaries_->link(dir_, fd, templ)) fail(e);
        temp_ = templ;
        unnamed_ = false;
    }
    fd_ = -1;
    if (close(fd) != 0) fail(errno);
    done_ = true;
    const std::string temp = std::move(temp_);
    temp_.clear();
    if (const int e = temporaries_->commit(dir_, temp, name_)) fail(e);
}

void FileSink::discard() {
    done_ = true;
    if (fd_ >= 0 && own_fd_) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) temporaries_->remove(dir_, temp_);
    temp_.clear();
    if (dir_ >= 0) close(dir_);
    dir_ = -1;
}

void FileSink::fail(int error_number) {
    discard();
    throw Error::system(path_.string(), "cannot write", error_number);
}

}  // namespace twdoc
