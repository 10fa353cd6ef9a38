// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The line layout (twfilter/layout.hpp) on paragraphs made here: what each
// rule of the fill makes of a small paragraph, in a table; and over many
// generated paragraphs, that the lines keep every character once and in
// order, that measuring agrees with laying out, and that a layout begun at
// any line gives the lines of the whole layout from there on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <twfilter/layout.hpp>

namespace twdoc {
namespace {

// Builds small paragraphs with a chained builder, runs them through LineLayout and compares copies
// of what comes out. A layout is given a paragraph with start and then either read with next,
// which hands out lines in parts, or measured with peek and skip. rest_of joins the parts into
// KeptLine values and checks each span as it goes, so tests that call lay_out or text_of get those
// checks as well. The table compares lines as plain text, while the generated paragraphs are
// checked against characters and room worked out from the paragraph itself. Positions are written
// in columns and multiplied by kCol into the twips the layout takes.
constexpr int32_t kCol = TWFILTER_COLUMN_TWIPS;
constexpr AttrSet kBold = attr_bit(SO_ATTR_BOLD);
constexpr AttrSet kUnder = attr_bit(SO_ATTR_UNDERLINE);

// A paragraph written piece by piece.
struct Para {
    Paragraph p;
    Para &text(std::string_view s, AttrSet a = 0) {
        p.content.add_text(s, a, 0);
        return *this;
    }
    Para &command(std::string_view s) {
        p.content.add_command(s, 0, 0);
        return *this;
    }
    // Adds the run one character at a time instead of passing a count. The count a piece ends up
    // with is read back in shown_of.
    Para &run(Piece::Kind kind, int n, AttrSet a = 0) {
        for (int k = 0; k < n; ++k) p.content.add_run(kind, a, 0);
        return *this;
    }
    Para &tab(int n = 1) { return run(Piece::tab, n); }
    Para &align(SoAlign a) {
        p.format.align = a;
        return *this;
    }
    // Indents in columns: the first line's start, the other lines', the right one.
    Para &indents(int first, int rest, int right = 0) {
        // The first line's start is part of the format, but the other lines' indent is a field of
        // the paragraph itself. Values may be negative: generate passes indents down to -2
        // columns.
        p.format.first = first * kCol;
        p.rest_left = rest * kCol;
        p.format.right = right * kCol;
        return *this;
    }
    // Stops are appended in call order, so callers give them from left to right. The character
    // matters for SO_TAB_CHAR; the other kinds leave it at SO_TAB_ALIGN_NONE.
    Para &stop(SoTabKind kind, int column, SoTabAlignChar c = SO_TAB_ALIGN_NONE) {
        p.format.tabs.push_back(TabStop{kind, c, column * kCol});
        return *this;
    }
    Para &empty() {
        p.kind = Paragraph::empty;
        return *this;
    }
};

LayoutOptions width(int columns) {
    LayoutOptions o;
    o.margin_right = columns * kCol;
    return o;
}

// A span with its text kept.
struct Kept {
    // The order of the fields matters: expected spans are written as plain lists of kind,
    // attributes, column, width, tabs and text. The text is an owned string because the same Line
    // is handed to next again for the following part.
    Span::Kind kind;
    AttrSet attrs;
    uint64_t column, width, tabs;
    std::string utf8;
    bool operator==(const Kept &) const = default;
};
struct KeptLine {
    uint64_t number, width;
    std::vector<Kept> spans;
    bool operator==(const KeptLine &) const = default;
};

size_t code_points(std::string_view s) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is C3 A9: C3 counts
    // and A9 does not, which gives one column for two bytes.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The lines from where the layout stands, parts joined, each checked
// against what a line promises.
std::vector<KeptLine> rest_of(LineLayout &layout) {
    std::vector<KeptLine> lines;
    Line line;
    // The caller must have called start. A line of many spans comes in several parts, and only a
    // part with begins set opens a new entry; later parts add to the last one, so the first part
    // read has to be the beginning of a line.
    while (layout.next(line)) {
        if (line.begins) lines.push_back(KeptLine{line.number, line.width, {}});
        EXPECT_EQ(lines.back().number, line.number);
        EXPECT_EQ(lines.back().width, line.width);
        EXPECT_LE(line.spans.size(), LineLayout::kSpansPerPart);
        // The end of the span before is taken from the joined line, not from this part, so the
        // check also holds across the boundary between two parts.
        for (const Span &s : line.spans) {
            const uint64_t end = lines.back().spans.empty() ? 0 : lines.back().spans.back().column +
                                                                      lines.back().spans.back().width;
            EXPECT_GE(s.column, end) << "spans overlap";
            EXPECT_GE(s.width, 1u);
            switch (s.kind) {
                case Span::text:
                case Span::command:
                    // One code point is one column here. Blanks may stand inside a text span or be
                    // the gap between two spans, but not at either end of one.
                    EXPECT_EQ(code_points(s.utf8), s.width);
                    EXPECT_NE(s.utf8.front(), ' ');
                    EXPECT_NE(s.utf8.back(), ' ');
                    break;
                case Span::tab:
                    EXPECT_GE(s.tabs, 1u);
                    EXPECT_TRUE(s.utf8.empty());
                    break;
                // For hyphens and hard spaces the text holds the character once and the width says
                // how often it repeats, so the two are not compared.
                case Span::hyphen:
                    EXPECT_EQ(s.utf8, "-");
                    break;
                case Span::hard_space:
                    EXPECT_EQ(s.utf8, "\u00A0");
                    break;
            }
            lines.back().spans.push_back(Kept{s.kind, s.attrs, s.column, s.width, s.tabs, std::string(s.utf8)});
        }
        // The width is known from the first part on, but it can be checked against the end of the
        // last span only when all parts have been joined. A line without spans has width 0.
        if (line.ends) {
            const auto &spans = lines.back().spans;
            EXPECT_EQ(line.width, spans.empty() ? 0 : spans.back().column + spans.back().width);
        }
    }
    return lines;
}

std::vector<KeptLine> lay_out(const Paragraph &p, const LayoutOptions &o) {
    LineLayout layout(o);
    layout.start(p);
    return rest_of(layout);
}

// A line as text: blanks between the spans, a hard space '~', a kept tab '\t'.
std::string as_text(const KeptLine &line, bool keep_tabs) {
    std::string out;
    uint64_t col = 0;
    for (const Kept &s : line.spans) {
        // The gap is an unsigned difference, so the spans must be in column order without overlap,
        // as rest_of expects them to be.
        out.append(s.column - col, ' ');
        if (s.kind == Span::tab)
            out.append(keep_tabs ? s.tabs : s.width, keep_tabs ? '\t' : ' ');
        else if (s.kind == Span::hard_space)
            out.append(s.width, '~');
        else if (s.kind == Span::hyphen)
            out.append(s.width, '-');
        else
            out += s.utf8;
        // Counts columns, not bytes of the output. In the kept tabs case, "ab", a tab, "c", two
        // tabs and "d", the tabs end at columns 8 and 24 but add one and two characters; counting
        // characters would put blanks before "c" and "d".
        col = s.column + s.width;
    }
    return out;
}

std::vector<std::string> text_of(const Paragraph &p, const LayoutOptions &o) {
    std::vector<std::string> out;
    for (const KeptLine &l : lay_out(p, o)) out.push_back(as_text(l, o.keep_tabs));
    return out;
}

// Takes the options by value and changes the copy, so it can wrap width(). UINT32_MAX for
// max_columns means that the right margin alone decides.
LayoutOptions with(LayoutOptions o, uint32_t max_columns, bool keep_tabs = false, bool show_commands = false) {
    o.max_columns = max_columns;
    o.keep_tabs = keep_tabs;
    o.show_commands = show_commands;
    return o;
}

struct Case {
    const char *what;
    Paragraph p;
    LayoutOptions options;
    std::vector<std::string> lines;
};

// Two rows worked through. Justified at 20 columns, "aaaa bbb cc ddd" takes 15 and "eeeeee" would
// bring it to 22, so the line ends there; the 5 spare columns go to its three gaps as 2, 2 and 1,
// making gaps of 3, 3 and 2. Past the last stop, tabs go to multiples of five columns: after
// "abcd" the "x" lands at 5 and, after another tab, the "y" at 10.
TEST(LineLayout, EachRuleOfTheFill) {
    const std::string x40(40, 'x');
    // The expected strings are what as_text gives: '~' for a hard space, '\t' only when the
    // options keep tabs, and no blanks at the end of a line, since blanks are written only ahead
    // of a span.
    const Case cases[] = {
        // Fill
        {"lines break at the last blank within the room",
         Para().text("aaa bbb ccc ddd eee fff ggg hhh iii").p, width(30), {"aaa bbb ccc ddd eee fff ggg", "hhh iii"}},
        {"the same text in pieces of other attributes breaks the same",
         Para().text("aaa bbb ").text("ccc ddd", kBold).text(" eee fff ggg hhh iii").p, width(30),
         {"aaa bbb ccc ddd eee fff ggg", "hhh iii"}},
        {"a word wider than the line stands alone", Para().text("ab " + x40 + " cd").p, width(30), {"ab", x40, "cd"}},
        {"a run of blanks is one gap; leading blanks shift the first line", Para().text("  aa   bb").p, width(30),
         {"  aa bb"}},
        {"blanks on either side of a change of attributes are one gap",
         Para().text("word word word word word ").text(" next", kBold).text(" last").p, width(30),
         {"word word word word word next", "last"}},
        {"an empty paragraph is one empty line", Para().empty().p, width(30), {""}},
        {"a paragraph of blanks is one empty line", Para().text("    ").p, width(30), {""}},
        // Alignment
        {"justified lines stretch, the wider gaps to the left; the last line does not",
         Para().text("aaaa bbb cc ddd eeeeee ff").align(SO_ALIGN_JUSTIFY).p, width(20),
         {"aaaa   bbb   cc  ddd", "eeeeee ff"}},
        {"justified lines of several pieces stretch the same",
         Para().text("aaaa ").text("bbb", kBold).text(" cc ddd eeeeee ff").align(SO_ALIGN_JUSTIFY).p, width(20),
         {"aaaa   bbb   cc  ddd", "eeeeee ff"}},
        {"a justified line of one word is not stretched",
         Para().text(std::string(25, 'x') + " yy").align(SO_ALIGN_JUSTIFY).p, width(20), {std::string(25, 'x'), "yy"}},
        {"right alignment moves each line to the right edge", Para().text("aa bb").align(SO_ALIGN_RIGHT).p, width(20),
         {"               aa bb"}},
        {"centred lines share the room, the odd column to the right",
         Para().text("aa bb").align(SO_ALIGN_CENTER).p, width(20), {"       aa bb"}},
        // Indents
        {"the first line starts at its position, the others at the left indent, the right indent ends them",
         Para().text("aaaa bbbb cccc dddd eeee ffff gggg").indents(4, 2, 5).p, width(30),
         {"    aaaa bbbb cccc dddd", "  eeee ffff gggg"}},
        {"a hanging indent: the first line further out",
         Para().text("aaaa bbbb cccc dddd eeee ffff gggg").indents(0, 6).p, width(30),
         {"aaaa bbbb cccc dddd eeee ffff", "      gggg"}},
        {"a line keeps 20 columns past the indent", Para().text("aaaa bbbb cccc dddd eeee").indents(25, 25).p,
         width(30), {std::string(25, ' ') + "aaaa bbbb cccc dddd", std::string(25, ' ') + "eeee"}},
        {"max_columns brings the right edge in while the indents stay",
         Para().text("aaaa bbbb cccc dddd eeee ffff gggg hhhh").indents(2, 2).p, with(width(85), 30),
         {"  aaaa bbbb cccc dddd eeee", "  ffff gggg hhhh"}},
        {"with max_columns under the indent, the line still holds 20 columns",
         Para().text("aaaa bbbb cccc dddd eeee").indents(10, 10).p, with(width(85), 15),
         {"          aaaa bbbb cccc dddd", "          eeee"}},
        // Tabs
        {"a left stop: the text after the tab starts there", Para().text("a").tab().text("b").stop(SO_TAB_LEFT, 10).p,
         width(30), {"a         b"}},
        {"a right stop: the text after the tab ends there",
         Para().text("a").tab().text("bbb").stop(SO_TAB_RIGHT, 10).p, width(30), {"a      bbb"}},
        {"a centre stop: the text after the tab is centred on it",
         Para().text("a").tab().text("bbbb").stop(SO_TAB_CENTER, 10).p, width(30), {"a       bbbb"}},
        {"a decimal stop: the decimal point is at the stop",
         Para().text("a").tab().text("12.5").stop(SO_TAB_CHAR, 10, SO_TAB_ALIGN_POINT).p, width(30),
         {"a       12.5"}},
        {"a decimal stop with a comma: the comma is at the stop",
         Para().text("a").tab().text("1,25").stop(SO_TAB_CHAR, 10, SO_TAB_ALIGN_COMMA).p, width(30),
         {"a        1,25"}},
        {"the text after a tab reaches to the next tab",
         Para().text("a").tab().text("bb").tab().text("c").stop(SO_TAB_RIGHT, 10).stop(SO_TAB_LEFT, 15).p, width(30),
         {"a       bb     c"}},
        {"past the last stop a tab goes to the next half inch",
         Para().text("abcd").tab().text("x").tab().text("y").stop(SO_TAB_LEFT, 3).p, width(30), {"abcd x    y"}},
        {"a run of tabs past the stops moves in whole steps", Para().text("a").tab(3).text("b").p, width(30),
         {"a" + std::string(14, ' ') + "b"}},
        {"a tab with no room takes one column", Para().text("abcd").tab().text("longword").stop(SO_TAB_RIGHT, 5).p,
         width(30), {"abcd longword"}},
        {"kept tabs go to multiples of eight", Para().text("ab").tab().text("c").tab(2).text("d").p,
         with(width(40), UINT32_MAX, true), {"ab\tc\t\td"}},
        {"a line with a tab is neither moved nor stretched",
         Para().text("a").tab().text("b").stop(SO_TAB_LEFT, 10).align(SO_ALIGN_RIGHT).p, width(30), {"a         b"}},
        {"a tab belongs to the word around it",
         Para().text("aaaa bbbb cccc dddd eeee ffff").tab().text("g").stop(SO_TAB_LEFT, 28).p, width(30),
         {"aaaa bbbb cccc dddd eeee", "ffff" + std::string(24, ' ') + "g"}},
        // The document's hyphen, hard spaces, command echoes
        {"hyphens and hard spaces are characters",
         Para().text("a").run(Piece::hyphen, 2).text("b").run(Piece::hard_space, 1).text("c").p, width(30),
         {"a--b~c"}},
        {"a line does not break at a hard space",
         Para().text("aaaaaaaaaa").run(Piece::hard_space, 1).text("bbbbbbbbbbbb").p, width(20),
         {"aaaaaaaaaa~bbbbbbbbbbbb"}},
        {"command echoes are left out", Para().text("aa ").command("..XYZ").text(" bb").p, width(30), {"aa bb"}},
        {"or laid out as text", Para().text("aa ").command("..XYZ on").text(" bb").p,
         with(width(30), UINT32_MAX, false, true), {"aa ..XYZ on bb"}},
    };
    // EXPECT rather than ASSERT, so one broken rule does not hide the rows after it; the row's
    // description names it in the failure.
    for (const Case &c : cases) EXPECT_EQ(text_of(c.p, c.options), c.lines) << c.what;
}

TEST(LineLayout, SpansCarryTheirPiecesAttributesAndKinds) {
    const Paragraph p = Para()
                            .text("plain ")
                            .text("bold", kBold)
                            .text(" under", kUnder)
                            .tab()
                            .run(Piece::hyphen, 2, kBold)
                            .command("..X")
                            .p;
    // The blanks between the pieces belong to no span: "plain" ends at column 5 and "bold" starts
    // at 6. "under" ends at 16, so the tab is 4 wide and reaches 20, and the two hyphens are a
    // single span of width 2.
    const auto lines = lay_out(p, with(width(40), UINT32_MAX, false, true));
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<Kept> want = {
        {Span::text, 0, 0, 5, 0, "plain"},         {Span::text, kBold, 6, 4, 0, "bold"},
        {Span::text, kUnder, 11, 5, 0, "under"},   {Span::tab, 0, 16, 4, 1, ""},
        {Span::hyphen, kBold, 20, 2, 0, "-"},      {Span::command, 0, 22, 3, 0, "..X"},
    };
    EXPECT_EQ(lines[0].spans, want);
}

TEST(LineLayout, WideContentAtANarrowWidthIsOneLineOfFewSpans) {
    // The right edge is at 10, but a line keeps at least 20 columns, so the room here is 20 and
    // the long runs below are far wider than it.
    const LayoutOptions narrow = with(width(85), 10);
    // 100000 hard spaces: one word.
    auto lines = lay_out(Para().text("Lang: ").run(Piece::hard_space, 100000).p, narrow);
    // The blank after "Lang:" is the only place to break, so the hard spaces move to the second
    // line as a whole.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].width, 100000u);
    EXPECT_EQ(lines[1].spans.size(), 1u);
    // 20000 tabs: one span, the first to the half inch, the others five columns each.
    lines = lay_out(Para().text("Lang:").tab(20000).p, narrow);
    // A tab gives no place to break, so "Lang:" and its tabs stay on one line however wide it
    // gets.
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].spans.size(), 2u);
    EXPECT_EQ(lines[0].spans[1].tabs, 20000u);
    EXPECT_EQ(lines[0].width, 5u + 20000 * 5);
    // A word of 100000 letters: one span of the text itself.
    const std::string word(100000, 'w');
    lines = lay_out(Para().text("a " + word + " b").p, narrow);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].spans.size(), 1u);
    EXPECT_EQ(lines[1].width, word.size());
}

