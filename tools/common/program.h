/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What twview and twless share as programs: the filter library they load and
// saying a usage error.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace twtools {

// --filter PATH, else the library the document library finds
// (twdoc::Filter::find: beside the program, in its installed tree, in the
// build tree, through the loader's search).
std::shared_ptr<const twdoc::Filter> load_filter(const std::optional<std::string> &path);

// "PROGRAM: WHY" and the pointer to --help on standard error; returns 2, the
// exit status of a usage error.
int usage_error(const char *program, const std::string &why);

}  // namespace twtools
