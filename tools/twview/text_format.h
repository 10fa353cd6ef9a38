// --format text: the document as UTF-8 plain text, laid out in columns of
// 144 twips (the ruler's column, ten characters to the inch).
//
// - A text paragraph is filled to the width of its layout: the left indent
//   and first-line position give the leading blanks, the right indent the
//   line end; alignment right and centre pad on the left, justified
//   paragraphs stretch every line but the last. The blank the filter sends at
//   a line join is an ordinary blank. An empty paragraph is an empty line.
// - A tab (SOOutSpecial 1) is written as '\t'; it counts to the next multiple
//   of eight columns when filling, and a line with a tab is never stretched.
//   SOOutSpecial 3 is a hyphen '-', SOOutSpecial 6 a no-break space (U+00A0).
// - Attributes, type size and line spacing have no plain-text form.
// - A page starts with its running header and ends with its footer, each
//   set off by an empty line; pages are separated by a line holding a form
//   feed.
// - Dot-command echoes appear only with --show-commands, where they are
//   written where they came.
//
// A page's text is written as it comes once its header is known, at its
// first text paragraph; what comes before that (command echoes) waits,
// rendered, in a SpillBuffer.
#pragma once

#include <string>
#include <vector>

#include "document.h"
#include "output_stream.h"
#include "spill_buffer.h"

namespace twview {

class TextFormat final : public PageSink {
public:
    TextFormat(OutputStream &out, bool show_commands) : out_(out), show_commands_(show_commands) {}

    void margins(int, int right) override { margin_right_ = right; }
    void text_begins(const Paragraph *header) override;
    void paragraph(const Paragraph &p) override;
    void page_end(const Paragraph *header, const Paragraph *footer) override;

    // "" or why a page could not be held.
    const std::string &error() const { return body_.error(); }

private:
    struct Word {
        size_t begin, end;  // bytes of flat_
        size_t width;       // characters
        bool has_tab;
    };

    void render(const Paragraph &p, std::string &out);
    void fill_single_spaced(int align, size_t lead, size_t first_col, size_t rest_col, size_t end_col,
                            std::string &out) const;
    void fill_words(int align, size_t lead, size_t first_col, size_t rest_col, size_t end_col, std::string &out);
    size_t width_at(const Word &w, size_t at) const;

    OutputStream &out_;
    bool show_commands_;
    int margin_right_ = 12240;
    bool first_page_ = true;
    void page_start(const Paragraph *header);  // separator, header, what waited
    bool page_has_text_ = false;               // a paragraph other than empty ones came on this page
    bool streaming_ = false;                   // the page's header is out; paragraphs go straight out
    size_t held_empty_ = 0;                    // empty paragraphs not yet known to lie inside the page
    SpillBuffer body_;
    std::string flat_, scratch_;  // reused for every paragraph
    std::vector<Word> words_;
};

}  // namespace twview
