/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Building TotalWord documents with a layout area, and the call sequences a
// host expects from them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "recording_host.h"

namespace twtest::layout {

using Calls = std::vector<std::string>;

// A sequence of calls; usable inside the test macros, unlike a braced list.
template <class... T>
Calls seq(const T &...lines) {
    return Calls{std::string(lines)...};
}

inline Calls operator+(Calls a, const Calls &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Definition {
    int number;
    std::string ruler;  // without its CR
    std::string items;  // without its CR
    std::string marker = ";MR";
};

// "LYT nnn" + marker, the ruler line ended by CR (the item line starts right
// after it) and the item line ended by CR LF.
inline std::string definition(const Definition &d) {
    char head[16];
    std::snprintf(head, sizeof head, "LYT %03d", d.number);
    return head + d.marker + d.ruler + "\r" + d.items + "\r\n";
}

// The line that ends the text, the area marker and the definitions.
inline std::string area(const std::vector<Definition> &defs) {
    std::string out = "..LYT ++\r\n+++LIFETREE\r\n";
    for (const Definition &d : defs) out += definition(d);
    return out;
}

inline std::string select(int number, const char *keyword = "..LAYOUT") {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return keyword + std::string(digits) + "\r\n";
}

// What a host receives for the layout-selection echo and dot-command text.
inline Calls kind6(const std::string &text) {
    Calls out;
    for (unsigned char c : text) out.push_back(line("SOOutCharKind", {c, 6}));
    return out;
}

inline Calls text(const std::string &s) { return chars(s); }

inline Calls tabs(const Calls &stops = {}) { return Calls{"SOOutTabsBegin"} + stops + Calls{"SOOutTabsEnd"}; }

inline std::string stop(int kind, int position, int align_char = 0) {
    return line("SOOutTabStop", {kind, align_char, 0, position});
}

// The start of the first call after open: the margins, the layout's own
// announcements, then the fixed ones and the driver's alignment.
inline Calls first_start(const Calls &layout, long long type_size = 0, long long spacing = 240) {
    return Calls{"SOOutMargins 0 12240"} + layout +
           Calls{"SOOutAlign 1", line("SOOutTypeSize", {type_size}), line("SOOutSpacing", {3, spacing, 0, 0}),
                 "SOOutAlign 1"};
}

// The start of a later call (no attribute on).
inline Calls later_start(long long type_size, const Calls &layout, long long align = 1) {
    return Calls{line("SOOutTypeSize", {type_size})} + layout + Calls{line("SOOutAlign", {align})};
}

inline const std::string kBreak = "SOOutBreak 1 0";
inline const std::string kEnd = "SOOutBreak 2 0";

// One read of a fresh session; the section start is left out.
struct Read {
    int32_t result;
    Calls calls;
};

inline Read read_once(Session &s) {
    s.host.clear();
    const int32_t r = s.read();
    return {r, s.host.calls};
}

inline Read read_document(const std::string &doc, int32_t break_answer = 0) {
    Session s(doc, false);
    s.host.break_answer = break_answer;
    return read_once(s);
}

}  // namespace twtest::layout
