// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Leading blanks weighed against the indents, and line feeds that join lines
// or break paragraphs.
#include <gtest/gtest.h>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

struct BlankCase {
    const char *name;
    std::string ruler;  // of layout 1
    // Left, right and first-line indent in twips. The third number includes the left indent:
    // "\03;#05;" gives 288 + 5 * 144 = 1008. It wraps at 16 bits: F0 is 240 columns or 34560
    // twips, which is announced as 34560 - 65536 = -30976.
    Calls indents;      // what that ruler announces
    std::string line;   // the first line of the document, ending in a letter
    Calls sent;         // what the line gives
};

class LeadingBlanks : public ::testing::TestWithParam<BlankCase> {};

// Blank number k stands at (k - 1) * 144 twips and is sent only if that lies beyond the larger
// indent. With a left indent of 720 the sixth blank is at 720 and is dropped, while the seventh at
// 864 is sent. The first-line indent counts without the left one: for 288 and 1008 the values
// compared are 288 and 720, so one of seven blanks is sent. A negative left indent drops all forty
// blanks of its case, a negative first-line indent holds none back.
TEST_P(LeadingBlanks, OnlyBlanksBeyondBothIndentsAreSent) {
    const BlankCase &c = GetParam();
    const Read r = read_document(c.line + "\r\n" + area({{1, c.ruler, ""}}));
    // The blank before the end break comes from the line feed that ends the line.
    EXPECT_EQ(r.calls, first_start(c.indents + tabs()) + c.sent + seq("SOOutChar 32", kEnd));
}

// One blank is a column of 144 twips; the first blank of a line is never sent.
INSTANTIATE_TEST_SUITE_P(
    Indents, LeadingBlanks,
    ::testing::Values(
        BlankCase{"ThreeBlanksNoIndent", "", {}, "   abc", text("  abc")},
        BlankCase{"OneBlankIsDropped", "", {}, " a", text("a")},
        BlankCase{"SixBlanksInsideLeftIndent", "\\06;", {"SOOutIndents 720 2880 720"}, blanks(6) + "x", text("x")},
        BlankCase{"SeventhBlankBeyondLeftIndent", "\\06;", {"SOOutIndents 720 2880 720"}, blanks(7) + "x", text(" x")},
        BlankCase{"NineBlanksLeftIndent", "\\06;", {"SOOutIndents 720 2880 720"}, blanks(9) + "x", text("   x")},
        BlankCase{
            "NegativeLeftIndentDropsEvery", "\\00;", {"SOOutIndents -144 2880 -144"}, blanks(40) + "x", text("x")},
        BlankCase{"FirstIndentHoldsBlanksBack", "#06;", {"SOOutIndents 0 2880 864"}, blanks(9) + "x", text("  x")},
        BlankCase{
            "NegativeFirstIndentHoldsNothing", "#F0;", {"SOOutIndents 0 2880 -30976"}, blanks(3) + "x", text("  x")},
        BlankCase{
            "BothIndentsTheLargerCounts", "\\03;#05;", {"SOOutIndents 288 2880 1008"}, blanks(7) + "x", text(" x")}),
    [](const auto &info) { return std::string(info.param.name); });

// The break of byte 20 starts a new paragraph, so the next line is treated like the first line of
// a document: two of its three blanks are sent.
TEST(LeadingBlanks, AfterByteTwentyAreWeighedAgain) {
    const Read r = read_document("a\x14\r\n   b\r\n" + area({{1, "", ""}}));
    EXPECT_EQ(r.calls, first_start(tabs()) + text("a") + seq(kBreak) + text("  b ") + seq(kEnd));
}

// The line feed itself sends the one blank between the words, so none of the three blanks that
// follow it may add another.
TEST(LeadingBlanks, AfterAJoiningLineFeedAreAllDropped) {
    const Read r = read_document("ab\n   cd\r\n" + area({{1, "", ""}}));
    EXPECT_EQ(r.calls, first_start(tabs()) + text("ab cd ") + seq(kEnd));
}

TEST(LeadingBlanks, AfterABreakingLineFeedDependOnWhetherTheHostStops) {
    const std::string doc = "\n   cd\r\n" + area({{1, "", ""}});
    // Going on, the line feed's own pass drops them all.
    const Read on = read_document(doc, 0);
    EXPECT_EQ(on.calls, first_start(tabs()) + seq(kBreak) + text("cd ") + seq(kEnd));
    // Stopping, the next read starts at the blanks and weighs them.
    Session s(doc, false);
    // Answering 1 ends the read right at the break, before the line feed has passed over the
    // blanks.
    s.host.break_answer = 1;
    EXPECT_EQ(read_once(s).calls, first_start(tabs()) + seq(kBreak));
    EXPECT_EQ(read_once(s).calls, later_start(0, tabs()) + text("  cd ") + seq(kEnd));
}