TEST(LineLayout, ALineOfManyPiecesComesInPartsThatMeasureAsOne) {
    // One word of 2500 pieces, each letter in other attributes than the one before.
    Para para;
    // Alternating attributes keep neighbouring letters from sharing a span, so one word of 2500
    // letters needs 2500 spans, more than one part holds.
    for (int k = 0; k < 2500; ++k) para.text("x", k % 2 ? kBold : 0);
    para.text(" end");
    LineLayout layout(width(30));
    layout.start(para.p);
    uint64_t w = 0;
    ASSERT_TRUE(layout.peek(w));
    EXPECT_EQ(w, 2500u);
    Line line;
    std::vector<size_t> parts;
    // The break on ends leaves the loop before the second line is fetched, so that line still
    // holds the last part for the check after the loop.
    while (layout.next(line) && line.number == 0) {
        EXPECT_EQ(line.begins, parts.empty());
        // Each part states the width of the whole line, not the width of its own spans.
        EXPECT_EQ(line.width, 2500u);
        parts.push_back(line.spans.size());
        if (line.ends) break;
        ASSERT_TRUE(layout.peek(w));  // the line being given
        EXPECT_EQ(w, 2500u);
    }
    // Full parts come first and the rest last: 1024 + 1024 + 452 = 2500.
    EXPECT_EQ(parts, (std::vector<size_t>{1024, 1024, 452}));
    EXPECT_TRUE(line.ends);
    // Passing over a line whose parts have begun passes its rest.
    layout.start(para.p);
    ASSERT_TRUE(layout.next(line));
    EXPECT_FALSE(line.ends);
    ASSERT_TRUE(layout.skip());
    EXPECT_EQ(layout.line(), 1u);
    ASSERT_TRUE(layout.next(line));
    EXPECT_EQ(line.spans.size(), 1u);
    EXPECT_EQ(line.spans[0].utf8, "end");
}

