// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Layout selection lines, the end of the text, and dot lines that only look
// like either.
#include <gtest/gtest.h>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

// Reads small documents and compares the host calls around lines that begin with two dots. A
// selection line is echoed as kind 6, sends a break and then applies the layout named by the three
// bytes after its keyword. The end-of-text marker sends a kind-2 break and returns 0, and near
// misses are treated as dot commands. The definitions here differ in their calls, so the expected
// lists show which layout was applied.
const Definition k1{1, "\\01;/41;", "TS10;"};
const Definition k3{3, "\\0B;+14;/3C;", "LD8;TS11;RP1;"};
const Definition k12{12, "<0A;", "FJt;BL10;"};
const Calls k1Calls = seq("SOOutIndents 0 2880 0", "SOOutTypeSize 10") + tabs();
// Spacing follows the type size although LD8 stands before TS11, and the stop comes last although
// +14; stands before /3C; in the ruler.
const Calls k3Calls =
    seq("SOOutIndents 1440 3600 1440", "SOOutTypeSize 11", "SOOutSpacing 3 360 0 0") + tabs({stop(1, 2880)});
const Calls k12Calls = seq("SOOutAlign 4", "SOOutSpacing 3 288 0 0") + tabs({stop(2, 1440)});

TEST(SelectionLine, BreaksThenAppliesTheLayoutAndReadsTheNextLine) {
    const Read r = read_document("..LAYOUT003\r\ncd\r\n" + area({k1, k3}));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.calls,
              first_start(k1Calls, 10) + kind6("..LAYOUT003") + seq(kBreak) + k3Calls + text("cd ") + seq(kEnd));
}

// Answering 1 at the break ends the read before the layout is applied, so the selection must last
// until the next call. That call opens with type size 10, still layout 1's, and then announces
// layout 3.
TEST(SelectionLine, HostStoppingAtItsBreakGetsTheLayoutAtTheNextRead) {
    Session s("..LAYOUT003\r\ncd\r\n" + area({k1, k3}), false);
    s.host.break_answer = 1;
    const Read first = read_once(s);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.calls, first_start(k1Calls, 10) + kind6("..LAYOUT003") + seq(kBreak));
    const Read next = read_once(s);
    EXPECT_EQ(next.result, 0);
    EXPECT_EQ(next.calls, later_start(10, k3Calls) + text("cd ") + seq(kEnd));
}

// The blank belongs to this keyword and makes it eight bytes long, like ..LAYOUT.
TEST(SelectionLine, SecondKeywordSelectsTheSameWay) {
    const Read r = read_document("..TWFMT 012\r\nx\r\n" + area({k1, k12}));
    EXPECT_EQ(r.calls,
              first_start(k1Calls, 10) + kind6("..TWFMT 012") + seq(kBreak) + k12Calls + text("x ") + seq(kEnd));
}

TEST(SelectionLine, SelectionAfterTextEndsTheLineWithABlankFirst) {
    const Read r = read_document("ab\r\n..LAYOUT003\r\ncd\r\n" + area({k1, k3}));
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + text("ab ") + kind6("..LAYOUT003") + seq(kBreak) + k3Calls +
                           text("cd ") + seq(kEnd));
}

// The three bytes taken as digits are 3, CR and LF. The number is still 3, but the line end is
// used up, so the skip to the end of the selection line runs through the next line.
TEST(SelectionLine, LineEndBytesCountAsDigitsAndTheNextLineIsSwallowed) {
    const Read r = read_document("..LAYOUT3\r\nswallowed\r\nkept\r\n" + area({k1, k3}));
    EXPECT_EQ(r.calls,
              first_start(k1Calls, 10) + kind6("..LAYOUT3\r\n") + seq(kBreak) + k3Calls + text("kept ") + seq(kEnd));
}

// Layout 12 is defined, so its calls would show if the second line selected it.
TEST(SelectionLine, SecondSelectionInARowIsADotCommand) {
    const Read r = read_document("..LAYOUT003\r\n..LAYOUT012\r\nx\r\n" + area({k1, k3, k12}));
    // The second line's letters go out as kind 6 until its CR; its line feed
    // joins it to the next line with a blank.
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + kind6("..LAYOUT003") + seq(kBreak) + k3Calls + kind6("..LAYOUT012") +
                           text(" x ") + seq(kEnd));
}

struct DigitsCase {
    // Exactly three bytes; with fewer, the line end would be taken in as digits.
    const char *digits;
    Calls applied;
};

class SelectionDigits : public ::testing::TestWithParam<DigitsCase> {};

// A leading blank or sign is accepted and the number ends at the first byte that is no digit, so
// 3x1 selects layout 3.
TEST_P(SelectionDigits, NumberIsReadLikeADecimalConversion) {
    const DigitsCase &c = GetParam();
    const std::string sel = std::string("..LAYOUT") + c.digits;
    const Read r = read_document(sel + "\r\nx\r\n" + area({k1, k3, k12}));
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + kind6(sel) + seq(kBreak) + c.applied + text("x ") + seq(kEnd));
}

// A number with no layout entry (0, no digits, negative) applies nothing.
INSTANTIATE_TEST_SUITE_P(Numbers, SelectionDigits,
                         ::testing::Values(DigitsCase{"003", k3Calls}, DigitsCase{" 12", k12Calls},
                                           DigitsCase{"+12", k12Calls}, DigitsCase{"3x1", k3Calls},
                                           DigitsCase{"001", k1Calls}, DigitsCase{"000", {}}, DigitsCase{"abc", {}},
                                           DigitsCase{"-05", {}}));