struct FeedCase {
    const char *name;
    std::string text;
    // Without the start announcements and the end break, which the test adds.
    Calls sent;
};

class LineFeeds : public ::testing::TestWithParam<FeedCase> {};

// A line feed sends a blank if a character has gone out since the last break, and otherwise a
// paragraph break. The cases differ in what counts as a character.
TEST_P(LineFeeds, JoinWithABlankOrBreakWhenNoCharacterWasSent) {
    const FeedCase &c = GetParam();
    const Read r = read_document(c.text + area({{1, "", ""}}));
    EXPECT_EQ(r.calls, first_start(tabs()) + c.sent + seq(kEnd));
}

// Tabs, attributes, leading blanks and the echo of a command do not count, even though the host
// receives calls for them. In "..Xyz" the "..X" is echo, but "yz" is text of kind 6 and counts, so
// the line feed joins. Byte 20 takes the CR LF of its own line with it: "a\x14" and two empty
// lines give three breaks, not four.
INSTANTIATE_TEST_SUITE_P(
    Feeds, LineFeeds,
    ::testing::Values(FeedCase{"JoinsLines", "ab\r\ncd\r\n", text("ab cd ")},
                      FeedCase{"EmptyLineInAParagraphIsABlank", "ab\r\n\r\ncd\r\n", text("ab  cd ")},
                      FeedCase{"FirstByteOfACallBreaks", "\nab\r\n", seq(kBreak) + text("ab ")},
                      FeedCase{"TabIsNoCharacter", "\t\nab\r\n", seq("SOOutSpecial 1 1", kBreak) + text("ab ")},
                      FeedCase{"AttributeIsNoCharacter", "\x12\x12\nab\r\n",
                               seq("SOOutAttr 2 1", "SOOutAttr 2 0", kBreak) + text("ab ")},
                      FeedCase{"SentLeadingBlanksAreNoCharacters", "   \nab\r\n",
                               text("  ") + seq(kBreak) + text("ab ")},
                      FeedCase{"EmptyLinesAfterByteTwentyEachBreak", "a\x14\r\n\r\n\r\nb\r\n",
                               text("a") + seq(kBreak, kBreak, kBreak) + text("b ")},
                      FeedCase{"KindSixTextCountsAsCharacters", "..Xyz\r\nab\r\n", kind6("..Xyz") + text(" ab ")},
                      FeedCase{"CommandEchoIsNoCharacter", "..X\r\nab\r\n", kind6("..X") + seq(kBreak) + text("ab ")},
                      FeedCase{"EchoOfACompleteCommandDoesNot", "..PAGE\r\nab\r\n",
                               kind6("..PAGE") + seq("SOOutSpecial 4 1", kBreak) + text("ab ")}),
    [](const auto &info) { return std::string(info.param.name); });

// Without a CR before it, the line feed does not end the kind 6 run: "cd" is still sent as
// SOOutCharKind, while the joining blank is a plain SOOutChar. With CR LF, as in
// KindSixTextCountsAsCharacters, the next line is plain text.
TEST(LineFeeds, KindSixRunGoesOnAcrossALineFeedWithoutCarriageReturn) {
    const Read r = read_document("..Xab\ncd\r\n" + area({{1, "", ""}}));
    EXPECT_EQ(r.calls, first_start(tabs()) + kind6("..Xab") + text(" ") + kind6("cd") + text(" ") + seq(kEnd));
}

TEST(LineFeeds, HostStoppingAtALineFeedBreakResumesOnTheNextLine) {
    Session s("a\x14\r\n\r\nb\r\n" + area({{1, "", ""}}), false);
    // The count starts at 0, so the break of byte 20 is answered with 0 and reading goes on; the
    // break of the empty line is number 1 and stops the host.
    s.host.break_answerer = [](int n) { return n == 1 ? 1 : 0; };
    EXPECT_EQ(read_once(s).calls, first_start(tabs()) + text("a") + seq(kBreak, kBreak));
    // The empty line is already used up, so the second read starts at "b" and sends no further
    // break for it.
    EXPECT_EQ(read_once(s).calls, later_start(0, tabs()) + text("b ") + seq(kEnd));
}

}  // namespace
