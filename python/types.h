// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What twfilter/__init__.py hands in once with _init(): its error types, the
// plain data types that paragraphs are made of, and the names of their
// fields' values, interned; and the small conversions of library values to
// Python objects that every part of the module shares.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include <twfilter/document.hpp>

namespace twpy {

namespace py = pybind11;

// Kept for the life of the process.
struct Types {
    PyObject *error = nullptr;           // twfilter.Error(file, reason)
    PyObject *not_a_document = nullptr;  // twfilter.NotADocumentError(file, identity)
    PyObject *identity = nullptr;        // twfilter.Identity(kind, reason)
    PyObject *tab_stop = nullptr;
    PyObject *format = nullptr;
    PyObject *run = nullptr;
    PyObject *paragraph = nullptr;
    // Interned names, indexed by the library's codes.
    PyObject *align[5] = {};       // SoAlign 1..4
    PyObject *tab_kind[5] = {};    // SoTabKind 1..4
    PyObject *role[3] = {};        // Paragraph::Role
    PyObject *kind[3] = {};        // Paragraph::Kind
    PyObject *align_char[3] = {};  // "", ",", "."
    PyObject *empty = nullptr;
};
extern Types types;

// _init(): once, from twfilter/__init__.py.
void bind_types(py::module_ &m);

// A file name as Python spells it (the file system's encoding, bytes that do
// not decode kept as surrogates); null with the Python error set when that
// fails.
py::object filename_object(const std::string &file);
// twfilter.Identity(kind, reason).
py::object identity_object(const twdoc::Identity &identity);
// UTF-8 that the library made, as a str.
py::str to_str(const std::string &utf8);

}  // namespace twpy
