/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// twless's command line.
#pragma once

#include <optional>
#include <string>

namespace twless {

struct Options {
    std::string file;  // "-" for standard input
    std::string encoding = "CP437";
    std::optional<std::string> filter;
    bool ignore_case = false;
    bool force = false;
    bool mend = true;  // --no-mend: read text-mode line ends as they are
    bool help = false;
    bool version = false;
};

// False with a one-line reason in `error` on a usage error.
bool parse_options(int argc, char **argv, Options &options, std::string &error);
const char *usage_text();

}  // namespace twless
