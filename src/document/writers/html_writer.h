/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::html: one standalone HTML5 page per document.
//
// Every page of the document is a white sheet of the paper asked for
// (DocumentInfo: Letter or A4, the @page size it prints on), with column 0
// half an inch in from its left edge, its running header at the top and its
// footer at the bottom; a page break starts a new sheet (and a new printed
// sheet). Each paragraph is a <p>: indents become margins and text-indent
// (twips / 20 = points), as the text format takes them (nothing left of
// column 0, lines of twenty columns at least, ending at the right indent and
// at most at the sheet's edge), alignment (SoAlign) text-align, the type
// size font-size, the line spacing line-height. An empty paragraph keeps
// its line.
//
// Attributes: SO_ATTR_BOLD <b>, SO_ATTR_ITALIC <i>, SO_ATTR_UNDERLINE <u>,
// SO_ATTR_DOUBLE_UNDERLINE a double underline, SO_ATTR_SUBSCRIPT <sub>,
// SO_ATTR_SUPERSCRIPT <sup>.
//
// The text is set in a fixed-pitch font, as the documents were written: a
// character is 0.6 em wide, so at 12 points one character fills one ruler
// column; smaller type is spaced out to the column. That lets a tab be laid
// out against the layout's tab stops: each
// tab becomes a blank of the width that brings the text after it to the next
// stop, left-aligned there, right-aligned, centred or aligned on its decimal
// character after the stop's SoTabKind; past the last stop tabs go to the
// next half inch. SO_SPECIAL_HYPHEN is a no-break hyphen, SO_SPECIAL_HARD_SPACE
// a no-break space. Dot-command echoes appear (grey) only with show_commands.
//
// Each paragraph is written as it comes (page_writer.h); a paragraph of any
// length goes out in chunks.
#pragma once

#include <string>

#include "writers/page_writer.h"

namespace twdoc {

class HtmlWriter final : public PageWriter {
public:
    HtmlWriter(Output &out, const std::string &title, bool show_commands);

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
    std::string text_;  // the chunk being written
};

}  // namespace twdoc
