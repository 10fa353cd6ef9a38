// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Format sequences: byte 8, a code byte, fixed parameter bytes, and anything
// up to the closing byte 8.
#include <gtest/gtest.h>

#include "reader_doc.h"
#include "recording_host.h"

using namespace twtest;
using namespace readertest;

namespace {

// The call an indent sequence gives under layout 1. Only the left argument varies: 1872 on the
// right and 864 for the first line are what the layout itself announces, so a sequence that
// altered either would fail the comparison.
Calls indents(int first_arg) { return {line("SOOutIndents", {first_arg, kRightArg, kFirstArg})}; }

class FormatSequence : public ::testing::TestWithParam<TextCase> {};

// A row's calls begin after first_call() and must run through text_end(), because the whole
// recording is compared. Bytes that a sequence swallows are thus checked by the absence of their
// calls.
TEST_P(FormatSequence, SendsWhatItsCodeGives) {
    Session s(doc(GetParam().text));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), GetParam().calls}));
}

// The call carries no stop number, so how many tabs were counted shows only in the indent call
// that follows.
const Calls kTab = {"SOOutSpecial 1 1"};

// The bytes are 8, 4, 3, 8. Two tabs give 576 + 2880 = 3456, one gives 576 + 1440 = 2016, and none
// or three give 576. A second sequence adds to 576 again, not to the 3456 sent before it. The
// literals are split before b and d because a hex escape takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Indent, FormatSequence,
    ::testing::Values(
        // The stop reached by the line's last tab byte is added to the left indent.
        TextCase{"SecondStop",
                 "a\tb\tc\x08\x04\x03\x08"
                 "d",
                 cat({chars("a"), kTab, chars("b"), kTab, chars("c"), indents(kLeftIndent + kStop2), chars("d"),
                      text_end()})},
        // The left indent is not moved by the sequence, and a line feed starts
        // counting tabs again.
        TextCase{"CountRestartsAtLineFeed",
                 "\t\t\x08\x04\x03\x08\n\t\x08\x04\x03\x08"
                 "d",
                 cat({kTab,
                      kTab,
                      indents(kLeftIndent + kStop2),
                      {"SOOutBreak 1 0"},
                      kTab,
                      indents(kLeftIndent + kStop1),
                      chars("d"),
                      text_end()})},
        TextCase{"NoTabCountsAsPositionZero",
                 "a\x08\x04\x03\x08"
                 "b",
                 cat({chars("a"), indents(kLeftIndent), chars("b"), text_end()})},
        TextCase{"MoreTabsThanStopsCountAsPositionZero",
                 "a\t\t\t\x08\x04\x03\x08"
                 "b",
                 cat({chars("a"), kTab, kTab, kTab, indents(kLeftIndent), chars("b"), text_end()})},
        TextCase{"ByteTwentyRestartsTheCount",
                 "\t\t\x14xy\x08\x04\x03\x08"
                 "b",
                 cat({kTab, kTab, {"SOOutBreak 1 0"}, indents(kLeftIndent), chars("b"), text_end()})},
        TextCase{"NotThreeSendsNothing",
                 "a\x08\x04\x02\x08"
                 "b",
                 cat({chars("ab"), text_end()})},
        // The parameter byte is taken at its place even when it is an 8.
        TextCase{"ParameterEightDoesNotClose",
                 "a\x08\x04\x08xyz\x08"
                 "b",
                 cat({chars("ab"), text_end()})}),
    [](const auto &info) { return std::string(info.param.name); });

