// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twdoc::LineLayout: a paragraph's lines as the text format sets them, for
// any program that shows paragraphs in a fixed pitch (a pager, a window, a
// converter that wants the text format's line breaks). The text format of
// Document::convert is this layout written out, and twless draws it.
//
// The layout counts in the ruler's columns, TWFILTER_COLUMN_TWIPS twips
// each (ten to the inch), from the left margin; a character takes one
// column (a code point of UTF-8). A paragraph's lines:
//
// - The text is filled to the width of its layout: the first line starts at
//   the paragraph's first-line position (ParagraphFormat::first, shifted by
//   the blanks the text begins with), the others at its left indent
//   (Paragraph::rest_left, which a hanging indent sets); a line ends at most
//   at the right margin less the right indent, and at most at
//   LayoutOptions::max_columns, but never leaves less than 20 columns after
//   the indent it starts at. Lines break at blanks; a word wider than the
//   line stands alone on it. A run of blanks within the text is one gap.
// - Alignment right and centre move each line to the right; justified
//   paragraphs stretch every line but the last, the wider gaps to the left.
// - A tab is set to the layout's tab stops (ParagraphFormat::tabs, twips
//   from the left margin, rounded to the nearest column): the text after it
//   starts at a left stop (SO_TAB_LEFT), ends at a right stop, is centred
//   on a centre stop, or has its decimal character (align_char) at a
//   decimal stop (SO_TAB_CHAR); the text after a tab reaches to the next tab
//   or the paragraph's end. Past the last stop a tab goes to the next half
//   inch (5 columns); a tab with no room takes one column. With
//   LayoutOptions::keep_tabs a tab goes to the next multiple of 8 columns,
//   as a terminal sets a tab character. A tab belongs to the word around it,
//   and a line with a tab is never stretched or moved.
// - The document's hyphen is '-', a hard space U+00A0 (a blank the line
//   does not break at, and a character the line shows).
// - An empty paragraph, or one with nothing to show, is one empty line.
//   Command echoes (Piece::command) are laid out as text with
//   LayoutOptions::show_commands and left out without it.
//
// A line comes as spans, left to right, each at its column: runs of text of
// one set of attributes, tabs, runs of hyphens or hard spaces. What lies
// between two spans, and before the first, is blank. Use:
//
//     twdoc::LineLayout layout({.max_columns = screen_columns});
//     layout.start(paragraph);
//     twdoc::Line line;
//     while (layout.next(line)) {
//         for (const twdoc::Span &s : line.spans)
//             draw(s.column, s.utf8, s.attrs);   // see Span for each kind
//         if (line.ends) new_line();
//     }
//
// A line is measured before it is laid out: peek() and skip() only measure,
// so a program counts a paragraph's lines, or the rows they take on a
// screen that folds or cuts long lines, from their widths without laying
// them out, and lays out only the lines it shows (start(p, k) begins at
// line k). shown() says how many characters the lines before hold, a
// place in the paragraph that does not depend on the width (what a viewer
// keeps at the top when the screen is resized).
//
// Costs: measuring a line and laying it out are each linear in the line;
// starting a paragraph is linear in it at most. Memory is a few buffers of
// the layout's own: a line's spans (a very long line, a word of many
// pieces, comes in parts of at most kSpansPerPart spans), a stretched
// line's text, and a copy of a paragraph's text when it holds runs of
// blanks; the spans point into the paragraph or into these.
//
// No global state: layouts are independent, each used by one thread at a
// time. Nothing here throws but std::bad_alloc. A layout moved from may
// only be assigned to or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <twfilter/document.hpp>

namespace twdoc {

class LineEngine;  // the layout's inside, the library's own

struct LayoutOptions {
    // The text's right edge, twips from the left margin: the document's
    // (DocumentInfo::margin_right). Lines end at the right indent back from
    // it.
    int32_t margin_right = SO_MARGIN_RIGHT;
    // Lines end by this column at the latest (a screen narrower than the
    // layout), while indents and tab stops keep their columns: the text
    // refills and tables keep their columns as long as they fit. A line
    // still reaches 20 columns past the first-line position or the left
    // indent, whichever lies further in, so it can end beyond.
    uint32_t max_columns = UINT32_MAX;
    bool show_commands = false;  // lay out command echoes as text
    bool keep_tabs = false;      // tabs to multiples of 8 columns, not to the stops
};

// A piece of a line.
struct Span {
    enum Kind : uint8_t {
        text,        // utf8: `width` code points; blanks, if any, lie between its words
        command,     // the same for a command echo (LayoutOptions::show_commands)
        tab,         // `tabs` tab characters that reach over `width` columns; no utf8
        hyphen,      // `width` hyphens; utf8 is one of them, "-"
        hard_space   // `width` hard spaces; utf8 is one of them, U+00A0
    };
    Kind kind = text;
    AttrSet attrs = 0;      // of the piece it comes from
    int32_t type_size = 0;  // points, 0 when the document gave none
    uint64_t column = 0;    // where it begins, from the left margin
    uint64_t width = 0;     // the columns it takes, at least 1
    uint64_t tabs = 0;      // tab: how many; 0 for the other kinds
    std::string_view utf8;  // valid until the layout's next call
};

struct Line {
    uint64_t number = 0;  // the paragraph's line, from 0
    // The columns from the left margin to the line's end, the end of its
    // last span (0 for an empty line): the same as peek() gave.
    uint64_t width = 0;
    // A line of more than LineLayout::kSpansPerPart spans comes in parts,
    // one a call: `begins` on its first, `ends` on its last; an ordinary
    // line has both.
    bool begins = true;
    bool ends = true;
    std::span<const Span> spans;  // valid until the layout's next call
};

class TWDOC_API LineLayout {
public:
    static constexpr size_t kSpansPerPart = 1024;

    explicit LineLayout(const LayoutOptions &options = {});
    ~LineLayout();
    LineLayout(LineLayout &&) noexcept;
    LineLayout &operator=(LineLayout &&) noexcept;

    // The options for the paragraphs started from now on; a paragraph
    // started keeps the ones it was started with.
    const LayoutOptions &options() const;
    void set_options(const LayoutOptions &options);

    // Lays out `p` from its line `line` on: the lines before it are
    // measured, not laid out. `p` (its content included) must stay as it is
    // while the layout is used on it; a line past the paragraph's end leaves
    // nothing to give. Linear in the paragraph at most.
    void start(const Paragraph &p, uint64_t line = 0);

    // The next line, or the next part of one; false after the paragraph's
    // last line.
    bool next(Line &line);
    // The width of the line that next() or skip() goes to next (the one
    // whose parts are coming, if next() gave some), measured without laying
    // it out; false after the last line. Several calls measure once.
    bool peek(uint64_t &width);
    // Passes over that line (or the rest of its parts) without laying it
    // out; false after the last line.
    bool skip();
    // That line's number: the lines passed so far.
    uint64_t line() const;
    // The characters shown by the paragraph's lines before that line: all
    // but blanks and tabs (text, hyphens, hard spaces, and command echoes
    // when laid out). Linear in what lies between two calls, nothing when
    // never called.
    uint64_t shown();

private:
    std::unique_ptr<LineEngine> engine_;
};

}  // namespace twdoc
