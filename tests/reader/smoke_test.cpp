/*
 * Reads two letters without a layout area from start to end, with every expected call spelled out
 * instead of built from the helpers the other tests share.
 */
#include <gtest/gtest.h>

#include "recording_host.h"

using namespace twtest;

TEST(ReaderSmoke, TwoLetters) {
    Session s("AB");
    EXPECT_EQ(s.read(), -1);
    const std::vector<std::string> expected = {
        "SOOutSectionStart 0", "SOOutMargins 0 12240", "SOOutTabsBegin",         "SOOutTabsEnd",
        "SOOutAlign 1",        "SOOutTypeSize 0",      "SOOutSpacing 3 240 0 0", "SOOutAlign 1",
        "SOOutChar 65",        "SOOutChar 66",         "SOOutBreak 2 0",
    };
    EXPECT_EQ(s.host.calls, expected);
    EXPECT_EQ(s.host.bad_user_words, 0);
}
