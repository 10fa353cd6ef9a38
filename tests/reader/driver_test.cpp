// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The read driver as a host sees it: ordinary bytes, the end of the data and
// reads after it.
#include <gtest/gtest.h>

#include "reader_doc.h"
#include "recording_host.h"

using namespace twtest;
using namespace readertest;

namespace {

TEST(ReadDriver, TwoLettersThenEndOfData) {
    Session s("AB");
    EXPECT_EQ(s.read(), -1);
    EXPECT_EQ(s.host.calls, cat({bare_first_call(), chars("AB"), {"SOOutBreak 2 0"}}));
    EXPECT_EQ(s.host.bad_user_words, 0);
}

TEST(ReadDriver, EmptyFileSendsOnlyTheAnnouncementsAndTheEnd) {
    Session s("");
    EXPECT_EQ(s.read(), -1);
    EXPECT_EQ(s.host.calls, cat({bare_first_call(), {"SOOutBreak 2 0"}}));
}

TEST(ReadDriver, ReadsAfterTheEndReannounceAndEndAgain) {
    Session s("AB");
    ASSERT_EQ(s.read(), -1);
    for (int i = 0; i < 2; ++i) {
        s.host.clear();
        EXPECT_EQ(s.read(), -1);
        EXPECT_EQ(s.host.calls, cat({bare_later_call(), {"SOOutBreak 2 0"}}));
    }
}

TEST(ReadDriver, TextEndsAtTheLayoutArea) {
    Session s(doc("AB"));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), chars("AB"), text_end()}));
}

TEST(ReadDriver, ReadAfterTheLayoutAreaStartGoesOnAsText) {
    Session s(doc("AB"));
    ASSERT_EQ(s.read(), 0);
    s.host.clear();
    EXPECT_EQ(s.read(), -1);
    // The call resumes after "..LYT ++": the line feed there breaks the empty
    // paragraph and the layout area arrives as ordinary text.
    EXPECT_EQ(s.host.calls,
              cat({later_call(), {"SOOutBreak 1 0"}, chars("+++LIFETREE LYT 001;MR" + kRuler), {"SOOutBreak 2 0"}}));
}

TEST(ReadDriver, BlankAndHighBytesPassThroughWithTheirOwnValues) {
    std::string text = "a b";
    for (int c = 127; c <= 255; ++c) text += static_cast<char>(c);
    Session s(doc(text));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), chars(text), text_end()}));
}

// Control bytes without a branch of their own are dropped and do not count as
// characters of the paragraph: a line feed after one still breaks.
class DroppedByte : public ::testing::TestWithParam<int> {};

TEST_P(DroppedByte, SendsNothingAndCountsNoCharacter) {
    const std::string b(1, static_cast<char>(GetParam()));
    Session s(doc(b + "\nx" + b + "y"));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), {"SOOutBreak 1 0"}, chars("xy"), text_end()}));
}

INSTANTIATE_TEST_SUITE_P(ControlBytes, DroppedByte,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 16, 17, 19, 21, 23, 26, 27, 30));

TEST(ReadDriver, HostAnsweringZeroGetsTheWholeTextInOneCall) {
    Session s(doc("ab\x14xycd\x14xyef"));
    s.host.break_answer = 0;
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(
        s.host.calls,
        cat({first_call(), chars("ab"), {"SOOutBreak 1 0"}, chars("cd"), {"SOOutBreak 1 0"}, chars("ef"), text_end()}));
}

}  // namespace
