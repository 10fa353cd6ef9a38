// Loads libtwfilter with dlopen and holds the entry points that VwGetRtns
// hands out. Nothing else of the library is looked up by name.
#pragma once

#include <string>

#include <twfilter/twfilter.h>

namespace twview {

// The entry points a host needs, typed after the table slots they come from.
struct FilterEntryPoints {
    int32_t (*stream_open)(intptr_t, intptr_t, intptr_t, FileInfo *, VwProc *) = nullptr;
    int32_t (*stream_section)(intptr_t, VwProc *) = nullptr;
    int32_t (*stream_read)(CharFile *, VwProc *) = nullptr;
    uint32_t (*get_info)(void *, uint32_t, intptr_t) = nullptr;
    void (*local_up)(BlockFile *, CharFile **, VwProc *) = nullptr;
    void (*local_down)(CharFile *, BlockFile **, intptr_t) = nullptr;
    VwProc *(*alloc_proc)() = nullptr;
    void (*free_proc)(VwProc *) = nullptr;
    void (*set_user)(intptr_t, intptr_t, VwProc *) = nullptr;
    void (*set_so_rtn)(int32_t, SoRoutine, VwProc *) = nullptr;
    void (*stream_close)(intptr_t, intptr_t) = nullptr;
};

class FilterLibrary {
public:
    FilterLibrary() = default;
    ~FilterLibrary();
    FilterLibrary(const FilterLibrary &) = delete;
    FilterLibrary &operator=(const FilterLibrary &) = delete;

    // Loads `path` when given, else the first library found beside the
    // executable, in the build tree or through the loader's search. On
    // failure returns false and sets `error` to "LIBRARY: reason".
    bool load(const std::string *path, std::string &error);

    const FilterEntryPoints &entry() const { return entry_; }
    const std::string &path() const { return path_; }
    // "built Oct 12 1995 17:04:52": the build stamp from VwGetInfo.
    std::string identity() const;

private:
    bool open(const std::string &path, std::string &error);

    void *handle_ = nullptr;
    std::string path_;
    FilterEntryPoints entry_;
};

}  // namespace twview
