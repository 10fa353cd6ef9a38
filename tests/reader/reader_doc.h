/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Documents for the reader tests and the announcements every read starts with.
//
// A test document is the text under test followed by the end of the text and
// a layout area defining layout 1. That layout has indents and two tab stops,
// so a format sequence has stops to refer to; its item line is empty, so the
// layout itself sends no type size, spacing or alignment.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "recording_host.h"

namespace readertest {

using Calls = std::vector<std::string>;

// Layout 1: left indent at column 05 (576), right edge at column 48 (10368),
// first-line indent at column 02 (288), stops at 0A (1440, "+") and 14 (2880, "<").
inline const std::string kRuler = "\\05;/48;#02;+0A;<14;";
constexpr int kLeftIndent = 576;
constexpr int kRightArg = 12240 - 10368;
constexpr int kFirstArg = 576 + 288;
constexpr int kStop1 = 1440;
constexpr int kStop2 = 2880;

inline std::string doc(const std::string &text) {
    return text + "\n..LYT ++\n+++LIFETREE\nLYT 001;MR" + kRuler + "\r\r";
}

inline Calls cat(std::initializer_list<Calls> parts) {
    Calls out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A table row: a document text and the calls it must give (each test says
// which part of the sequence `calls` is).
struct TextCase {
    const char *name;
    std::string text;
    Calls calls;
};
inline void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

inline Calls layout1() {
    return {
        twtest::line("SOOutIndents", {kLeftIndent, kRightArg, kFirstArg}),
        "SOOutTabsBegin",
        twtest::line("SOOutTabStop", {1, 0, 0, kStop1}),
        twtest::line("SOOutTabStop", {2, 0, 0, kStop2}),
        "SOOutTabsEnd",
    };
}

inline Calls attrs_on(std::initializer_list<int> codes) {
    Calls out;
    for (int c : codes) out.push_back(twtest::line("SOOutAttr", {c, 1}));
    return out;
}

// What a Session records up to the text of its first read: the section start,
// then the first read's announcements, with the attribute codes that are on in
// the order they are announced.
inline Calls first_call(std::initializer_list<int> on = {}) {
    return cat({{"SOOutSectionStart 0", twtest::line("SOOutMargins", {0, 12240})},
                layout1(),
                {"SOOutAlign 1", "SOOutTypeSize 0", "SOOutSpacing 3 240 0 0"},
                attrs_on(on),
                {"SOOutAlign 1"}});
}

// What every later read sends before the text.
inline Calls later_call(int type_size = 0, std::initializer_list<int> on = {}, int align = 1) {
    return cat(
        {{twtest::line("SOOutTypeSize", {type_size})}, layout1(), attrs_on(on), {twtest::line("SOOutAlign", {align})}});
}

// A document without a layout area has its layout read from the start of the
// file; with no marker on its first line that layout sends only an empty tab list.
inline Calls bare_first_call() {
    return {"SOOutSectionStart 0", "SOOutMargins 0 12240", "SOOutTabsBegin",         "SOOutTabsEnd",
            "SOOutAlign 1",        "SOOutTypeSize 0",      "SOOutSpacing 3 240 0 0", "SOOutAlign 1"};
}
inline Calls bare_later_call() { return {"SOOutTypeSize 0", "SOOutTabsBegin", "SOOutTabsEnd", "SOOutAlign 1"}; }

// The line feed that ends the text and the "..LYT ++" line after it: a blank
// when the paragraph holds characters, else a paragraph break (answered 0).
inline Calls text_end(bool chars_in_paragraph = true) {
    if (chars_in_paragraph) return {"SOOutChar 32", "SOOutBreak 2 0"};
    return {"SOOutBreak 1 0", "SOOutBreak 2 0"};
}

inline Calls kind6(const std::string &text) {
    Calls out;
    for (unsigned char c : text) out.push_back(twtest::line("SOOutCharKind", {c, 6}));
    return out;
}

inline Calls attr(int code, int state) { return {twtest::line("SOOutAttr", {code, state})}; }

}  // namespace readertest
