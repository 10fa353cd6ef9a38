// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "help.h"

#include <algorithm>
#include <cstring>

namespace twless {

namespace {

// Holds the help text as one table and lays it out as screen lines. Entries keep their order, and
// one without a description is a heading over those that follow. The layout puts keys on the left
// and descriptions from a fixed column on, then cuts what the screen has no room for. The table
// itself is also handed out, as a view that stays valid because the array is static.
constexpr HelpEntry kEntries[] = {
    {"A number N typed before a key repeats it or says how far.", nullptr},
    {"Moving", nullptr},
    {"Space, f, PgDn, Ctrl-F, Ctrl-V, z", "forward a screen (N rows)"},
    {"b, PgUp, Ctrl-B, w, Esc v", "back a screen (N rows)"},
    {"j, Down, Enter, e, Ctrl-E, Ctrl-N", "forward a row (N rows)"},
    {"k, Up, y, Ctrl-Y, Ctrl-P, Ctrl-K", "back a row (N rows)"},
    {"d, Ctrl-D", "forward half a screen (N rows)"},
    {"u, Ctrl-U", "back half a screen (N rows)"},
    {"Right, Esc )", "chopped: right half a screen (N columns)"},
    {"Left, Esc (", "chopped: left half a screen (N columns)"},
    {"Esc {", "back to the left edge"},
    {"Jumping", nullptr},
    {"g, Home, <, Esc <", "to the start (Ng: to paragraph N)"},
    {"G, End, >, Esc >", "to the end (NG: to paragraph N)"},
    {"N%, Np", "N percent into the file"},
    {"NP", "to page N"},
    {"m letter", "mark the top row with the letter"},
    {"' letter", "back to the letter's mark, in its file"},
    {"''", "back to where the last jump began"},
    {"'^, '$", "to the start, to the end"},
    {"Searching", nullptr},
    {"/pattern", "forward to a match (regex(7), extended)"},
    {"?pattern", "back to a match above"},
    {"n", "the last search again (N: the Nth match)"},
    {"N", "the last search again, the other way"},
    {"Files", nullptr},
    {":n", "the next file (N: the Nth next)"},
    {":p", "the file before (N: the Nth before)"},
    {":x", "the first file (N: file N)"},
    {":e file", "show another file, listed after this one"},
    {"=, Ctrl-G, :f", "page, paragraph, how far, and the file"},
    {"Options", nullptr},
    {"-S", "long lines chopped, or folded"},
    {"-N", "paragraph numbers, or none"},
    {"-i", "either case unless a capital, or not"},
    {"-I", "either case, or not"},
    {"Other", nullptr},
    {"r, Ctrl-L, Ctrl-R", "draw the screen again"},
    {"h, H", "this help (q leaves it)"},
    {"q, Q, ZZ, :q", "quit"},
};

constexpr size_t kKeyColumn = 38;

}  // namespace

std::span<const HelpEntry> help_entries() { return kEntries; }

std::vector<std::string> help_lines(size_t cols) {
    std::vector<std::string> out;
    const auto cut = [&](std::string line) {
        // Cuts by bytes, which are columns only while the entries are ASCII; a longer character
        // could be split. A width of 0 leaves empty lines.
        if (line.size() > cols) line.resize(cols);
        out.push_back(std::move(line));
    };
    for (const HelpEntry &e : kEntries) {
        if (!e.what) {
            // A blank line sets a heading off from what is above it, but the screen does not begin
            // with one.
            if (!out.empty()) out.emplace_back();
            cut(e.keys);
            continue;
        }
        std::string line = std::string("  ") + e.keys;
        // Two blanks must fit between keys and description: with the indent, keys of up to 34
        // characters share the line, as the 33 of the "Space" entry do.
        if (line.size() + 2 > kKeyColumn) {
            // The description on a line of its own, so the keys stay whole.
            cut(line);
            line.clear();
        }
        // Pads to column 38, also from the empty line left when the keys went out by themselves,
        // so the descriptions line up.
        line.resize(std::max(line.size() + 2, kKeyColumn), ' ');
        cut(line + e.what);
    }
    return out;
}

}  // namespace twless
