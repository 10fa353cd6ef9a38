// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The class twfilter.Document, with its methods and their help.
#pragma once

#include <pybind11/pybind11.h>

namespace twpy {

namespace py = pybind11;

void bind_document(py::module_ &m);

}  // namespace twpy
