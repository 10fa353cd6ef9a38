/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What twview and twless share as programs: the filter library they load,
// saying a usage error, and showing a file's name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <twfilter/document.hpp>

namespace twtools {

// --filter PATH, else the library the document library finds
// (twdoc::Filter::find: beside the program, in its installed tree, in the
// build tree, through the loader's search).
std::shared_ptr<const twdoc::Filter> load_filter(const std::optional<std::string> &path);

// "PROGRAM: WHY" and the pointer to --help on standard error; returns 2, the
// exit status of a usage error.
int usage_error(const char *program, const std::string &why);

// A file name as a terminal may be shown it: as it is, unless it holds a
// control character (an escape sequence in a name would retitle the
// terminal or worse), a C1 control or bytes that are no UTF-8; then quoted
// as ls and cp quote it, in the shell's form that gives the name back:
// 'a'$'\033'']0;x'$'\a''b'.
std::string quote_name(std::string_view name);
// An error's "file: reason" with the file's name so quoted.
std::string shown(const twdoc::Error &e);

}  // namespace twtools