// ---------------------------------------------------------------------------
// Over generated paragraphs

// A paragraph of every kind of piece, in a random format.
Paragraph generate(std::mt19937 &r) {
    // Gives 0 to n - 1, so n must be positive. The numbers come straight from the seeded
    // generator, which lets a failing paragraph be met again on the next run.
    const auto pick = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
    Para para;
    const int pieces = 1 + pick(40);
    for (int k = 0; k < pieces; ++k) {
        // Bold in a third of the pieces, underlined in a sixth (a quarter of the other two
        // thirds), plain in the remaining half.
        const AttrSet a = pick(3) == 0 ? kBold : pick(4) == 0 ? kUnder : 0;
        switch (pick(10)) {
            case 0:
                para.tab(1 + pick(pick(5) == 0 ? 30 : 3));
                break;
            case 1:
                para.run(pick(2) ? Piece::hyphen : Piece::hard_space, 1 + pick(3), a);
                break;
            case 2:
                para.command(pick(2) ? "..XYZ a" : "..PA");
                break;
            default: {
                std::string t;
                const int words = 1 + pick(12);
                for (int w = 0; w < words; ++w) {
                    // Zero to two blanks before a word, most often one. With none the word runs on
                    // from what stands before it, even across a piece boundary, which makes words
                    // of several attributes.
                    t.append(static_cast<size_t>(pick(3) == 0 ? pick(3) : pick(4) == 0 ? 0 : 1), ' ');
                    // One word in nine has 30 to 59 letters, longer than the 20 columns a line is
                    // sure to have, so that words wider than their line occur.
                    const int len = pick(9) == 0 ? 30 + pick(30) : 1 + pick(8);
                    // The two-byte letter makes bytes and columns differ, so code that mixes them
                    // up gives wrong widths.
                    for (int c = 0; c < len; ++c) t += pick(12) == 0 ? "\u00e9" : std::string(1, static_cast<char>('a' + pick(26)));
                    // Gives the decimal stops a point or a comma to align on.
                    if (pick(7) == 0) t += pick(2) ? ".5" : ",25";
                }
                if (pick(3) == 0) t += ' ';
                para.text(t, a);
            }
        }
    }
    static const SoAlign aligns[] = {SO_ALIGN_LEFT, SO_ALIGN_RIGHT, SO_ALIGN_CENTER, SO_ALIGN_JUSTIFY};
    // Left indents run from -2 to 9 columns and the right one from -2 to 5, so hanging indents and
    // text that reaches past the margin both occur.
    para.align(aligns[pick(4)]).indents(pick(12) - 2, pick(12) - 2, pick(8) - 2);
    static const SoTabKind kinds[] = {SO_TAB_LEFT, SO_TAB_RIGHT, SO_TAB_CENTER, SO_TAB_CHAR};
    // Up to five stops, each 2 to 13 columns beyond the one before, which keeps them in ascending
    // order.
    for (int s = pick(6), col = 0; s > 0; --s) {
        col += 2 + pick(12);
        const SoTabKind kind = kinds[pick(4)];
        para.stop(kind, col, kind != SO_TAB_CHAR ? SO_TAB_ALIGN_NONE : pick(2) ? SO_TAB_ALIGN_POINT : SO_TAB_ALIGN_COMMA);
    }
    return para.p;
}

