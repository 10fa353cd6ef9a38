// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Attribute bytes, their re-announcement at the next read, and the paragraph
// break of byte 20 that switches them off.
#include <gtest/gtest.h>

#include "reader_doc.h"
#include "recording_host.h"

using namespace twtest;
using namespace readertest;

namespace {

struct Toggle {
    int byte;
    int code;
};

class PlainToggle : public ::testing::TestWithParam<Toggle> {};

TEST_P(PlainToggle, SwitchesOnThenOff) {
    const std::string b(1, static_cast<char>(GetParam().byte));
    const int code = GetParam().code;
    Session s(doc("a" + b + "b" + b + "c"));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls,
              cat({first_call(), chars("a"), attr(code, 1), chars("b"), attr(code, 0), chars("c"), text_end()}));
}

INSTANTIATE_TEST_SUITE_P(Bytes, PlainToggle,
                         ::testing::Values(Toggle{18, 2}, Toggle{28, 12}, Toggle{29, 8}, Toggle{31, 4}));

TEST(AttributePair, EachByteEndsTheOtherCodeBeforeTogglingItsOwn) {
    // 25 24 24 25 25 24 24 24
    Session s(
        doc("\x19\x18\x18\x19\x19\x18\x18\x18"
            "a"));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), attr(10, 1), attr(10, 0), attr(11, 1), attr(11, 0), attr(10, 1),
                                 attr(10, 0), attr(11, 1), attr(11, 0), chars("a"), text_end()}));
}

TEST(AttributeAnnouncement, NextReadSendsTheOnesStillOnInRecordOrder) {
    // Switched on in the reverse of the record order; the empty paragraph's
    // line feed gives the host a break to stop at without switching them off.
    Session s(doc("\x1d\x18\x1f\x1c\x12\nab"));
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls,
              cat({first_call(), attr(8, 1), attr(11, 1), attr(4, 1), attr(12, 1), attr(2, 1), {"SOOutBreak 1 0"}}));
    s.host.clear();
    s.host.break_answer = 0;
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({later_call(0, {2, 12, 4, 11, 8}), chars("ab"), text_end()}));
}

// All six flags on at once, which the bytes themselves cannot reach, by a
// restored save block.
std::vector<uint8_t> all_six_on(Session &s) {
    std::vector<uint8_t> block = s.save();
    for (int i = 4; i < 10; ++i) block[i] = 1;
    return block;
}

TEST(AttributeAnnouncement, AllSixFlagsFollowTheRecordOrder) {
    Session s(doc("a\x14xyb"));
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    s.restore(all_six_on(s));
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({later_call(0, {2, 12, 4, 11, 10, 8}), chars("b"), text_end()}));
}

TEST(ByteTwenty, SwitchesAttributesOffInItsOwnOrder) {
    Session s(
        doc("\x12\x18\x1d"
            "a\x14xyb"));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(),
                                 attr(2, 1),
                                 attr(11, 1),
                                 attr(8, 1),
                                 chars("a"),
                                 attr(11, 0),
                                 attr(8, 0),
                                 attr(2, 0),
                                 {"SOOutBreak 1 0"},
                                 chars("b"),
                                 text_end()}));
}

TEST(ByteTwenty, AllSixOffInTheOrder11_10_4_8_2_12) {
    Session s(doc("a\x14xyb\x14xyc"));
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    s.restore(all_six_on(s));
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    const Calls off = {"SOOutAttr 11 0", "SOOutAttr 10 0", "SOOutAttr 4 0",
                       "SOOutAttr 8 0",  "SOOutAttr 2 0",  "SOOutAttr 12 0"};
    EXPECT_EQ(s.host.calls, cat({later_call(0, {2, 12, 4, 11, 10, 8}), chars("b"), off, {"SOOutBreak 1 0"}}));
    const std::vector<uint8_t> block = s.save();
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 4, block.begin() + 10), std::vector<uint8_t>(6, 0));
}

