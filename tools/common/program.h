/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What twview and twless share as programs: finding the filter library they
// load and saying a usage error.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twtools {

// The directory of the running executable; "" when /proc/self/exe cannot be
// read.
std::string executable_dir();

// --filter PATH, else the first library found beside the executable (an
// installed tree), in the build tree or through the loader's search.
std::shared_ptr<const twdoc::Filter> load_filter(const std::optional<std::string> &path);

// "PROGRAM: WHY" and the pointer to --help on standard error; returns 2, the
// exit status of a usage error.
int usage_error(const char *program, const std::string &why);

}  // namespace twtools