// The characters the paragraph shows, in order: its text but the blanks,
// hyphens and hard spaces, command echoes when laid out.
std::string shown_of(const Paragraph &p, bool commands) {
    std::string out;
    // Blanks are left out because the fill may drop, merge or widen them, and tabs because they
    // show no character. What is left must survive the layout unchanged.
    for (const Piece &piece : p.content.pieces()) {
        if (piece.kind == Piece::text || (piece.kind == Piece::command && commands)) {
            for (char c : piece.utf8)
                if (c != ' ') out += c;
        } else if (piece.kind == Piece::hyphen || piece.kind == Piece::hard_space) {
            for (uint32_t k = 0; k < piece.count; ++k) out += piece.kind == Piece::hyphen ? "-" : "\u00A0";
        }
    }
    return out;
}

std::string shown_of(const KeptLine &line) {
    std::string out;
    for (const Kept &s : line.spans) {
        if (s.kind == Span::tab) continue;
        if (s.kind == Span::hyphen || s.kind == Span::hard_space) {
            // The span holds its character once, so it is repeated width times to match the
            // piece's count in the paragraph's version.
            for (uint64_t k = 0; k < s.width; ++k) out += s.utf8;
            continue;
        }
        for (char c : s.utf8)
            if (c != ' ') out += c;
    }
    return out;
}

