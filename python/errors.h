// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The library's errors as Python's: a twdoc::Error that the system caused
// (its errno) is an OSError (FileNotFoundError, PermissionError, ...), a
// NotADocumentError is twfilter.NotADocumentError(file, identity), any
// other is twfilter.Error(file, reason).
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace twpy {

namespace py = pybind11;

// Makes every call of the module raise a library error so.
void register_errors();

// Within a catch block: rethrows the library error being handled, named
// `name` when it names no file.
[[noreturn]] void rethrow_named(const std::string &name);

}  // namespace twpy
