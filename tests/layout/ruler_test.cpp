// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Ruler lines: indent markers, tab stops and their kinds, hexadecimal columns.
#include <gtest/gtest.h>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

// Checks which host calls a ruler line produces. The table cases read a document that is nothing
// but a layout area with layout 1, so that layout's announcement at the start is followed directly
// by the end. The plain tests select further layouts from the text and check what carries over
// from the layout before.
struct RulerCase {
    const char *name;
    std::string ruler;
    std::string items;
    Calls announced;  // the layout's own calls
    // The size in force once the items are applied, 0 when no TS item sets one; it must agree with
    // the size in announced.
    long long type_size;
};

class Ruler : public ::testing::TestWithParam<RulerCase> {};

TEST_P(Ruler, AnnouncesIndentsThenItemsThenStops) {
    const RulerCase &c = GetParam();
    const Read r = read_document(area({{1, c.ruler, c.items}}));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.calls, first_start(c.announced, c.type_size) + seq(kEnd));
}

// Columns are 144 twips; "A" to "F" count 10 to 15.
std::string stops(int from, int count) {
    std::string out;
    char buf[8];
    for (int col = from; col < from + count; ++col) {
        std::snprintf(buf, sizeof buf, "+%02X;", col);
        out += buf;
    }
    return out;
}

// Columns are not wrapped to 16 bits here, so this holds up to column 227 (227 * 144 = 32688).
Calls stop_calls(int from, int count) {
    Calls out;
    for (int col = from; col < from + count; ++col) out.push_back(stop(1, col * 144));
    return out;
}

// Right edges count back from column 85: /48; is 72, so (85 - 72) * 144 = 1872. Stops wrap as
// signed 16-bit values: E4 is 228, and 228 * 144 - 65536 = -32704. The right edge is announced
// unsigned instead: (85 - 228) * 144 + 65536 = 44944. A lower-case a is converted like a capital,
// giving 97 - 55 = 42.
INSTANTIATE_TEST_SUITE_P(
    Markers, Ruler,
    ::testing::Values(
        RulerCase{"NoMarkers", "", "", tabs(), 0}, RulerCase{"OneStop", "+0A;", "", tabs({stop(1, 1440)}), 0},
        RulerCase{"EveryStopKind", "<0A;!14;,1E;.28;+32;", "",
                  tabs({stop(2, 1440), stop(3, 2880), stop(4, 4320, 44), stop(4, 5760, 46), stop(1, 7200)}), 0},
        RulerCase{"LeftIndentIsOneColumnLess", "\\01;", "", seq("SOOutIndents 0 2880 0") + tabs(), 0},
        RulerCase{"RightEdge", "/48;", "", seq("SOOutIndents 0 1872 0") + tabs(), 0},
        RulerCase{"FirstIndentAddsToLeft", "\\0B;#03;", "", seq("SOOutIndents 1440 2880 1872") + tabs(), 0},
        RulerCase{"AtSignIsDropped", "@20;+0A;", "", tabs({stop(1, 1440)}), 0},
        RulerCase{"OtherBytesAreSkipped", "x:0A+0A;y", "", tabs({stop(1, 1440)}), 0},
        RulerCase{"ThirdByteIsDroppedEvenAMarker", "+0A+14;", "", tabs({stop(1, 1440)}), 0},
        RulerCase{"ThirdByteCarriageReturnDoesNotEndTheRuler", "+0A\r+14;", "TS10;",
                  seq("SOOutTypeSize 10") + tabs({stop(1, 1440), stop(1, 2880)}), 10},
        RulerCase{"SemicolonEndsTheDigits", "+A;", "", tabs({stop(1, (16 * 10 - 48) * 144)}), 0},
        RulerCase{"LowerCaseDigit", "+0a;", "", tabs({stop(1, 42 * 144)}), 0},
        RulerCase{"ColumnsAbove227WrapNegative", "+E4;+FF;", "", tabs({stop(1, -32704), stop(1, -28816)}), 0},
        RulerCase{"RightEdgeWrapsNegative", "/E4;", "", seq("SOOutIndents 0 44944 0") + tabs(), 0},
        RulerCase{"IndentsBeforeItemsBeforeStops", "\\01;+0A;/41;", "TS10;",
                  seq("SOOutIndents 0 2880 0", "SOOutTypeSize 10") + tabs({stop(1, 1440)}), 10},
        RulerCase{"ThirtyStopsThenCarriageReturn", stops(1, 30), "TS10;",
                  seq("SOOutTypeSize 10") + tabs(stop_calls(1, 30)), 10},
        // The 31st marker is the byte read after the 30th stop and dropped;
        // its digits and the rest of the ruler line are read as the items.
        RulerCase{"ThirtyFirstStopAndRestBecomeTheItemLine", stops(1, 31) + "TS14;", "TS10;",
                  seq("SOOutTypeSize 14") + tabs(stop_calls(1, 30)), 14}),
    [](const auto &info) { return std::string(info.param.name); });

const Definition k1{1, "\\06;", ""};
const Calls k1Calls = seq("SOOutIndents 720 2880 720") + tabs();

// Layout 2 adds two columns to layout 1's left indent: 720 + 288 = 1008. Layout 3 has no indent
// marker and announces no indents. Layout 4 gives 720 + 144 = 864, not 1008 + 144, so the first
// indent is counted from the left indent afresh, while the right value 3600 from layout 2 still
// holds.
TEST(Ruler, LeftAndRightSurviveALayoutWithoutThemFirstIndentDoesNot) {
    const std::string doc = "..LAYOUT002\r\nw\r\n..LAYOUT003\r\nx\r\n..LAYOUT004\r\ny\r\n" +
                            area({k1, {2, "/3C;#02;", ""}, {3, "+0A;", ""}, {4, "#01;", ""}});
    const Read r = read_document(doc);
    EXPECT_EQ(r.calls, first_start(k1Calls) + kind6("..LAYOUT002") + seq(kBreak, "SOOutIndents 720 3600 1008") +
                           tabs() + text("w ") + kind6("..LAYOUT003") + seq(kBreak) + tabs({stop(1, 1440)}) +
                           text("x ") + kind6("..LAYOUT004") + seq(kBreak, "SOOutIndents 720 3600 864") + tabs() +
                           text("y ") + seq(kEnd));
}

// The stops fall from two to one to none, so one left over from the layout before would show. The
// empty ruler still announces its empty tab list.
TEST(Ruler, StopsAreReplacedByEachLayout) {
    const std::string doc =
        "..LAYOUT002\r\nx\r\n..LAYOUT003\r\ny\r\n" + area({{1, "+0A;+14;", ""}, {2, "<1E;", ""}, {3, "", ""}});
    const Read r = read_document(doc);
    EXPECT_EQ(r.calls, first_start(tabs({stop(1, 1440), stop(1, 2880)})) + kind6("..LAYOUT002") + seq(kBreak) +
                           tabs({stop(2, 4320)}) + text("x ") + kind6("..LAYOUT003") + seq(kBreak) + tabs() +
                           text("y ") + seq(kEnd));
}

}  // namespace
