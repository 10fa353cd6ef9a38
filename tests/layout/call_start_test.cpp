// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What every read announces before the text: the first read's margins and
// defaults, and a later read's type size, layout and attributes.
#include <gtest/gtest.h>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

const Definition kPlain{1, "\\01;/41;", "TS10;"};
const Calls kPlainCalls = seq("SOOutIndents 0 2880 0", "SOOutTypeSize 10") + tabs();

TEST(CallStart, FirstReadAnnouncesMarginsLayoutAndDefaultsBeforeText) {
    const Read r = read_document("ab\r\n" + area({kPlain}));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.calls, first_start(kPlainCalls, 10) + text("ab ") + seq(kEnd));
}

TEST(CallStart, SectionStartComesFromTheSectionCallNotTheRead) {
    Session s("ab\r\n" + area({kPlain}));
    s.read();
    ASSERT_FALSE(s.host.calls.empty());
    EXPECT_EQ(s.host.calls.front(), "SOOutSectionStart 0");
    EXPECT_EQ(std::count(s.host.calls.begin(), s.host.calls.end(), "SOOutSectionStart 0"), 1);
}

TEST(CallStart, LaterReadAnnouncesTypeSizeLayoutThenAlignNoMargins) {
    Session s("ab\x14\r\ncd\r\n" + area({kPlain}), false);
    s.host.break_answer = 1;
    Read first = read_once(s);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.calls, first_start(kPlainCalls, 10) + text("ab") + seq(kBreak));
    Read later = read_once(s);
    EXPECT_EQ(later.result, 0);
    EXPECT_EQ(later.calls, later_start(10, kPlainCalls) + text("cd ") + seq(kEnd));
}

TEST(CallStart, AttributesOnAtTheCallStartFollowTheLayout) {
    // Codes 2 and 12 switched on, then a line feed with no character sent:
    // the host stops there, and the next read announces both after the layout.
    Session s("\x12\x1c\nab\r\n" + area({kPlain}), false);
    s.host.break_answer = 1;
    read_once(s);
    const Read later = read_once(s);
    EXPECT_EQ(later.calls, seq("SOOutTypeSize 10") + kPlainCalls +
                               seq("SOOutAttr 2 1", "SOOutAttr 12 1", "SOOutAlign 1") + text("ab ") + seq(kEnd));
}

TEST(CallStart, JustifiedFirstLayoutIsFollowedByAlignOne) {
    Session s("\nab\r\n" + area({{1, "", "FJt;"}}), false);
    s.host.break_answer = 1;
    const Read first = read_once(s);
    EXPECT_EQ(first.calls, first_start(seq("SOOutAlign 4") + tabs()) + seq(kBreak));
    // Justification is still on, so the layout sends nothing for it; the
    // alignment the first read left is 1.
    const Read later = read_once(s);
    EXPECT_EQ(later.calls, later_start(0, tabs(), 1) + text("ab ") + seq(kEnd));
}

TEST(CallStart, InlineTypeSizeIsAnnouncedAgainBeforeTheLayout) {
    Session s("\x08\x05\x02\x0e\x05\x08\nab\r\n" + area({kPlain}), false);
    s.host.break_answer = 1;
    const Read first = read_once(s);
    EXPECT_EQ(first.calls, first_start(kPlainCalls, 10) + seq("SOOutTypeSize 14", kBreak));
    const Read later = read_once(s);
    EXPECT_EQ(later.calls, later_start(14, kPlainCalls) + text("ab ") + seq(kEnd));
}

TEST(CallStart, SpacingOfTheFirstReadUsesTheLayoutsLineHeightAndSpacing) {
    const Read r = read_document(area({{1, "", "LD8;RP1;"}}));
    EXPECT_EQ(r.calls, first_start(seq("SOOutSpacing 3 360 0 0") + tabs(), 0, 360) + seq(kEnd));
}

}  // namespace
