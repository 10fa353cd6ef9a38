// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Item lines: justification, line height, spacing and type size, and how
// items are skipped.
#include <gtest/gtest.h>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

struct ItemCase {
    const char *name;
    std::string items;
    Calls announced;  // before the (empty) stop list
    // Empty when the items were ignored. Since many cases end at the default spacing of 240, the
    // missing SOOutSpacing line is what tells an ignored item from one that set the default.
    long long type_size;
    // LD counts in 1440ths and BL in 2880ths: LD8 gives 1440 / 8 = 180 and BL10 gives 2880 / 10 =
    // 288. RPn makes the spacing (1 + n) * 120, so LD8 with RP1 is 180 * 240 / 120 = 360. RP19.99
    // gives 2518.8, cut to 2518, and 240 * 2518 / 120 = 5036.
    long long spacing;  // line height times spacing / 120 after the layout
};

class Items : public ::testing::TestWithParam<ItemCase> {};

TEST_P(Items, ApplyAsTheTableSays) {
    const ItemCase &c = GetParam();
    // The document has no text before the area, so the read consists of the start announcements
    // and the end break. Type size and spacing show up twice when an item sets them: once from the
    // layout and once from the fixed part of first_start.
    const Read r = read_document(area({{1, "", c.items}}));
    EXPECT_EQ(r.calls, first_start(c.announced + tabs(), c.type_size, c.spacing) + seq(kEnd));
}

// The value is the same as the default, but the layout sends this line only when a height or
// spacing item was accepted.
const char *kSp240 = "SOOutSpacing 3 240 0 0";

// SOOutAlign goes out while the items are being read; type size and then spacing follow once they
// are done, whatever their order in the line. After FDt the number of LD is skipped, after FDf or
// another letter that of BL, and only for items further on. An item that is not understood is
// skipped through the next semicolon, so a stray blank in "TS12; LD8;" costs the whole LD8. The
// letter after FJ is followed by the same skip, but when that letter is itself the semicolon,
// nothing more is skipped. F with an unknown second letter skips nothing, so "FXTS12;" still sets
// size 12.
INSTANTIATE_TEST_SUITE_P(
    Table, Items,
    ::testing::Values(
        ItemCase{"Empty", "", {}, 0, 240}, ItemCase{"TypeSize", "TS12;", seq("SOOutTypeSize 12"), 12, 240},
        ItemCase{"TypeSizeTruncates", "TS10.5;", seq("SOOutTypeSize 10"), 10, 240},
        ItemCase{"LineDistanceSix", "LD6;", seq(kSp240), 0, 240},
        ItemCase{"LineDistanceEight", "LD8;", seq("SOOutSpacing 3 180 0 0"), 0, 180},
        ItemCase{"BaselineTwelve", "BL12;", seq(kSp240), 0, 240},
        ItemCase{"BaselineTen", "BL10;", seq("SOOutSpacing 3 288 0 0"), 0, 288},
        ItemCase{"RelativeOneIsDouble", "RP1;", seq("SOOutSpacing 3 480 0 0"), 0, 480},
        ItemCase{"RelativeZeroIsSingle", "RP0;", seq(kSp240), 0, 240},
        ItemCase{"RelativeTwentyIsIgnored", "RP20;", {}, 0, 240},
        ItemCase{"RelativeJustBelowTwenty", "RP19.99;", seq("SOOutSpacing 3 5036 0 0"), 0, 5036},
        ItemCase{"HeightAndSpacingMultiply", "LD8;RP1;", seq("SOOutSpacing 3 360 0 0"), 0, 360},
        ItemCase{"TypeSizeBeforeSpacing", "RP1;TS12;", seq("SOOutTypeSize 12", "SOOutSpacing 3 480 0 0"), 12, 480},
        ItemCase{"LineDistanceZeroIsIgnored", "LD0;", {}, 0, 240},
        ItemCase{"BaselineWithoutNumberIsIgnored", "BL;", {}, 0, 240},
        ItemCase{"ZeroLeavesAnEarlierHeight", "LD8;LD0;", seq("SOOutSpacing 3 180 0 0"), 0, 180},
        ItemCase{"ZeroWithSpacingStillAnnounces", "RP1;BL0;", seq("SOOutSpacing 3 480 0 0"), 0, 480},
        ItemCase{"FixedTrueSkipsLineDistance", "FDt;LD6;", {}, 0, 240},
        ItemCase{"FixedTrueSkipsOnlyTheNumber", "FDt;LD6;TS10;", seq("SOOutTypeSize 10"), 10, 240},
        ItemCase{"FixedTrueAppliesBaseline", "FDt;BL10;", seq("SOOutSpacing 3 288 0 0"), 0, 288},
        ItemCase{"FixedFalseSkipsBaseline", "FDf;BL12;", {}, 0, 240},
        ItemCase{"FixedOtherSkipsBaseline", "FDx;BL12;", {}, 0, 240},
        ItemCase{"FixedFalseAppliesLineDistance", "FDf;LD8;", seq("SOOutSpacing 3 180 0 0"), 0, 180},
        ItemCase{"FixedAffectsOnlyLaterItems", "LD8;FDt;LD6;", seq("SOOutSpacing 3 180 0 0"), 0, 180},
        ItemCase{"FixedWithSemicolonReadsNoFurther", "FD;BL12;LD8;", seq("SOOutSpacing 3 180 0 0"), 0, 180},
        ItemCase{"JustifyTrue", "FJt;", seq("SOOutAlign 4"), 0, 240},
        ItemCase{"JustifyAlignComesDuringTheItems", "TS12;FJt;", seq("SOOutAlign 4", "SOOutTypeSize 12"), 12, 240},
        ItemCase{"JustifyFalseWhenOff", "FJf;", {}, 0, 240}, ItemCase{"JustifyOther", "FJx;", {}, 0, 240},
        ItemCase{"JustifySkipSwallowsTheNextItem", "FJtTS12;LD8;", seq("SOOutAlign 4", "SOOutSpacing 3 180 0 0"), 0,
                 180},
        ItemCase{"JustifyWithSemicolonReadsNoFurther", "FJ;TS12;", seq("SOOutTypeSize 12"), 12, 240},
        ItemCase{"BlankSwallowsTheNextItem", "TS12; LD8;", seq("SOOutTypeSize 12"), 12, 240},
        ItemCase{"UnknownLetterSwallowsTheNextItem", "QXTS12;LD8;", seq("SOOutSpacing 3 180 0 0"), 0, 180},
        ItemCase{"FWithOtherLetterStartsAnItemAtOnce", "FXTS12;", seq("SOOutTypeSize 12"), 12, 240},
        ItemCase{"LetterPairsNeedBothLetters", "TX12;TS9;", seq("SOOutTypeSize 9"), 9, 240},
        ItemCase{"SignsAreIgnored", "TS-9;LD+8;", seq("SOOutTypeSize 9", "SOOutSpacing 3 180 0 0"), 9, 180}),
    [](const auto &info) { return std::string(info.param.name); });

