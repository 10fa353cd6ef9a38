/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::text: the document as UTF-8 plain text, laid out in columns of
// 144 twips (the ruler's column, ten characters to the inch).
//
// - A text paragraph is filled to the width of its layout: the left indent
//   and first-line position give the leading blanks, the right indent the
//   line end; alignment right and centre pad on the left, justified
//   paragraphs stretch every line but the last. The blank the filter sends at
//   a line join is an ordinary blank; a run of blanks inside the text is one
//   gap. An empty paragraph is an empty line.
// - A tab (SO_SPECIAL_TAB) is laid out with blanks against the layout's tab
//   stops, as on the page: the text after it starts at a left stop (kind 1),
//   ends at a right stop (2), is centred on a centre stop (3) or has its
//   decimal character (the stop's align_char) at a decimal stop (4); the text
//   after a tab reaches to the next tab or the paragraph's end. Past the last
//   stop a tab goes to the next half inch (5 columns), and a tab that has no
//   room is one blank. With keep_tabs a tab is written as '\t' and counts to
//   the next multiple of eight columns. A tab belongs to the word around it,
//   and a line with a tab is never stretched or aligned.
// - SO_SPECIAL_HYPHEN is a hyphen '-', SO_SPECIAL_HARD_SPACE a no-break
//   space (U+00A0).
// - Attributes, type size and line spacing have no plain-text form.
// - A page starts with its running header and ends with its footer, each
//   set off by an empty line; pages are separated by a line holding a form
//   feed.
// - Dot-command echoes appear only with show_commands, each on a line of its
//   own, as it stands in the document.
//
// Lines are found and written one at a time straight from the paragraph's
// content, so nothing grows with a paragraph but the paragraph itself.
#pragma once

#include <string>

#include "writers/page_writer.h"

namespace twdoc {

class TextWriter final : public PageWriter {
public:
    TextWriter(Output &out, bool show_commands, bool keep_tabs)
        : PageWriter(out, show_commands), keep_tabs_(keep_tabs) {}

    void document_begins(const DocumentInfo &info) override { margin_right_ = info.margin_right; }
    // One paragraph's lines as this format sets them, each ending in '\n',
    // whatever its kind or role, with the lines' right end at most
    // `right_edge` twips from the left margin: for a program that places
    // paragraphs itself, such as a pager on a narrow screen.
    void paragraph_lines(const Paragraph &p, int right_edge, ByteSink &to) {
        right_edge_ = right_edge;
        write_paragraph(p, to);
        right_edge_ = INT32_MAX;
    }

    // A position in a paragraph's text as the fill sees it: within a piece,
    // at a byte of text or at one of a run's members.
    struct Spot {
        Content::Cursor next;  // after the current piece
        Piece piece;
        size_t at = 0;  // byte of a text piece, or member of a run
        bool end = false;
    };

private:
    void write_paragraph(const Paragraph &p, ByteSink &to) override;
    void open_page(const Paragraph *header, bool first, ByteSink &to) override;
    void close_page(const Paragraph *footer, ByteSink &to) override;

    void render(const Paragraph &p, ChunkWriter &out);
    void render_lines(const Paragraph &p, ChunkWriter &out);  // a shown command on a line of its own
    void fill_single_spaced(const char *s, size_t i, size_t n, size_t first_col, size_t rest_col, size_t end_col,
                            int align, ChunkWriter &out);
    bool shown(const Piece &piece) const { return piece.kind != Piece::command || show_commands_; }
    void settle(Spot &s) const;  // onto a piece that shows, or the end
    void step(Spot &s, size_t bytes) const;
    bool at_blank(const Spot &s) const;
    void skip_blanks(Spot &s) const;
    // The word at `s` placed at column `col`: its width, whether it holds a
    // tab; `s` moves past it. With `out`, also writes it.
    size_t word(Spot &s, size_t col, bool &has_tab, ChunkWriter *out) const;
    size_t tab_width(const Spot &after, size_t col) const;
    void segment(Spot s, int align_char, size_t &width, size_t &before) const;

    bool keep_tabs_;
    int margin_right_ = SO_MARGIN_RIGHT;
    int right_edge_ = INT32_MAX;  // see paragraph_lines
    const ParagraphFormat *format_ = nullptr;  // of the paragraph being rendered
    std::string chunk_;
    std::string flat_;  // a paragraph's text with its runs of blanks made one
};

}  // namespace twdoc
