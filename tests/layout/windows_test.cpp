// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Layouts numbered 200 and above: each window of 200 numbers is indexed when
// a layout in it is selected, and selecting back and forth applies each
// layout's own definition.
#include <gtest/gtest.h>

#include <map>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

// Builds the calls expected when a layout takes effect: its type size, then a tab table with one
// stop at 144 units per column. The columns in kArea are hexadecimal and the ones passed here
// decimal, so "+0A;" becomes column 10 and a stop at 1440.
Calls layout_calls(long long type_size, int column) {
    return seq(line("SOOutTypeSize", {type_size})) + tabs({stop(1, column * 144)});
}

// Definitions out of order; 400 and 200 come after the first layout of their
// window, whose position they receive.
const std::string kArea = area({{450, "+1E;", "TS12;"},
                                {1, "+01;", "TS9;"},
                                {250, "+14;", "TS11;"},
                                {5, "+0A;", "TS10;"},
                                {201, "+28;", "TS13;"},
                                {401, "+3C;", "TS16;"},
                                {400, "+32;", "TS15;"},
                                {200, "+46;", "TS17;"}});

// Layouts 400 and 200 do not expect their own TS15 and TS17: 400 gets the 13 and column 40 of
// layout 201, and 200 the 9 and column 1 of layout 1.
const std::map<int, Calls> kApplied = {
    {1, layout_calls(9, 1)},     {5, layout_calls(10, 10)},   {250, layout_calls(11, 20)}, {450, layout_calls(12, 30)},
    {201, layout_calls(13, 40)}, {401, layout_calls(16, 60)}, {400, layout_calls(13, 40)}, {200, layout_calls(9, 1)},
};

std::string lines_selecting(const std::vector<int> &numbers) {
    std::string out;
    for (int n : numbers) out += select(n) + "x\r\n";
    return out;
}

class Windows : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(Windows, EachSelectionAppliesItsOwnDefinition) {
    const std::vector<int> &numbers = GetParam();
    const Read r = read_document(lines_selecting(numbers) + kArea);
    // The reading starts in layout 1 whatever the sequence selects, so its size 9 opens the
    // expected calls.
    Calls expected = first_start(kApplied.at(1), 9);
    // The first 11 characters are the command without its line end, such as "..LAYOUT250". The
    // echo and the break come before the layout's own calls.
    for (int n : numbers)
        expected = expected + kind6(select(n).substr(0, 11)) + seq(kBreak) + kApplied.at(n) + text("x ");
    EXPECT_EQ(r.calls, expected + seq(kEnd));
}

INSTANTIATE_TEST_SUITE_P(Sequences, Windows,
                         ::testing::Values(std::vector<int>{5, 250, 450, 250, 5},
                                           std::vector<int>{450, 1, 450, 401, 250, 201},
                                           std::vector<int>{201, 400, 401, 200, 1, 400}));

TEST(Windows, HostStoppingAtEachSelectionResumesAtTheNextLine) {
    const std::vector<int> numbers = {5, 250, 450, 250, 5};
    Session s(lines_selecting(numbers) + kArea, false);
    s.host.break_answer = 1;
    Calls expected_start = first_start(kApplied.at(1), 9);
    long long type_size = 9;
    for (int n : numbers) {
        const Read r = read_once(s);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.calls, expected_start + kind6(select(n).substr(0, 11)) + seq(kBreak)) << "selecting " << n;
        // The read stopped at the break, so the selected layout's calls and its text open the next
        // one. The start is built with the size from before this selection, so type_size may move
        // on only afterwards.
        expected_start = later_start(type_size, kApplied.at(n)) + text("x ");
        // sizeof counts the terminating zero, which here stands for the blank after the name: from
        // "SOOutTypeSize 11" the number starts at index 14.
        type_size = std::stoll(kApplied.at(n).front().substr(sizeof "SOOutTypeSize"));
    }
    EXPECT_EQ(read_once(s).calls, expected_start + seq(kEnd));
}

// kArea defines no layout 0, so its selection yields the echo and the break but no size or tabs.
// The second 250 must then apply in full again.
TEST(Windows, NumberWithoutAnEntryAppliesNothingInALaterWindow) {
    const Read r = read_document(lines_selecting({250, 0, 250}) + kArea);
    EXPECT_EQ(r.calls, first_start(kApplied.at(1), 9) + kind6("..LAYOUT250") + seq(kBreak) + kApplied.at(250) +
                           text("x ") + kind6("..LAYOUT000") + seq(kBreak) + text("x ") + kind6("..LAYOUT250") +
                           seq(kBreak) + kApplied.at(250) + text("x ") + seq(kEnd));
}

}  // namespace
