// Loads libtwfilter with dlopen and holds the entry points that VwGetRtns
// hands out. Nothing else of the library is looked up by name.
#pragma once

#include <string>

#include <twfilter/twfilter.h>

namespace twview {

// The entry points a host needs, typed after the table slots they come from.
struct FilterEntryPoints {
    VwStreamOpenFn stream_open = nullptr;
    VwStreamSectionFn stream_section = nullptr;
    VwStreamReadFn stream_read = nullptr;
    VwGetInfoFn get_info = nullptr;
    VwLocalUpFn local_up = nullptr;
    VwLocalDownFn local_down = nullptr;
    VwAllocProcFn alloc_proc = nullptr;
    VwFreeProcFn free_proc = nullptr;
    VwSetUserFn set_user = nullptr;
    VwSetSoRtnFn set_so_rtn = nullptr;
    VwStreamCloseFn stream_close = nullptr;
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
