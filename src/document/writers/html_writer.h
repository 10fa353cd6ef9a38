/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::html: one standalone HTML5 page per document.
//
// Every page of the document is a white sheet of the paper asked for
// (DocumentInfo: Letter or A4, the @page size it prints on), with column 0
// half an inch in from its left edge, its running header at the top and its
// footer at the bottom; a page break starts a new sheet (and a new printed
// sheet).
//
// Each paragraph is a <p> of its type size (font-size) and line spacing
// (line-height), holding the lines the text format sets (twfilter/layout.hpp,
// with the sheet's right edge as the last column a line may reach): each
// line a block of its own (a span of class "l") that starts at its first
// span's column, whatever the indents, alignment, justification and tabs
// made of it. A tab is an empty inline block as wide as its columns, the
// gaps between spans and inside a stretched line blanks. An empty paragraph
// keeps its line.
//
// The text is set in a fixed-pitch font, as the documents were written: a
// character is 0.6 em wide, so at 12 points it fills one ruler column;
// smaller type is spaced out to the column, so every character stands in
// its column. Larger type keeps its own, wider advance, and its lines run
// further right (folding at the sheet's edge, where they reach it).
//
// Attributes: SO_ATTR_BOLD <b>, SO_ATTR_ITALIC <i>, SO_ATTR_UNDERLINE <u>,
// SO_ATTR_DOUBLE_UNDERLINE a double underline, SO_ATTR_SUBSCRIPT <sub>,
// SO_ATTR_SUPERSCRIPT <sup>. SO_SPECIAL_HYPHEN is a no-break hyphen,
// SO_SPECIAL_HARD_SPACE a no-break space. Dot-command echoes appear (grey)
// only with show_commands.
//
// Each paragraph is written as the layout gives its lines (page_writer.h);
// a paragraph of any length goes out in chunks.
#pragma once

#include <memory>
#include <string>

#include <twfilter/layout.hpp>

#include "writers/page_writer.h"

namespace twdoc {

class HtmlWriter final : public PageWriter {
public:
    HtmlWriter(Output &out, const std::string &title, bool show_commands);
    ~HtmlWriter() override;

    // Writes the page's head, with the sheet.
    void document_begins(const DocumentInfo &info) override;
    // Closes the HTML page once the last page has ended.
    void document_ends() override;

private:
    void write_paragraph(const Paragraph &p, ByteSink &to) override;
    void open_page(const Paragraph *header, bool first, ByteSink &to) override;
    void close_page(const Paragraph *footer, ByteSink &to) override;
    void write_running(const Paragraph *p, const char *element, const char *cls, ByteSink &to);
    void write_head();

    std::string title_;
    DocumentInfo info_;
    bool head_ = false;
    LineLayout layout_;
    std::string text_;  // the chunk being written

public:
    struct Lengths;  // CSS lengths, formatted once

private:
    std::unique_ptr<Lengths> lengths_;
};

}  // namespace twdoc
