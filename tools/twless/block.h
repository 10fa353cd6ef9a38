/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// A paragraph's screen rows, or a slice of them: what the pager keeps of the
// text on and around the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <twfilter/document.hpp>

namespace twless {

// What a cell shows besides its character.
enum Look : uint8_t {
    kBold = 1,
    kUnderline = 2,
    kItalic = 4,
    kRule = 8,  // the line that marks a page break
    kDim = 16,  // a running header or footer shown in the text
};

// The running header and footer in force: on one line, as the status line
// shows them, and the paragraphs (null for none), for showing them whole.
struct Running {
    std::string header, footer;
    std::shared_ptr<const twdoc::Paragraph> header_paragraph, footer_paragraph;
};

// Where a paragraph begins: the library's position before it, its number
// among the document's shown paragraphs, and what the pager needs besides to
// show it from there (the page before it for the page rule, the running
// texts in force, and those the page before it ended with).
struct Mark {
    twdoc::Position position;
    uint64_t ordinal = 0;
    uint32_t page = 1;       // the paragraph's own page
    uint32_t prev_page = 1;  // the page of the paragraph before it
    std::shared_ptr<const Running> running;
    // Of a paragraph that begins a page after another: the running texts
    // in force at the paragraph before it.
    std::shared_ptr<const Running> ended;
    // No paragraph: the document's end, where the last page's footer is
    // shown when running texts are.
    bool end = false;
};

struct Run {
    uint32_t cell;  // from the row's start
    uint8_t look;
};

struct Row {
    uint32_t text = 0, bytes = 0;  // UTF-8 in Block::text
    uint32_t run = 0, runs = 0;    // in Block::runs; a row without runs is plain
    uint32_t cells = 0;
    uint32_t chars = 0;  // the paragraph's visible characters before the row
    bool frame = false;  // no row of the paragraph's text: the page rule, a running text
    bool rule = false;   // the page rule, which spans the screen however it is scrolled
};

// A search hit within one row, in cells.
struct Hit {
    uint32_t row, from, to;
};

// Rows `first` on of the paragraph `mark` marks; the whole paragraph when
// `first` is 0 and `last` is set, as for all but very long ones.
struct Block {
    Mark mark;
    Mark after;           // of the paragraph after it
    uint64_t offset = 0;  // how far into the file the paragraph's reading went
    uint64_t first = 0;   // the paragraph's row that rows[0] is
    bool last = true;     // the rows go to the paragraph's end
    // The paragraph of a slice, shared by its slices, so the slices beside
    // it are laid out without reading it again.
    std::shared_ptr<const twdoc::Paragraph> paragraph;
    std::string text;
    std::vector<Row> rows;
    std::vector<Run> runs;

    // The hits of the search pattern of that generation (0: none computed).
    uint64_t hits_for = 0;
    std::vector<Hit> hits;

    size_t size() const { return rows.size(); }
    std::string_view row_text(const Row &r) const { return std::string_view(text).substr(r.text, r.bytes); }
    // The row that shows the paragraph's visible character `chars`: the
    // first row of the paragraph for 0, else the row holding it (of a whole
    // paragraph).
    size_t row_of(uint32_t chars) const;
};

}  // namespace twless
