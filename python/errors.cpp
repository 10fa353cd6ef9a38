// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "errors.h"

#include <cerrno>
#include <exception>

#include <twfilter/document.hpp>

#include "types.h"

namespace twpy {

namespace {

// Sets the Python error for a library error: OSError (FileNotFoundError,
// PermissionError, ...) for the system's reasons, twfilter.Error otherwise.
void set_error(const twdoc::Error &e) {
    py::object file = e.file().empty() ? py::none() : filename_object(e.file());
    if (!file) return;  // decoding failed; that error is set
    if (const int code = e.error_number()) {
        // PyErr_SetFromErrno reads errno and picks the OSError subclass from it: ENOENT gives
        // FileNotFoundError.
        errno = code;
        if (file.is_none())
            PyErr_SetFromErrno(PyExc_OSError);
        else
            PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, file.ptr());
        return;
    }
    // Until __init__.py has handed in the classes, types.error is null and a RuntimeError carries
    // the message instead.
    if (!types.error) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return;
    }
    auto reason = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(e.reason().data(), static_cast<Py_ssize_t>(e.reason().size()), "replace"));
    if (!reason) return;
    // The class is called as (file, reason), with types.empty in the place of a file that has no
    // name.
    PyObject *exc = PyObject_CallFunctionObjArgs(types.error, file.is_none() ? types.empty : file.ptr(),
                                                 reason.ptr(), nullptr);
    if (!exc) return;
    PyErr_SetObject(types.error, exc);
    // PyErr_SetObject took its own reference, so this one is given up.
    Py_DECREF(exc);
}

// twfilter.NotADocumentError(file, identity) for a file the library refused.
void set_not_a_document(const twdoc::NotADocumentError &e) {
    if (!types.not_a_document) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return;
    }
    try {
        py::object file = filename_object(e.file());
        if (!file) throw py::error_already_set();
        py::object exc = py::reinterpret_borrow<py::object>(types.not_a_document)(file, identity_object(e.identity()));
        PyErr_SetObject(types.not_a_document, exc.ptr());
    } catch (py::error_already_set &failed) {
        // A Python failure while the arguments or the exception are being made becomes the error
        // that the caller sees.
        failed.restore();
    }
}

}  // namespace

void register_errors() {
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // An exception that neither handler takes leaves the lambda, and pybind11 then tries
            // its other translators.
            if (p) std::rethrow_exception(p);
        } catch (const twdoc::NotADocumentError &e) {
            set_not_a_document(e);
        } catch (const twdoc::Error &e) {
            set_error(e);
        }
    });
}

void rethrow_named(const std::string &name) {
    try {
        // A bare throw needs an exception being handled: outside a catch block it calls
        // std::terminate.
        throw;
    } catch (const twdoc::NotADocumentError &) {
        throw;
    } catch (const twdoc::Error &e) {
        // Throws a new error that carries the name; the bare throw below passes on the original
        // with the name it has.
        if (e.file().empty()) throw e.with_file(name);
        throw;
    }
}

}  // namespace twpy