// The bytes are 8, 5, 2, the size, 5, 8. The size goes out only when both the 2 and the second 5
// are in place; otherwise the bytes up to the closing 8 are still dropped. 0xC8 must arrive as
// 200, where a signed char would give -56. Zero passes the length 8 because a string made from the
// literal alone would end at its zero byte.
INSTANTIATE_TEST_SUITE_P(TypeSize, FormatSequence,
                         ::testing::Values(TextCase{"Twelve",
                                                    "a\x08\x05\x02\x0c\x05\x08"
                                                    "b",
                                                    cat({chars("a"), {"SOOutTypeSize 12"}, chars("b"), text_end()})},
                                           TextCase{"Zero",
                                                    std::string("a\x08\x05\x02\x00\x05\x08"
                                                                "b",
                                                                8),
                                                    cat({chars("a"), {"SOOutTypeSize 0"}, chars("b"), text_end()})},
                                           TextCase{"HighValue",
                                                    "a\x08\x05\x02\xc8\x05\x08"
                                                    "b",
                                                    cat({chars("a"), {"SOOutTypeSize 200"}, chars("b"), text_end()})},
                                           // The value is taken at its place even when it is an 8.
                                           TextCase{"ValueEight",
                                                    "a\x08\x05\x02\x08\x05\x08"
                                                    "b",
                                                    cat({chars("a"), {"SOOutTypeSize 8"}, chars("b"), text_end()})},
                                           TextCase{"CharactersBeforeTheCloseAreSkipped",
                                                    "a\x08\x05\x02\x0c\x05xyz\x08"
                                                    "b",
                                                    cat({chars("a"), {"SOOutTypeSize 12"}, chars("b"), text_end()})},
                                           TextCase{"NotFiveAfterTheValueChangesNothing",
                                                    "a\x08\x05\x02\x0c\x06\x08"
                                                    "b",
                                                    cat({chars("ab"), text_end()})},
                                           TextCase{"NotTwoAfterTheCodeChangesNothing",
                                                    "a\x08\x05\x03\x0c\x05\x08"
                                                    "b",
                                                    cat({chars("ab"), text_end()})}),
                         [](const auto &info) { return std::string(info.param.name); });

// Codes other than 4 and 5 send nothing, and what follows them loses its usual meaning up to the
// closing 8. In Letter, the 0x12 and 0x09 after the Q would otherwise switch on attribute 2 and
// send a tab. In LineFeedInside, the skipped "..X" must not start the kind-6 mode either, so b
// stays a plain character.
INSTANTIATE_TEST_SUITE_P(OtherCodes, FormatSequence,
                         ::testing::Values(
                             // The code byte is never dispatched: a 9 is no tab, a 20 no break.
                             TextCase{"Tab",
                                      "a\x08\x09\x08"
                                      "b",
                                      cat({chars("ab"), text_end()})},
                             TextCase{"Twenty",
                                      "a\x08\x14xyz\x08"
                                      "b",
                                      cat({chars("ab"), text_end()})},
                             TextCase{"Letter",
                                      "a\x08Q\x12\x09\x08"
                                      "b",
                                      cat({chars("ab"), text_end()})},
                             // The second 8 is the code byte; the third closes the sequence.
                             TextCase{"EightEight",
                                      "a\x08\x08xyz\x08"
                                      "b",
                                      cat({chars("ab"), text_end()})},
                             // The byte after the closing 8 is dispatched, even another 8.
                             TextCase{"ByteAfterCloseIsDispatched",
                                      "a\x08\x01\x08\x09"
                                      "b",
                                      cat({chars("a"), kTab, chars("b"), text_end()})},
                             TextCase{"SequenceAfterSequence",
                                      "a\x08\x01\x08\x08\x05\x02\x0c\x05\x08"
                                      "b",
                                      cat({chars("a"), {"SOOutTypeSize 12"}, chars("b"), text_end()})},
                             // The line feed inside is skipped too: no blank, no line start.
                             TextCase{"LineFeedInside",
                                      "a\x08\x01\n..X\x08"
                                      "b",
                                      cat({chars("ab"), text_end()})}),
                         [](const auto &info) { return std::string(info.param.name); });

// Counting past the list must give the plain left indent, not a value from beyond the stops. As a
// signed 16-bit number 32769 becomes -32767, which a check against an upper limit alone would let
// through.
TEST(FormatSequence, TabsFarBeyondTheStopsCountAsPositionZero) {
    // 40 tabs reach past the 64 values of the tab list; 32769 past what a
    // 16-bit count holds.
    for (int tabs : {40, 32769}) {
        SCOPED_TRACE(tabs);
        Session s(doc(std::string(tabs, '\t') + "\x08\x04\x03\x08"));
        EXPECT_EQ(s.read(), 0);
        // The parentheses in Calls(tabs, ...) make that many copies of the one string. Tabs are
        // not characters of the paragraph, so the line feed after them is expected as a paragraph
        // break.
        EXPECT_EQ(s.host.calls,
                  cat({first_call(), Calls(tabs, "SOOutSpecial 1 1"), indents(kLeftIndent), text_end(false)}));
    }
}

