// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// GetNum, the reader of layout item numbers, on its own over an in-memory file.
#include <gtest/gtest.h>

#include <string>

#include "recording_host.h"
#include "tw/vs_tw.h"

namespace {

struct NumberCase {
    std::string bytes;
    uint32_t value;
    int next;  // the byte read right after GetNum returns
};

void PrintTo(const NumberCase &c, std::ostream *os) { *os << '"' << c.bytes << '"'; }

class GetNumTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(GetNumTest, ReturnsHundredTimesTheNumberAndStopsAfterItsEnd) {
    twtest::MemBlockFile file(GetParam().bytes);
    CharFile *cf = VwBlockToChar(file.handle());
    VwProc *proc = VwAllocProc();
    EXPECT_EQ(twf::GetNum(cf, proc), GetParam().value);
    EXPECT_EQ(twf::read_byte(cf), GetParam().next);
    VwFreeProc(proc);
    VwCharToBlock(cf);
}

INSTANTIATE_TEST_SUITE_P(Table, GetNumTest,
                         ::testing::Values(NumberCase{"12;Z", 1200, ';'},      //
                                           NumberCase{"12.5 Z", 1250, 'Z'},    //
                                           NumberCase{"12.25;Z", 1225, ';'},   //
                                           NumberCase{"12.257;Z", 1225, ';'},  // third place dropped
                                           NumberCase{"-3;Z", 300, ';'},       // no sign applied
                                           NumberCase{"+3;Z", 300, ';'},       //
                                           NumberCase{".;Z", 0, ';'},          //
                                           NumberCase{";Z", 0, ';'},           //
                                           NumberCase{"1.5.7;Z", 670, ';'},    // a second point keeps the places
                                           NumberCase{".05;Z", 5, ';'},        //
                                           NumberCase{"7.;Z", 700, ';'},       //
                                           NumberCase{"12\rZ", 1200, 'Z'},     // other ends are consumed
                                           NumberCase{"1-2+3;Z", 12300, ';'},  //
                                           NumberCase{"abc", 0, 'b'},          // no digit at all
                                           NumberCase{"42", 4200, -1},         // end of the data ends it
                                           NumberCase{"", 0, -1},              //
                                           NumberCase{"42949673;", 4, ';'},    // unsigned 32-bit wrap
                                           NumberCase{"9999999999;", 3567587228u, ';'}));

TEST(GetNum, SemicolonOpeningANewBufferIsReadAgain) {
    // The closing ';' is the first byte of the second 2048-byte buffer.
    std::string bytes(2046, 'x');
    bytes += "12;Z";
    twtest::MemBlockFile file(bytes);
    CharFile *cf = VwBlockToChar(file.handle());
    VwProc *proc = VwAllocProc();
    for (int i = 0; i < 2046; ++i) ASSERT_EQ(twf::read_byte(cf), 'x');
    EXPECT_EQ(twf::GetNum(cf, proc), 1200u);
    EXPECT_EQ(VwCharTell(cf), 2048u);
    EXPECT_EQ(twf::read_byte(cf), ';');
    EXPECT_EQ(twf::read_byte(cf), 'Z');
    VwFreeProc(proc);
    VwCharToBlock(cf);
}

}  // namespace
