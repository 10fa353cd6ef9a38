/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::text: the document as UTF-8 plain text, each paragraph the lines
// of the line layout (twfilter/layout.hpp: fill, indents, alignment, tab
// stops, in the ruler's columns of 144 twips, ten characters to the inch).
//
// - A line is its spans at their columns, blanks between them; a tab is
//   blanks to its stop, or with keep_tabs '\t' characters (the layout then
//   counts each to the next multiple of eight columns). A line ends in '\n'.
// - Attributes, type size and line spacing have no plain-text form.
// - A page starts with its running header and ends with its footer, each
//   set off by an empty line; pages are separated by a line holding a form
//   feed.
// - Dot-command echoes appear only with show_commands, each on a line of its
//   own, as it stands in the document.
//
// Lines are written one at a time as the layout finds them, so nothing
// grows with a paragraph but the paragraph itself.
#pragma once

#include <string>

#include "layout/line_layout.h"
#include "writers/page_writer.h"

namespace twdoc {

class TextWriter final : public PageWriter {
public:
    TextWriter(Output &out, bool show_commands, bool keep_tabs)
        : PageWriter(out, show_commands), keep_tabs_(keep_tabs), layout_(options(SO_MARGIN_RIGHT)) {}

    void document_begins(const DocumentInfo &info) override { layout_.next_options = options(info.margin_right); }

private:
    void write_paragraph(const Paragraph &p, ByteSink &to) override;
    void open_page(const Paragraph *header, bool first, ByteSink &to) override;
    void close_page(const Paragraph *footer, ByteSink &to) override;

    LayoutOptions options(int32_t margin_right) const {
        LayoutOptions o;
        o.margin_right = margin_right;
        o.show_commands = show_commands_;
        o.keep_tabs = keep_tabs_;
        return o;
    }
    void render(const Paragraph &p, ChunkWriter &out);

    bool keep_tabs_;
    LineEngine layout_;
    std::string chunk_;
};

}  // namespace twdoc