// This test writes its own layout instead of using doc(), because both the stop and the first-line
// indent must be at F0: 240 * 144 = 34560, and 34560 - 65536 = -30976.
TEST(FormatSequence, IndentSumsTakeNegativeStopsAndFirstIndents) {
    // Column F0 is 34560 twips, which the layout keeps as -30976.
    Session s("\t\x08\x04\x03\x08\n..LYT ++\n+++LIFETREE\nLYT 001;MR\\05;/48;#F0;+F0;\r\r");
    EXPECT_EQ(s.read(), 0);
    // The layout's first-line argument and the sequence's left argument are the same sum, 576 -
    // 30976 = -30400. Had the stop been widened back to 34560, the sequence would send 35136
    // instead.
    EXPECT_EQ(s.host.calls, cat({{"SOOutSectionStart 0", "SOOutMargins 0 12240",
                                  line("SOOutIndents", {kLeftIndent, kRightArg, kLeftIndent - 30976}), "SOOutTabsBegin",
                                  "SOOutTabStop 1 0 0 -30976", "SOOutTabsEnd", "SOOutAlign 1", "SOOutTypeSize 0",
                                  "SOOutSpacing 3 240 0 0", "SOOutAlign 1", "SOOutSpecial 1 1"},
                                 {line("SOOutIndents", {kLeftIndent - 30976, kRightArg, kLeftIndent - 30976})},
                                 text_end(false)}));
}

// The size set inside the text must outlive the read that met it, since a later read starts beyond
// the sequence and cannot find it again.
TEST(FormatSequence, TypeSizeIsSentAgainByTheNextRead) {
    Session s(
        doc("a\x08\x05\x02\x0c\x05\x08"
            "b\x14xyc"));
    // Answering 1 to the paragraph break ends the read there with 0. Byte 20 takes the x and y
    // with it, so the next read starts at c.
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), chars("a"), {"SOOutTypeSize 12"}, chars("b"), {"SOOutBreak 1 0"}}));
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({later_call(12), chars("c"), text_end()}));
    // Byte 28 is where the save block keeps type_size, so the size is checked in the saved state
    // as well as in the calls.
    EXPECT_EQ(s.save()[28], 12);
}

// Unlike the type size, the sequence's indent lasts only for the read that met it. The first read
// sends 3456 as the left indent; the next one announces layout 1 again with 576.
TEST(FormatSequence, IndentIsNotSentAgainByTheNextRead) {
    Session s(
        doc("\t\t\x08\x04\x03\x08"
            "b\x14xyc"));
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({later_call(), chars("c"), text_end()}));
}

// No byte 8 occurs in what doc() appends, so nothing there can close the sequence by accident.
TEST(FormatSequence, UnclosedRunsToTheEndOfTheData) {
    // The skip passes the end of the text and the whole layout area.
    Session s(doc("a\x08\x05\x02\x0c\x05xyz"));
    EXPECT_EQ(s.read(), -1);
    // The size is sent before the skip begins, so it survives the missing close. The line feed is
    // swallowed by the skip, hence no blank before the final break.
    EXPECT_EQ(s.host.calls, cat({first_call(), chars("a"), {"SOOutTypeSize 12"}, {"SOOutBreak 2 0"}}));
    s.host.clear();
    EXPECT_EQ(s.read(), -1);
    // Reading again after the end is allowed: it repeats the announcements, with the size 12 kept,
    // and ends at once with -1 and the same break.
    EXPECT_EQ(s.host.calls, cat({later_call(12), {"SOOutBreak 2 0"}}));
}

// The inputs stop after each fixed byte in turn, and go in without doc() so that the data really
// ends there. A read that waited for the missing byte, or took the end for a value, would fail
// here.
TEST(FormatSequence, EndOfDataAtAFixedPlaceEndsTheRead) {
    for (const std::string text : {"ab\x08", "ab\x08\x04", "ab\x08\x04\x03", "ab\x08\x05\x02", "ab\x08\x05\x02\x0c"}) {
        // PrintToString shows the control bytes as escapes, so a failure tells which input it
        // belongs to.
        SCOPED_TRACE(testing::PrintToString(text));
        Session s(text);
        EXPECT_EQ(s.read(), -1);
        // An indent sequence is complete after its 3; the skip then meets the end.
        const Calls indent = text.size() == 5 && text[3] == 4 ? Calls{"SOOutIndents 0 2880 0"} : Calls{};
        // Two inputs are five bytes long, so the byte at index 3 tells the indent sequence from
        // the type size one. Without a layout the indents are the defaults from opening: left 0,
        // right 12240 - 9360 = 2880. The input that ends after 0x0c sends no size, because the 5
        // that must follow never came.
        EXPECT_EQ(s.host.calls, cat({bare_first_call(), chars("ab"), indent, {"SOOutBreak 2 0"}}));
    }
}

}  // namespace
