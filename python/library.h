// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What every document shares: one filter library, loaded once; one code page
// per encoding, made once; the library's table of formats and its papers.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twpy {

namespace py = pybind11;

// The options a document is opened with: the shared filter (found at the
// first call) and the code page of `encoding` (ValueError for an unknown one).
twdoc::OpenOptions open_options(const std::string &encoding, bool force = false, bool mend = true);

// The format of that name or file extension, in any case ("HTML", ".htm",
// "markdown", ".TXT"), as the library's table has them (ValueError for none).
twdoc::Format format_named(const std::string &name);

// The paper of that name, "letter" or "a4" as the library names them
// (ValueError for any other); none for none, the library's default.
std::optional<twdoc::Paper> paper_named(const std::optional<std::string> &name);

// ConvertOptions::memory_limit from Python's memory_limit: None for the
// library's default, math.inf for none, else bytes, at least 1 (ValueError,
// TypeError otherwise).
uint64_t memory_limit_from(const py::handle &limit);

// formats(), format_name(), output_name(), mended_notice(),
// filter_identity(), paper(), memory_limit() and default_memory_limit().
void bind_library(py::module_ &m);

}  // namespace twpy
