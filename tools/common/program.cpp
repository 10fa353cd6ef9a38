// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "program.h"

#include <cstdio>

namespace twtools {

std::shared_ptr<const twdoc::Filter> load_filter(const std::optional<std::string> &path) {
    return path ? twdoc::Filter::load(*path) : twdoc::Filter::find();
}

int usage_error(const char *program, const std::string &why) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, why.c_str(), program);
    return 2;
}

}  // namespace twtools
