/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The keys, as the help screen (h) lists them; the manual page lists the
// same entries, which a test checks.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace twless {

struct HelpEntry {
    const char *keys;  // a heading when `what` is null
    const char *what;
};

std::span<const HelpEntry> help_entries();
// The help screen's lines for a screen `cols` wide.
std::vector<std::string> help_lines(size_t cols);

}  // namespace twless
