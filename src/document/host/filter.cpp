// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Loading libtwfilter: dlopen, then only the table that VwGetRtns fills.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <twfilter/document.hpp>
#include <twfilter/host/protocol.hpp>

#include "host/filter_access.h"

namespace twdoc {

// Builds the library's errors and obtains the filter's entry points. A Filter comes from a shared
// library (load, or find, which picks the path for it) or from a VwGetRtns linked into the program
// (linked); both ways fill the table through take, which refuses an incomplete one. The host loop
// gets at the table through FilterAccess. The loaded library is closed with its Filter, so the
// entry points must not be used after it.
Error::Error(std::string file, std::string reason) : Error(ErrorKind::other, std::move(file), std::move(reason)) {}

// The message is "a.doc: out of memory" with a file and just "out of memory" without one. The base
// class is initialised first, so it reads both strings before they are moved from.
Error::Error(ErrorKind kind, std::string file, std::string reason, int error_number)
    : std::runtime_error(file.empty() ? reason : file + ": " + reason),
      file_(std::move(file)),
      reason_(std::move(reason)),
      kind_(kind),
      errno_(error_number) {}

Error Error::system(std::string file, const std::string &what, int error_number) {
    return Error(ErrorKind::system, std::move(file), what + ": " + std::strerror(error_number), error_number);
}

Error Error::out_of_memory(std::string file) { return Error(ErrorKind::out_of_memory, std::move(file), "out of memory"); }

// Defined here, so the public header need not know the protocol's types.
struct Filter::Table {
    protocol::EntryPoints entry;
};

const protocol::EntryPoints &FilterAccess::entry(const Filter &filter) { return filter.table_->entry; }

namespace {

// The dynamic loader gives the system's reason for a file it could not read
// only as the end of its message ("...: No such file or directory").
int loader_errno(const char *why) {
    if (!why) return 0;
    // For "x.so: cannot open shared object file: No such file or directory" the last colon leaves
    // "No such file or directory", which matches ENOENT. Text that matches no listed error gives
    // 0.
    const char *tail = std::strrchr(why, ':');
    if (!tail || tail[1] != ' ') return 0;
    tail += 2;
    for (const int e : {ENOENT, EACCES, EISDIR, ENOTDIR, ELOOP, ENAMETOOLONG, ENOMEM, EMFILE, ENFILE, EIO, EPERM})
        if (std::strcmp(tail, std::strerror(e)) == 0) return e;
    return 0;
}

std::string executable_dir() {
    char buf[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string exe(buf, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

}  // namespace

Filter::Filter() : table_(std::make_unique<Table>()) {}

Filter::~Filter() {
    // Null for a linked filter and after a failed dlopen.
    if (handle_) dlclose(handle_);
}

void Filter::take(VwGetRtnsFn get_rtns) {
    // Throwing here also drops the half-made Filter, whose destructor closes the library.
    const auto missing = table_->entry.take(get_rtns);
    if (missing.name)
        throw Error(ErrorKind::filter, path_,
                    std::string("the filter library lacks the entry point ") + missing.name + " (slot " +
                        std::to_string(missing.slot) + " of VwGetRtns)");
}

std::shared_ptr<const Filter> Filter::load(const std::string &path) {
    std::shared_ptr<Filter> f(new Filter());
    // Clears an earlier error, so that the message read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a reading; RTLD_LOCAL
    // keeps the filter's symbols from resolving those of libraries loaded later.
    f->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!f->handle_) {
        const char *why = dlerror();
        throw Error(ErrorKind::filter, path,
                    std::string("cannot load the filter library: ") + (why ? why : "unknown reason"), loader_errno(why));
    }
    // Set before take, whose error names it.
    f->path_ = path;
    auto get_rtns = reinterpret_cast<VwGetRtnsFn>(dlsym(f->handle_, "VwGetRtns"));
    if (!get_rtns) throw Error(ErrorKind::filter, path, "the filter library lacks the entry point VwGetRtns");
    f->take(get_rtns);
    return f;
}

std::shared_ptr<const Filter> Filter::find() {
    const std::string name = TWDOC_FILTER_NAME;
    std::string candidates[3];
    // Beside this library: where an installed tree and the build tree keep
    // it (for a program that links the library in, beside the program).
    Dl_info info{};
    // The address of a function in this library leads to the file it was loaded from;
    // "/usr/lib/libx.so" gives the folder "/usr/lib/".
    if (dladdr(reinterpret_cast<void *>(&Filter::find), &info) && info.dli_fname) {
        const std::string self = info.dli_fname;
        const auto slash = self.rfind('/');
        if (slash != std::string::npos) candidates[0] = self.substr(0, slash + 1) + name;
    }
    // A program of an installed tree: its library folder, from its own.
    if (const std::string exe = executable_dir(); !exe.empty())
        candidates[1] = exe + "/" TWDOC_BIN_TO_LIB "/" + name;
    candidates[2] = std::string(TWDOC_BUILD_LIB_DIR) + "/" + name;
    // The first candidate that exists is final: if it fails to load, its error is thrown and the
    // later ones are not tried.
    for (const std::string &c : candidates)
        if (!c.empty() && access(c.c_str(), F_OK) == 0) return load(c);
    // With no candidate present, the name alone is left to the dynamic loader, which searches its
    // own folders when it holds no slash.
    return load(name);
}

std::shared_ptr<const Filter> Filter::linked(VwGetRtnsFn get_rtns) {
    std::shared_ptr<Filter> f(new Filter());
    f->take(get_rtns);
    return f;
}

std::string Filter::identity() const {
    const protocol::EntryPoints &entry = table_->entry;
    if (!entry.get_info) return {};
    char date[64] = {}, time[64] = {};
    entry.get_info(date, VWINFO_BUILD_DATE, 0);
    entry.get_info(time, VWINFO_BUILD_TIME, 0);
    // Ends both strings even if the filter filled all 64 bytes.
    date[sizeof date - 1] = time[sizeof time - 1] = '\0';
    return std::string("built ") + date + " " + time;
}

}  // namespace twdoc
