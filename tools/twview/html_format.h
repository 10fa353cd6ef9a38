// --format html: one standalone HTML5 page per document.
//
// Every page of the document is a white sheet 612pt (12240 twips) wide,
// with its running header at the top and its footer at the bottom; a page
// break starts a new sheet (and a new printed page). Each paragraph is a <p>:
// indents become margins and text-indent (twips / 20 = points), alignment
// 1 left, 2 right, 3 centre, 4 justified, the type size font-size, the line
// spacing line-height. An empty paragraph keeps its line.
//
// Attributes: code 2 bold, 4 italic, 12 underline, 8 double underline,
// 10 subscript, 11 superscript.
//
// The text is set in a fixed-pitch font, as the documents were written: a
// character is 0.6 em wide, so at 12 points one character fills one ruler
// column. That lets a tab be laid out against the layout's tab stops: each
// tab becomes a blank of the width that brings the text after it to the next
// stop, left-aligned there for kind 1, right-aligned for kind 2, centred for
// kind 3 and aligned on its decimal character for kind 4; past the last stop
// tabs go to the next half inch. SOOutSpecial 3 is a no-break hyphen,
// SOOutSpecial 6 a no-break space. Dot-command echoes appear (grey) only with
// --show-commands.
//
// Each paragraph is written as it comes (page_writer.h); a paragraph of any
// length goes out in chunks.
#pragma once

#include <string>

#include "page_writer.h"

namespace twview {

class HtmlFormat final : public PageWriter {
public:
    // Writes the page's head.
    HtmlFormat(OutputStream &out, const std::string &title, bool show_commands);

    void margins(int left, int) override { margin_left_ = left; }
    // Closes the HTML page once the last page has ended.
    void finish();

private:
    void write_paragraph(const Paragraph &p, ByteSink &to) override;
    void open_page(const Paragraph *header, bool first, ByteSink &to) override;
    void close_page(const Paragraph *footer, ByteSink &to) override;
    void running(const Paragraph *p, const char *element, const char *cls, ByteSink &to);

    int margin_left_ = 0;
    std::string text_;  // the chunk being written
};

}  // namespace twview