// The type size stays 10 from layout 1, but the call start does not announce layout 1 again.
TEST(SelectionLine, NumberWithoutLayoutAppliesNothingAtTheNextReadEither) {
    Session s("..LAYOUT000\r\nx\r\n" + area({k1, k3}), false);
    s.host.break_answer = 1;
    read_once(s);
    EXPECT_EQ(read_once(s).calls, later_start(10, {}) + text("x ") + seq(kEnd));
}

// Hex 82 is -126 as a signed byte and goes out as 65536 - 126 = 65410. The literal is split
// because the 1 would otherwise be read as part of the hex escape before it.
TEST(SelectionLine, DigitBytesAreEchoedAsSignedBytes) {
    const Read r = read_document(std::string("..LAYOUT\x82\x8a"
                                             "1\r\nx\r\n") +
                                 area({k1}));
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + kind6("..LAYOUT") +
                           seq("SOOutCharKind 65410 6", "SOOutCharKind 65418 6", "SOOutCharKind 49 6", kBreak) +
                           text("x ") + seq(kEnd));
}

// The length sizeof raw - 1 drops the closing zero and keeps the one inside. The literal is split
// because a zero escape followed by 12 would be one octal escape. The 12 is neither echoed nor
// used as the number, though layout 12 is defined.
TEST(SelectionLine, ZeroByteEndsTheDigitEcho) {
    const char raw[] =
        "..LAYOUT\0"
        "12\r\nx\r\n";
    const Read r = read_document(std::string(raw, sizeof raw - 1) + area({k1, k12}));
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + kind6("..LAYOUT") + seq(kBreak) + text("x ") + seq(kEnd));
}

// Two of the three digit bytes lie past the end of the data; each is echoed as -1, which is 65535
// in 16 bits. The selection's break still goes out before the end.
TEST(SelectionLine, DataEndingInTheDigits) {
    const Read r = read_document("ab\r\n..LAYOUT0");
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.calls, first_start(tabs()) + text("ab ") + kind6("..LAYOUT0") +
                           seq("SOOutCharKind 65535 6", "SOOutCharKind 65535 6", kBreak, kEnd));
}

// Selecting the layout already in force announces it again in full.
TEST(SelectionLine, BlanksAfterASelectionLineAreOrdinaryCharacters) {
    const Read r = read_document("..LAYOUT001\r\n   b\r\n" + area({k1}));
    EXPECT_EQ(r.calls,
              first_start(k1Calls, 10) + kind6("..LAYOUT001") + seq(kBreak) + k1Calls + text("   b ") + seq(kEnd));
}

// The eighth byte compared is the CR, so the keyword does not match.
TEST(SelectionLine, SevenKeywordBytesAreADotCommand) {
    const Read r = read_document("..LAYOU\r\nzz\r\n" + area({k1}));
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + kind6("..LAYOU") + text(" zz ") + seq(kEnd));
}

TEST(SelectionLine, KeywordIsCaseSensitive) {
    const Read r = read_document("..layout003\r\nx\r\n" + area({k1, k3}));
    EXPECT_EQ(r.calls, first_start(k1Calls, 10) + kind6("..layout003") + text(" x ") + seq(kEnd));
}

// The end of the text: result 0 after a kind-2 break, and a further read
// goes on after the eight bytes compared, as text. No layout area follows, so
// layout 1 is parsed from the start of the file, which holds no marker.
struct EndCase {
    const char *name;
    std::string doc;
    Calls first_text;
    // What remains after the eight bytes: the marker with its blank takes six, and two more go
    // with it. In ..LYT 007yz the bytes 00 are passed over and 7yz is left.
    Calls further_text;
};

class EndOfText : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfText, KindTwoBreakThenFurtherReadGoesOnAsText) {
    const EndCase &c = GetParam();
    Session s(c.doc, false);
    const Read first = read_once(s);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.calls, first_start(tabs()) + c.first_text + seq(kEnd));
    const Read further = read_once(s);
    EXPECT_EQ(further.result, -1);
    EXPECT_EQ(further.calls, later_start(0, tabs()) + c.further_text + seq(kEnd));
}

INSTANTIATE_TEST_SUITE_P(Lines, EndOfText,
                         ::testing::Values(EndCase{"PlusPlus", "ab\r\n..LYT +++zz", text("ab "), text("+zz")},
                                           EndCase{"BlankOnly", "ab\r\n..LYT 007yz", text("ab "), text("7yz")},
                                           EndCase{
                                               "AfterByteTwenty", "ab\x14\r\n..LYT 12", text("ab") + seq(kBreak), {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The host stops at the break of byte 14, so the marker is the first thing the second read meets.
// That read still announces its call start, and the third goes on at q.
TEST(EndOfText, AtTheStartOfALaterRead) {
    Session s("ab\x14\r\n..LYT ++q", false);
    s.host.break_answer = 1;
    EXPECT_EQ(read_once(s).calls, first_start(tabs()) + text("ab") + seq(kBreak));
    const Read at_end = read_once(s);
    EXPECT_EQ(at_end.result, 0);
    EXPECT_EQ(at_end.calls, later_start(0, tabs()) + seq(kEnd));
    const Read further = read_once(s);
    EXPECT_EQ(further.result, -1);
    EXPECT_EQ(further.calls, later_start(0, tabs()) + text("q") + seq(kEnd));
}

// An x in place of the blank makes this a dot command, so reading runs on to the end of the data
// and returns -1.
TEST(EndOfText, ShortOfTheBlankIsADotCommand) {
    const Read r = read_document("x\r\n..LYTx\r\nab");
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.calls, first_start(tabs()) + text("x ") + kind6("..LYTx") + text(" ab") + seq(kEnd));
}

}  // namespace