// Where the paragraph's lines end at the latest, as the header says: the
// right indent's column or max_columns, but 20 columns past the first
// line's start (its position and the blanks the text begins with) or the
// left indent, whichever lies further in.
uint64_t room_end(const Paragraph &p, const LayoutOptions &o) {
    // Rounds to the nearest column, and takes zero and negative positions as column 0.
    const auto columns = [](int64_t twips) { return twips <= 0 ? uint64_t{0} : uint64_t((twips + kCol / 2) / kCol); };
    uint64_t lead = 0;
    // Leading blanks add up over pieces until something visible comes: "  " followed by " ab"
    // gives 3. A command that is not laid out is passed over, while a tab, hyphen or hard space
    // ends the search.
    for (const Piece &piece : p.content.pieces()) {
        if (piece.kind == Piece::command && !o.show_commands) continue;
        if (piece.kind != Piece::text && piece.kind != Piece::command) break;
        // For a piece of blanks only, find_first_not_of gives npos, and the minimum turns that
        // into the piece's length.
        const size_t blanks = std::min(piece.utf8.find_first_not_of(' '), piece.utf8.size());
        lead += blanks;
        if (blanks < piece.utf8.size()) break;
    }
    const uint64_t right = std::min<uint64_t>(columns(int64_t{o.margin_right} - p.format.right), o.max_columns);
    // With indents of 10, a margin of 85 and max_columns 15, the right edge would be 15, but 10 +
    // 20 = 30 is larger and wins.
    return std::max(right, std::max(columns(p.format.first) + lead, columns(p.rest_left)) + 20);
}

