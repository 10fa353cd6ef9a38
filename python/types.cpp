// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "types.h"

namespace twpy {

using namespace pybind11::literals;

// Keeps the one table of Python objects that the module shares, and turns library values into
// Python objects. The table starts out null and is filled by a single _init call from Python.
// identity_object reads it and raises ValueError before that call, while filename_object and
// to_str work without it.
Types types;

namespace {

PyObject *intern(const char *s) { return PyUnicode_InternFromString(s); }

void init_types(py::handle error, py::handle not_a_document, py::handle identity, py::handle tab_stop,
                py::handle format, py::handle run, py::handle paragraph) {
    // A set error slot marks the table as filled. A second call would overwrite pointers whose
    // references are still held.
    if (types.error) throw py::value_error("twfilter._twfilter is initialised already");
    // The handles are borrowed from the caller, so the table takes a reference of its own to each.
    types.error = error.inc_ref().ptr();
    types.not_a_document = not_a_document.inc_ref().ptr();
    types.identity = identity.inc_ref().ptr();
    types.tab_stop = tab_stop.inc_ref().ptr();
    types.format = format.inc_ref().ptr();
    types.run = run.inc_ref().ptr();
    types.paragraph = paragraph.inc_ref().ptr();
    // The library's codes start at 1, so index 0 repeats "left" as a fallback. Code 4 is where the
    // lists differ: "justify" for a paragraph, "char" for a tab.
    const char *align[5] = {"left", "left", "right", "center", "justify"};
    const char *tab[5] = {"left", "left", "right", "center", "char"};
    for (int i = 0; i < 5; ++i) {
        types.align[i] = intern(align[i]);
        types.tab_kind[i] = intern(tab[i]);
    }
    const char *role[3] = {"body", "header", "footer"};
    const char *kind[3] = {"text", "empty", "command"};
    const char *chars[3] = {"", ",", "."};
    for (int i = 0; i < 3; ++i) {
        types.role[i] = intern(role[i]);
        types.kind[i] = intern(kind[i]);
        types.align_char[i] = intern(chars[i]);
    }
    // A second pointer to the same string, with no reference of its own.
    types.empty = types.align_char[0];
}

}  // namespace

void bind_types(py::module_ &m) {
    m.def("_init", &init_types, "error"_a, "not_a_document"_a, "identity"_a, "tab_stop"_a, "format"_a, "run"_a,
          "paragraph"_a, "Hands in the package's errors and data types (once, from twfilter/__init__.py).");
}

py::object filename_object(const std::string &file) {
    return py::reinterpret_steal<py::object>(
        PyUnicode_DecodeFSDefaultAndSize(file.data(), static_cast<Py_ssize_t>(file.size())));
}

py::object identity_object(const twdoc::Identity &i) {
    if (!types.identity) throw py::value_error("twfilter._twfilter is not initialised");
    // The table keeps its reference, so the call goes through a borrowed one.
    return py::reinterpret_borrow<py::object>(types.identity)(twdoc::kind_name(i.kind), i.reason);
}

py::str to_str(const std::string &s) {
    // Strict decoding raises UnicodeDecodeError for malformed bytes instead of replacing them.
    PyObject *o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

}  // namespace twpy