// Justification carries from layout to layout: layout 1 turns it on, and the
// layout selected next shows what it does with it.
struct JustifyCase {
    const char *name;
    std::string items;  // of layout 2
    // What layout 2 sends before its stop list, with justification already on from layout 1.
    Calls announced;
};

class JustifyCarried : public ::testing::TestWithParam<JustifyCase> {};

TEST_P(JustifyCarried, ByTheNextLayout) {
    const JustifyCase &c = GetParam();
    // Layout 1 is applied at the start of the read although the first line selects layout 2. The
    // host answers 0 to the break after the selection, so both layouts are applied in one read.
    const Read r = read_document("..LAYOUT002\r\nx\r\n" + area({{1, "", "FJt;"}, {2, "", c.items}}));
    EXPECT_EQ(r.calls, first_start(seq("SOOutAlign 4") + tabs()) + kind6("..LAYOUT002") + seq(kBreak) + c.announced +
                           tabs() + text("x ") + seq(kEnd));
}

// A layout without FJ sends its align 1 after the type size, when the items are done, and does so
// even if the alignment is already 1. FJf compares with the alignment last sent and stays silent
// when it is 1.
INSTANTIATE_TEST_SUITE_P(Layouts, JustifyCarried,
                         ::testing::Values(
                             // No justification item: it is switched off with align 1, although
                             // the first read's start already sent align 1.
                             JustifyCase{"NoItemSendsAlignOne", "TS10;", seq("SOOutTypeSize 10", "SOOutAlign 1")},
                             JustifyCase{"OtherByteKeepsItOn", "FJx;", {}},
                             JustifyCase{"TrueWhileOnSendsNothing", "FJt;", {}},
                             JustifyCase{"FalseWithAlignAlreadyOne", "FJf;", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Here align 4 is still the last alignment sent when the next layout comes, so FJf in layout 3
// does send align 1, unlike in the FalseWithAlignAlreadyOne case. Layout 4 reaches the same result
// by having no justification item.
TEST(JustifyCarried, OffAgainAfterTheTextWasJustified) {
    const std::string doc = "..LAYOUT002\r\nx\r\n..LAYOUT003\r\ny\r\n..LAYOUT002\r\nz\r\n..LAYOUT004\r\nw\r\n" +
                            area({{1, "", ""}, {2, "", "FJt;"}, {3, "", "FJf;"}, {4, "", ""}});
    const Read r = read_document(doc);
    EXPECT_EQ(r.calls, first_start(tabs()) + kind6("..LAYOUT002") + seq(kBreak, "SOOutAlign 4") + tabs() + text("x ") +
                           kind6("..LAYOUT003") + seq(kBreak, "SOOutAlign 1") + tabs() + text("y ") +
                           kind6("..LAYOUT002") + seq(kBreak, "SOOutAlign 4") + tabs() + text("z ") +
                           kind6("..LAYOUT004") + seq(kBreak, "SOOutAlign 1") + tabs() + text("w ") + seq(kEnd));
}

TEST(JustifyCarried, LaterReadAnnouncesTheJustifiedAlignment) {
    Session s("..LAYOUT002\r\nx\r\n" + area({{1, "", ""}, {2, "", "FJt;"}}), false);
    // Makes the first read return at the break after the selection, so that layout 2 is first
    // applied by the second read.
    s.host.break_answer = 1;
    read_once(s);
    // Align 4 is expected twice: from FJt while the layout is applied, and from the closing
    // alignment of the call start.
    EXPECT_EQ(read_once(s).calls, later_start(0, seq("SOOutAlign 4") + tabs(), 4) + text("x ") + seq(kEnd));
    // Applied again at the next read, the layout finds justification on.
    Session t("..LAYOUT002\r\nx\x14\r\ny\r\n" + area({{1, "", ""}, {2, "", "FJt;"}}), false);
    // Three reads are needed: the first stops after the selection, the second applies layout 2 and
    // stops at the break of byte 20 after "x", and the third applies layout 2 again.
    t.host.break_answer = 1;
    read_once(t);
    read_once(t);
    // Only the closing align 4 is left, as FJt sends nothing while justification is on.
    EXPECT_EQ(read_once(t).calls, later_start(0, tabs(), 4) + text("y ") + seq(kEnd));
}

}  // namespace