TEST(LineLayout, GeneratedParagraphsKeepEveryCharacterAndMeasureAsTheyLayOut) {
    // A fixed seed, with one generator running through all rounds. An added or removed draw, here
    // or in generate, changes the paragraphs that follow it.
    std::mt19937 r(20260);
    for (int n = 0; n < 1500; ++n) {
        const Paragraph p = generate(r);
        LayoutOptions o = width(20 + static_cast<int>(r() % 70));
        o.max_columns = r() % 3 == 0 ? 5 + r() % 60 : UINT32_MAX;
        o.keep_tabs = r() % 5 == 0;
        o.show_commands = r() % 3 == 0;
        SCOPED_TRACE("paragraph " + std::to_string(n));
        // The reference for this round: the measuring and the later starts below are compared with
        // these lines.
        const std::vector<KeptLine> whole = lay_out(p, o);
        ASSERT_FALSE(whole.empty());

        // Every character once, in order; what each line shows before it.
        std::string shown;
        std::vector<uint64_t> before;
        for (const KeptLine &l : whole) {
            // Taken before the line's own characters are added, so before[k] is the count ahead of
            // line k and before[0] is 0.
            before.push_back(code_points(shown));
            shown += shown_of(l);
        }
        EXPECT_EQ(shown, shown_of(p, o.show_commands));

        // Measuring: the widths, the number of lines and the characters
        // before each line, without laying any out.
        LineLayout layout(o);
        layout.start(p);
        size_t k = 0;
        // peek leaves the layout on its line and skip moves it on; peek returns false once no line
        // is left. The ASSERT keeps a layout that measures too many lines from indexing past the
        // end of whole.
        for (uint64_t w = 0; layout.peek(w); ++k) {
            ASSERT_LT(k, whole.size());
            EXPECT_EQ(layout.line(), k);
            EXPECT_EQ(w, whole[k].width);
            EXPECT_EQ(layout.shown(), before[k]);
            EXPECT_TRUE(layout.skip());
        }
        EXPECT_EQ(k, whole.size());
        // Past the last line skip has nothing to pass and says so, and shown() stands at the
        // total.
        EXPECT_FALSE(layout.skip());
        EXPECT_EQ(layout.shown(), code_points(shown));

        // Begun at any line: the lines of the whole layout from there on.
        for (size_t from = 0; from <= whole.size(); from += 1 + from / 3) {
            layout.start(p, from);
            EXPECT_EQ(layout.shown(), from < whole.size() ? before[from] : code_points(shown));
            EXPECT_EQ(rest_of(layout), std::vector<KeptLine>(whole.begin() + static_cast<ptrdiff_t>(from), whole.end()))
                << "from line " << from;
        }
        // A line is no wider than its room unless it is one word: no gap
        // between its spans, no blank within them.
        const uint64_t end = room_end(p, o);
        for (const KeptLine &l : whole) {
            if (l.width <= end) continue;
            bool one_word = true;
            for (size_t s = 0; s < l.spans.size(); ++s) {
                // Spans that touch belong to one word, even if they differ in kind or attributes.
                // At 20 columns, ten letters, a hard space and twelve letters end at 23 and are
                // allowed, because each span starts where the one before ends.
                if (s > 0 && l.spans[s].column != l.spans[s - 1].column + l.spans[s - 1].width) one_word = false;
                if (l.spans[s].utf8.find(' ') != std::string::npos) one_word = false;
            }
            EXPECT_TRUE(one_word) << "line " << l.number << " of several words ends past column " << end;
        }
    }
}

}  // namespace
}  // namespace twdoc
