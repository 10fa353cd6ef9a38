/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// twless's command line, and the options of the TWLESS environment variable,
// which come before it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search.h"

namespace twless {

struct Options {
    std::vector<std::string> files;  // "-" for standard input
    std::string encoding = "CP437";
    std::optional<std::string> filter;
    Case search_case = Case::exact;  // -i smart, -I either case
    bool force = false;
    bool mend = true;                 // --no-mend: read text-mode line ends as they are
    bool chop = false;                // -S
    bool quit_if_one_screen = false;  // -F
    bool keep_screen = false;         // -X
    bool numbers = false;             // -N
    bool running_texts = false;       // --headers
    bool help = false;
    bool version = false;
};

// False with a one-line reason in `error` on a usage error. `environment`
// is the value of TWLESS, or null: its options, split at blanks, come first
// (file names are not taken from it).
bool parse_options(int argc, char **argv, const char *environment, Options &options, std::string &error);
const char *usage_text();

}  // namespace twless
