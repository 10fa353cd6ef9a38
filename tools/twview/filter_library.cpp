/*
 * Finds the filter library, loads it with dlopen and copies its routines into typed entry points.
 * load picks a path and hands it to open, which asks VwGetRtns for a slot table, checks the
 * required slots and only then fills entry_. After a failed first load the entry points are still
 * null, so identity returns an empty string. The handle stays open until the destructor, and the
 * entry points are valid just as long.
 */
#include "filter_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

namespace twview {

namespace {

// readlink writes no terminating zero, so the string is built from the returned length. For
// /opt/tw/bin/twview the result is /opt/tw/bin.
std::string executable_dir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// The slot and the field are paired by hand: the cast accepts any routine type, so the compiler
// cannot catch a slot stored in the wrong field.
template <typename Fn>
void take(Fn &target, VwRoutine slot) {
    target = reinterpret_cast<Fn>(slot);
}

}  // namespace

FilterLibrary::~FilterLibrary() {
    if (handle_) dlclose(handle_);
}

bool FilterLibrary::load(const std::string *path, std::string &error) {
    if (path) return open(*path, error);
    const std::string name = TWVIEW_LIBRARY_NAME;
    const std::string candidates[] = {executable_dir() + "/" TWVIEW_BIN_TO_LIB "/" + name,
                                      std::string(TWVIEW_BUILD_LIB_DIR) + "/" + name};
    // The first candidate that exists decides the outcome. If it fails to load, its error is
    // reported and the next one is not tried.
    for (const auto &c : candidates)
        if (exists(c)) return open(c, error);
    // Given a name without a slash, dlopen goes through the loader's own search path.
    return open(name, error);
}

bool FilterLibrary::open(const std::string &path, std::string &error) {
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error = path + ": cannot load the filter library: " + (why ? why : "unknown reason");
        return false;
    }
    path_ = path;
    auto get_rtns = reinterpret_cast<VwGetRtnsFn>(dlsym(handle_, "VwGetRtns"));
    if (!get_rtns) {
        error = path + ": the filter library lacks the entry point VwGetRtns";
        return false;
    }
    // Zeroed first, so a slot the library leaves unfilled reads as null and is caught by the check
    // below.
    VwRoutine table[VWRTN_COUNT] = {};
    get_rtns(table, VWRTN_COUNT);

    struct Needed {
        int slot;
        const char *name;
    };
    static constexpr Needed needed[] = {
        {VWRTN_STREAMOPEN, "VwStreamOpen"},   {VWRTN_STREAMSECTION, "VwStreamSection"},
        {VWRTN_STREAMREAD, "VwStreamRead"},   {VWRTN_GETINFO, "VwGetInfo"},
        {VWRTN_LOCALUP, "VwLocalUp"},         {VWRTN_LOCALDOWN, "VwLocalDown"},
        {VWRTN_ALLOCPROC, "VwAllocProc"},     {VWRTN_FREEPROC, "VwFreeProc"},
        {VWRTN_SETUSER, "VwSetUser"},         {VWRTN_SETSORTN, "VwSetSoRtn"},
        {VWRTN_STREAMCLOSE, "VwStreamClose"},
    };
    for (const auto &n : needed) {
        if (!table[n.slot]) {
            error = path + ": the filter library lacks the entry point " + n.name + " (slot " + std::to_string(n.slot) +
                    " of VwGetRtns)";
            return false;
        }
    }
    take(entry_.stream_open, table[VWRTN_STREAMOPEN]);
    take(entry_.stream_section, table[VWRTN_STREAMSECTION]);
    take(entry_.stream_read, table[VWRTN_STREAMREAD]);
    take(entry_.get_info, table[VWRTN_GETINFO]);
    take(entry_.local_up, table[VWRTN_LOCALUP]);
    take(entry_.local_down, table[VWRTN_LOCALDOWN]);
    take(entry_.alloc_proc, table[VWRTN_ALLOCPROC]);
    take(entry_.free_proc, table[VWRTN_FREEPROC]);
    take(entry_.set_user, table[VWRTN_SETUSER]);
    take(entry_.set_so_rtn, table[VWRTN_SETSORTN]);
    take(entry_.stream_close, table[VWRTN_STREAMCLOSE]);
    return true;
}

std::string FilterLibrary::identity() const {
    if (!entry_.get_info) return {};
    // Id 5 is the size of the identity table, id 8 and 9 the build stamp.
    char date[64] = {}, time[64] = {};
    entry_.get_info(date, 8, 0);
    entry_.get_info(time, 9, 0);
    // Ends both strings even if the library filled a buffer to its last byte.
    date[sizeof date - 1] = time[sizeof time - 1] = '\0';
    return std::string("built ") + date + " " + time;
}

}  // namespace twview
