// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Which definition each layout number finds: the area marker, the definition
// heads, and the numbers and bytes that end or skip the index scan.
#include <gtest/gtest.h>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

// The document starts with a line that also parses as a layout (no stop,
// type size 14), so a layout whose entry holds position 0 shows itself.
const std::string kStart = "a\rTS14;\r\n";
// What applying position 0 gives: "a" up to the CR is taken as the ruler, which holds no stop, and
// "TS14;" as the item line. A case that expects these calls therefore says that the layout number
// had no definition recorded for it.
const Calls kFromFileStart = seq("SOOutTypeSize 14") + tabs();

// Type size 9 tells layout 1 apart from the file start, which gives 14, and from the definitions
// built by def, which set no type size.
const std::string kL1 = definition({1, "", "TS9;"});
const Calls kL1Calls = seq("SOOutTypeSize 9") + tabs();

// Only the ruler differs between these definitions, so the tab stop that is announced shows which
// one was applied.
std::string def(int n, const std::string &ruler, const std::string &marker = ";MR") {
    return definition({n, ruler, "", marker});
}
// The ruler gives stops as hexadecimal columns of 144 twips: 0A is column 10 and 10 * 144 = 1440,
// 14 is column 20 and gives 2880, 1E is column 30 and gives 4320.
const std::string P = "+0A;", Q = "+14;", R = "+1E;";
const Calls kP = tabs({stop(1, 1440)}), kQ = tabs({stop(1, 2880)}), kR = tabs({stop(1, 4320)});

const std::string kArea = "..LYT ++\r\n+++LIFETREE\r\n";

struct IndexCase {
    const char *name;
    std::string tail;  // everything after the text
    int selected;
    Calls applied;
    // Layout 1 is applied at the start of the read, before any selection. Cases in which the area
    // marker is not found override this and type_size1, since layout 1 then falls back to the file
    // start as well.
    Calls layout1 = kL1Calls;
    long long type_size1 = 9;
};

class Index : public ::testing::TestWithParam<IndexCase> {};

TEST_P(Index, SelectedLayoutAppliesTheIndexedDefinition) {
    const IndexCase &c = GetParam();
    // select ends the line with CR LF. The echo holds only the 11 characters before that,
    // "..LAYOUT" and three digits, hence the substr below.
    const std::string sel = select(c.selected);
    const Read r = read_document(kStart + sel + "x\r\n" + c.tail);
    // The start line comes back as text without its CR, and its line feed becomes a blank. The
    // selected layout is announced only after the break that follows the echo of the selection.
    EXPECT_EQ(r.calls, first_start(c.layout1, c.type_size1) + text("aTS14; ") + kind6(sel.substr(0, 11)) + seq(kBreak) +
                           c.applied + text("x ") + seq(kEnd));
}

