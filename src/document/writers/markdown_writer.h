/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::markdown: GitHub-flavoured Markdown, built as a cmark-gfm node tree
// and rendered by it, so that text which looks like Markdown (`*`, `#`, `|`,
// leading digits and dots, `<`) comes out escaped, as literal text.
//
// - A text paragraph is a paragraph; empty paragraphs only separate, and
//   command paragraphs appear (as literal text) only with show_commands.
// - Bold is strong emphasis, italic emphasis; underline, double underline,
//   superscript and subscript are inline HTML (<u>, <u class="double">,
//   <sup>, <sub>). Blanks at either end of a run stay outside its markers,
//   where GFM wants them.
// - A tab is a blank, the document's hyphen '-', a hard space U+00A0.
// - A run of two or more consecutive text paragraphs that hold tabs and
//   share the same tab stops is a pipe table where the rows are a table and
//   the first is its header: every row has as many cells (stretches between
//   tabs), no cell is prose (more than four words or forty characters), and
//   the first row differs in kind from the others (all its cells set off,
//   bold, italic or underlined, where theirs are not, or text over a column
//   of figures). One row per paragraph; a column after a right or decimal
//   stop is right-aligned, after a centre stop centred. Rows that are no
//   table, or a table without a header row (which GFM cannot hold), are
//   lines of their own, their tabs blanks.
// - A page break is a thematic break. Running headers and footers are left
//   out, or with markdown_headers written once per page, the header where
//   the page begins and the footer where it ends, each after a line of its
//   own that marks it: <!-- running header --> or <!-- running footer -->.
//
// Each block is rendered and written as soon as it is complete; only a table
// in the making is held.
#pragma once

#include <vector>

#include "model/builder.h"
#include "writers/output.h"

namespace twdoc {

class MarkdownWriter final : public Listener {
public:
    MarkdownWriter(Output &out, bool show_commands, bool headers);
    ~MarkdownWriter() override;

    void paragraph(const Paragraph &p) override;
    void page_begins(const PageInfo &page) override;
    void page_ends(const PageInfo &page) override;
    void document_ends() override;

    struct Tree;  // cmark-gfm's nodes

private:
    void flush_rows();
    void write_paragraph(const Paragraph &p);
    void write_running(const Paragraph &p, const char *mark);
    void write_block(void *node);  // renders, writes and frees one block node
    void before_block();

    Output &out_;
    bool show_commands_, headers_;
    bool first_block_ = true;
    bool page_break_due_ = false;
    std::vector<Paragraph> rows_;  // a table in the making
};

// Whether this build has the Markdown writer (cmark-gfm was found).
bool markdown_available();

}  // namespace twdoc
