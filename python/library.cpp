// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "library.h"

#include <pybind11/stl.h>

#include <map>
#include <memory>
#include <mutex>

#include "types.h"

namespace twpy {

using namespace pybind11::literals;

namespace {

// The mutex guards both the filter and the map. Callers get shared_ptrs to const objects, so they
// can go on using them after the lock is released.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<const twdoc::Filter> filter;
    std::map<std::string, std::shared_ptr<const twdoc::CodePage>> code_pages;
};

Shared &shared() {
    static Shared *s = new Shared();  // never destroyed: documents may outlive the interpreter's teardown
    return *s;
}

}  // namespace

// The lock covers the lookup and the loading, so two threads at their first call do not both load.
// When Filter::find() throws, s.filter stays null and the next call tries again.
twdoc::OpenOptions open_options(const std::string &encoding, bool force, bool mend) {
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    twdoc::OpenOptions o;
    o.force = force;
    o.mend_line_ends = mend;
    if (!s.filter) s.filter = twdoc::Filter::find();
    o.filter = s.filter;
    // operator[] puts in a null entry for a new encoding, which the code below fills. The
    // reference stays valid because std::map does not move its elements.
    auto &page = s.code_pages[encoding];
    if (!page) {
        try {
            page = twdoc::CodePage::open(encoding);
        } catch (const twdoc::Error &e) {
            // Takes the null entry out again, so that unknown names do not pile up in the map.
            // page must not be used after this; the throw follows at once.
            s.code_pages.erase(encoding);
            throw py::value_error(e.reason());
        }
    }
    o.code_page = page;
    return o;
}

twdoc::Format format_named(const std::string &name) {
    const twdoc::FormatInfo *f = twdoc::format_by_name(name);
    // A format's name is tried before the extensions; an empty name is not tried as an extension.
    if (!f && !name.empty()) f = twdoc::format_by_extension(name);
    if (f) return f->format;
    std::string known;
    for (const twdoc::FormatInfo &g : twdoc::formats()) known += (known.empty() ? "" : ", ") + std::string(g.name);
    throw py::value_error("unknown format '" + name + "' (one of " + known + ")");
}

std::optional<twdoc::Paper> paper_named(const std::optional<std::string> &name) {
    if (!name) return std::nullopt;
    try {
        return twdoc::paper_named(*name);
    } catch (const twdoc::Error &e) {
        throw py::value_error(e.reason());
    }
}

uint64_t memory_limit_from(const py::handle &limit) {
    if (limit.is_none()) return 0;  // the library's default
    // Of the floats, only positive infinity passes: 1e9, nan and -inf have no __index__ and get
    // the TypeError below.
    if (PyFloat_Check(limit.ptr()) && PyFloat_AS_DOUBLE(limit.ptr()) == Py_HUGE_VAL) return UINT64_MAX;
    // bool is a subclass of int and would pass as 0 or 1, so it has to be refused separately.
    if (PyBool_Check(limit.ptr()) || !PyIndex_Check(limit.ptr()))
        throw py::type_error("memory_limit is a number of bytes, None (the default) or math.inf (none), not " +
                             std::string(Py_TYPE(limit.ptr())->tp_name));
    const py::int_ bytes = py::reinterpret_steal<py::int_>(PyNumber_Index(limit.ptr()));
    if (!bytes) throw py::error_already_set();
    // Compared as Python integers, so that 0 and negative values are refused before the unsigned
    // conversion, whatever their size.
    if (bytes < py::int_(1)) throw py::value_error("memory_limit must be at least 1 byte");
    const unsigned long long v = PyLong_AsUnsignedLongLong(bytes.ptr());
    // All bits set is both the error return and the value 2**64 - 1, so PyErr_Occurred() tells
    // them apart. 2**64 - 1 goes on to the return below, while 2**64 overflows and is cut to
    // UINT64_MAX.
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();  // more than 64 bits hold: as good as none
        return UINT64_MAX;
    }
    return static_cast<uint64_t>(v);
}

void bind_library(py::module_ &m) {
    m.def(
        "formats",
        [] {
            py::list out;
            for (const twdoc::FormatInfo &f : twdoc::formats()) out.append(py::make_tuple(f.name, f.extensions[0]));
            return out;
        },
        "The library's output formats as (name, file extension) pairs.");
    m.def(
        "format_name", [](const std::string &name) { return std::string(twdoc::format_name(format_named(name))); },
        "name"_a, "The library's name of the format of that name or extension, in any case (ValueError for none).");
    m.def(
        "output_name",
        [](const py::bytes &path, const std::string &format) {
            return filename_object(twdoc::output_name(static_cast<std::string>(path), format_named(format)));
        },
        "path"_a, "format"_a, "The library's name for the output of `path` (bytes) in a directory.");
    m.def(
        "mended_notice", [] { return std::string(twdoc::mended_notice()); },
        "What a person is told of a document whose line ends are read mended.");
    m.def(
        "filter_identity",
        [](const std::string &encoding) {
            // Goes through open_options(), so it loads the filter if nothing has yet, and raises
            // ValueError for an unknown encoding.
            const auto o = open_options(encoding);
            return py::make_tuple(filename_object(o.filter->path()), o.filter->identity());
        },
        "encoding"_a = std::string(twdoc::CodePage::kDefault),
        "The filter library that documents use: (its path, its build stamp).");
    m.def(
        "paper",
        [](const std::optional<std::string> &name) {
            // paper_named() gives nullopt for None, and the locale's paper fills that gap here.
            return std::string(twdoc::paper_name(paper_named(name).value_or(twdoc::locale_paper())));
        },
        "name"_a = py::none(),
        "The sheet of that name (\"letter\" or \"a4\", in any case), or the locale's for None; ValueError for any "
        "other.");
    m.def(
        "memory_limit", [](const py::object &limit) { return memory_limit_from(limit); }, "limit"_a,
        "The ConvertOptions::memory_limit of a memory_limit argument (0: the library's default; 2**64 - 1: none); "
        "ValueError or TypeError for what is none.");
    m.def(
        "default_memory_limit", [] { return twdoc::default_memory_limit(); },
        "The memory ODT and FODT may take by default, in bytes: half of the machine's physical memory.");
}

}  // namespace twpy
