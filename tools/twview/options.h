/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The command line of twview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <twfilter/document.hpp>

namespace twview {

using twdoc::Format;

// How the text format writes a tab: blanks up to the layout's tab stop, or
// the tab character itself.
enum class TabMode { layout, keep };

struct Options {
    Format format = Format::text;
    TabMode tabs = TabMode::layout;
    int32_t break_answer = 0;
    std::optional<std::string> output;  // -o OUT
    std::optional<std::string> filter;  // --filter PATH
    std::string encoding = "CP437";
    std::string font;  // --font NAME: the ODT typeface; "" for the library's
    uint64_t memory_limit = 0;  // --memory-limit SIZE; 0 for the library's default
    std::optional<twdoc::Paper> paper;  // --paper: none for the library's (the locale's)
    bool show_commands = false;
    bool markdown_headers = false;
    bool force = false;  // -f: convert what is no document too
    bool mend = true;    // read text-mode line ends as CR LF (--no-mend: as they are)
    unsigned jobs = 0;  // 0: the number of cores
    std::vector<std::string> files;
    bool help = false;
    bool version = false;
};

// Parses argv; on a usage error returns nullopt and sets `error` to one line
// naming the problem.
std::optional<Options> parse_options(int argc, char **argv, std::string &error);

// The whole of --help.
const char *help_text();

// The file extension written for a format (the library's table): "txt",
// "html", "md", ...
using twdoc::extension;

}  // namespace twview
