// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Tabs and special characters, the silent bytes, and the kind-6 character
// mode that a dot command starts and byte 13 ends.
#include <gtest/gtest.h>

#include "reader_doc.h"
#include "recording_host.h"

using namespace twtest;
using namespace readertest;
using namespace std::string_literals;

namespace {

TEST(SpecialCharacters, ZeroTabAndTwentyTwoSendTheirCodesSevenAndThirteenNothing) {
    Session s(
        doc("a\x00"
            "b\x09\x09"
            "c\x16"
            "d\x07"
            "e\x0d"
            "f"s));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(),
                                 chars("a"),
                                 {"SOOutSpecial 6 1"},
                                 chars("b"),
                                 {"SOOutSpecial 1 1", "SOOutSpecial 1 1"},
                                 chars("c"),
                                 {"SOOutSpecial 3 2"},
                                 chars("def"),
                                 text_end()}));
}

TEST(SpecialCharacters, DoNotCountAsCharactersOfTheParagraph) {
    // A line feed after them alone is still a paragraph break.
    Session s(doc("\x00\x09\x16\x07\x0d\nx"s));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(),
                                 {"SOOutSpecial 6 1", "SOOutSpecial 1 1", "SOOutSpecial 3 2"},
                                 {"SOOutBreak 1 0"},
                                 chars("x"),
                                 text_end()}));
}

class CharacterMode : public ::testing::TestWithParam<TextCase> {};

TEST_P(CharacterMode, FollowsDotCommandsAndBytesThirteenAndTwenty) {
    Session s(doc(GetParam().text));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), GetParam().calls}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterMode,
    ::testing::Values(
        // "..X" answers 1: the rest of the line goes out with kind 6 until a 13.
        TextCase{"ThirteenEndsKindSix", "..Xab\rcd", cat({kind6("..X"), kind6("ab"), chars("cd"), text_end()})},
        // Control bytes keep their meaning in kind-6 mode; only ordinary bytes change.
        TextCase{"ControlBytesUnchanged",
                 "..Xa\x09\x12"
                 "b",
                 cat({kind6("..X"), kind6("a"), {"SOOutSpecial 1 1"}, attr(2, 1), kind6("b"), text_end()})},
        // A line feed does not end it; the blank for the line end is a plain character.
        TextCase{"LineFeedKeepsKindSix", "..Xa\nb\rc",
                 cat({kind6("..X"), kind6("a"), {"SOOutChar 32"}, kind6("b"), chars("c"), text_end()})},
        TextCase{"TwentyEndsKindSix", "..Xa\x14xyb",
                 cat({kind6("..X"), kind6("a"), {"SOOutBreak 1 0"}, chars("b"), text_end()})},
        // A dot command that answers 0 leaves plain characters.
        TextCase{"HeadLeavesPlainCharacters", "..HEAD7Xab", cat({kind6("..HEAD7X"), chars("ab"), text_end()})},
        TextCase{"HighBytesKeepTheirValues", "..X\x7f\x80\xe9\xff", cat({kind6("..X\x7f\x80\xe9\xff"), text_end()})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CharacterMode, EveryReadStartsWithPlainCharacters) {
    // The dot command's empty line ends in a paragraph break; stopping there
    // ends the kind-6 run, going on keeps it.
    const std::string text = "..X\nb";
    Session stopped(doc(text));
    stopped.host.break_answer = 1;
    ASSERT_EQ(stopped.read(), 0);
    EXPECT_EQ(stopped.host.calls, cat({first_call(), kind6("..X"), {"SOOutBreak 1 0"}}));
    stopped.host.clear();
    EXPECT_EQ(stopped.read(), 0);
    EXPECT_EQ(stopped.host.calls, cat({later_call(), chars("b"), text_end()}));

    Session going_on(doc(text));
    EXPECT_EQ(going_on.read(), 0);
    EXPECT_EQ(going_on.host.calls, cat({first_call(), kind6("..X"), {"SOOutBreak 1 0"}, kind6("b"), text_end()}));
}

}  // namespace