TEST(ByteTwenty, WithNoAttributeOnSendsOnlyTheBreak) {
    Session s(doc("a\x14xyb"));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), chars("a"), {"SOOutBreak 1 0"}, chars("b"), text_end()}));
}

// The two bytes after a 20 are swallowed whatever they are; the third starts a line.

class BytesAfterTwenty : public ::testing::TestWithParam<TextCase> {};

TEST_P(BytesAfterTwenty, AreNotDispatchedAndTheThirdStartsALine) {
    Session s(doc("a\x14" + GetParam().text));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), chars("a"), {"SOOutBreak 1 0"}, GetParam().calls}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BytesAfterTwenty,
    ::testing::Values(TextCase{"TabAndAttribute",
                               "\x09\x12"
                               "b",
                               cat({chars("b"), text_end()})},
                      // A blank at a line start is dropped.
                      TextCase{"ThirdIsLeadingBlank", "\x12\x09 b", cat({chars("b"), text_end()})},
                      // Two dots at a line start make a dot command, whose line goes out with kind 6.
                      TextCase{"ThirdStartsDotCommand", "xy..Qz", cat({kind6("..Q"), kind6("z"), text_end()})},
                      // No character since the 20: a line feed there breaks again.
                      TextCase{"LineFeedBreaksAgain", "xy\ncd", cat({{"SOOutBreak 1 0"}, chars("cd"), text_end()})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ByteTwenty, HostAnsweringOneEndsTheReadAndTheNextGoesOnAtTheThirdByte) {
    Session s(
        doc("\x12"
            "ab\x14xy cd\x14xye"));
    s.host.break_answer = 1;
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), attr(2, 1), chars("ab"), attr(2, 0), {"SOOutBreak 1 0"}}));
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    // The blank after "xy" is the first byte of this read: a line start, dropped.
    EXPECT_EQ(s.host.calls, cat({later_call(), chars("cd"), {"SOOutBreak 1 0"}}));
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({later_call(), chars("e"), {"SOOutChar 32", "SOOutBreak 2 0"}}));
}

TEST(ByteTwenty, OnlyAnAnswerOfExactlyOneEndsTheRead) {
    for (int32_t answer : {0, 2, -1, 0x10001, 0x100}) {
        SCOPED_TRACE(answer);
        Session s(doc("a\x14xyb"));
        s.host.break_answer = answer;
        EXPECT_EQ(s.read(), 0);
        EXPECT_EQ(s.host.calls, cat({first_call(), chars("a"), {"SOOutBreak 1 0"}, chars("b"), text_end()}));
    }
}

TEST(ByteTwenty, AtTheEndOfTheDataStillBreaks) {
    for (const std::string tail : {"", "x", "xy"}) {
        SCOPED_TRACE(tail);
        Session s("a\x14" + tail);
        EXPECT_EQ(s.read(), -1);
        EXPECT_EQ(s.host.calls, cat({bare_first_call(), chars("a"), {"SOOutBreak 1 0", "SOOutBreak 2 0"}}));
    }
}

TEST(ByteTwenty, StoppedAtTheEndOfTheDataTheNextReadEnds) {
    Session s("a\x14x");
    s.host.break_answer = 1;
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({bare_first_call(), chars("a"), {"SOOutBreak 1 0"}}));
    s.host.clear();
    EXPECT_EQ(s.read(), -1);
    EXPECT_EQ(s.host.calls, cat({bare_later_call(), {"SOOutBreak 2 0"}}));
}

TEST(ByteTwenty, ClearsDotSeen) {
    Session s(doc("..HEAD1x\x14xyb"));
    s.host.break_answer = 0;
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(s.save()[10], 0);
    Session before(doc("..HEAD1x\nb"));
    ASSERT_EQ(before.read(), 0);
    EXPECT_EQ(before.save()[10], 1);
}

}  // namespace