// Numbers fall into windows of 200. The last of a window takes what its first has recorded at that
// moment: with 601 = P, 800 gets P although its own ruler is Q, while 801 opens the next window
// and keeps its own. If layout 200 comes before layout 1, there is nothing to take yet. A marker
// other than ";MR" also takes the first one's position, but does not replace a definition already
// recorded. Numbers 997 and 999 and a byte 26 between definitions end the scan; what was recorded
// before them stays valid.
INSTANTIATE_TEST_SUITE_P(
    Rules, Index,
    ::testing::Values(
        IndexCase{"Plain", kArea + kL1 + def(2, Q), 2, kQ},
        IndexCase{"FourPlusSignsAreNoMarker", "..LYT ++\r\n++++LIFETREE\r\n" + kL1 + def(2, Q), 2, kFromFileStart,
                  kFromFileStart, 14},
        IndexCase{"MarkerIsCaseSensitive", "..LYT ++\r\n+++LifeTree\r\n" + kL1 + def(2, Q), 2, kFromFileStart,
                  kFromFileStart, 14},
        IndexCase{"MarkerAfterAFailedOne", "..LYT ++\r\n++x+++LIFETREE\r\n" + kL1 + def(2, Q), 2, kQ},
        IndexCase{"Number996DoesNotStop", kArea + kL1 + def(996, P) + def(2, Q), 2, kQ},
        IndexCase{"Number996IsRecorded", kArea + kL1 + def(996, P) + def(2, Q), 996, kP},
        IndexCase{"Number997Stops", kArea + kL1 + def(997, P) + def(2, Q), 2, kFromFileStart},
        IndexCase{"Number999Stops", kArea + kL1 + def(999, P) + def(2, Q), 2, kFromFileStart},
        IndexCase{"StopKeepsEarlierDefinitions", kArea + kL1 + def(996, P) + def(997, "") + def(996, Q), 996, kP},
        IndexCase{"Layout200GetsLayout1sPosition", kArea + kL1 + def(200, Q), 200, kL1Calls},
        IndexCase{"Layout200BeforeLayout1GetsNothing", kArea + def(200, Q) + kL1, 200, kFromFileStart},
        IndexCase{"OtherMarkerGetsLayout1sPosition", kArea + kL1 + def(5, Q, ";XX"), 5, kL1Calls},
        IndexCase{"OtherMarkerBeforeLayout1GetsNothing", kArea + def(5, Q, ";XX") + kL1, 5, kFromFileStart},
        IndexCase{"LowerCaseMarkerIsOther", kArea + kL1 + def(5, Q, ";mr"), 5, kL1Calls},
        IndexCase{"MarkerOverwritesOther", kArea + kL1 + def(5, Q, ";XX") + def(5, R), 5, kR},
        IndexCase{"OtherLeavesRecorded", kArea + kL1 + def(5, R) + def(5, Q, ";XX"), 5, kR},
        IndexCase{"AnyOrderThird", kArea + def(3, R) + kL1 + def(2, Q), 3, kR},
        IndexCase{"AnyOrderSecond", kArea + def(3, R) + kL1 + def(2, Q), 2, kQ},
        IndexCase{"DefinedTwiceLastWins", kArea + kL1 + def(2, P) + def(2, Q), 2, kQ},
        IndexCase{"Number0IsIgnored", kArea + kL1 + def(0, Q), 1, kL1Calls},
        IndexCase{"AnyByteAfterLYT", kArea + kL1 + "LYTx002;MR" + Q + "\r\r\n", 2, kQ},
        IndexCase{"BlanksBeforeTheNumber", kArea + kL1 + "LYT   2;MR" + Q + "\r\r\n", 2, kQ},
        IndexCase{"Byte26Stops", kArea + kL1 + "\x1a" + def(2, Q), 2, kFromFileStart},
        IndexCase{"Byte26AfterLDoesNotStop", kArea + kL1 + "L\x1a" + def(2, Q), 2, kQ},
        IndexCase{"Byte26AfterLYDoesNotStop", kArea + kL1 + "LY\x1a" + def(2, Q), 2, kQ},
        IndexCase{"Layout999IsNeverRecorded", kArea + kL1 + def(999, P), 999, kFromFileStart},
        IndexCase{"UndefinedLayoutOfALaterWindow", kArea + kL1 + def(301, P), 300, kFromFileStart},
        IndexCase{"LastOfALaterWindowGetsItsFirst", kArea + kL1 + def(601, P) + def(800, Q), 800, kP},
        IndexCase{"FirstOfALaterWindow", kArea + kL1 + def(800, Q) + def(801, P), 801, kP},
        IndexCase{"NoAreaAtAll", "..LYT ++\r\n" + kL1 + def(2, Q), 2, kFromFileStart, kFromFileStart, 14},
        // The end of the data ends a ruler line, an item or a skip as a CR.
        IndexCase{"DataEndsInTheRuler", kArea + kL1 + "LYT 002;MR+14;", 2, kQ},
        IndexCase{"DataEndsInANumber", kArea + kL1 + "LYT 002;MR+14;\rTS1", 2, seq("SOOutTypeSize 1") + kQ},
        IndexCase{"DataEndsInASkip", kArea + kL1 + "LYT 002;MR+14;\rQQ", 2, kQ},
        IndexCase{"DataEndsAfterLineDistance", kArea + kL1 + "LYT 002;MR+14;\rLD", 2, kQ},
        IndexCase{"DataEndsAfterJustify", kArea + kL1 + "LYT 002;MR+14;\rFJ", 2, kQ},
        IndexCase{"DataEndsAfterTheHead", kArea + kL1 + "LYT 002;MR", 2, tabs()}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
