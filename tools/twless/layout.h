/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Lays paragraphs out as screen rows: the lines of the library's line
// layout (twfilter/layout.hpp: its fill, indents, alignment and tab stops,
// in the ruler's columns, ten to the inch), each folded into rows of the
// screen's width. On a screen narrower than the layout the right edge comes
// in, so paragraphs refill to the screen, while indents and tab stops keep
// their columns (tables keep their shape); a line that is still too wide
// goes on in the next row, as a pager wraps a long line, or, with lines
// chopped, stays one row that the screen scrolls across.
//
// A character takes the attributes of the piece it comes from; a blank
// between two underlined characters is underlined. In a paragraph of one
// piece of text, every cell of a row from its first character on has the
// paragraph's attributes.
//
// Before a paragraph's own rows come those of its frame: the rule of a page
// break, and, when running texts are shown, the footer of the page that
// ends before it and the header of the page it begins, laid out as
// paragraphs of their own (dimmed, neither searched nor counted as the
// paragraph's characters).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <twfilter/document.hpp>
#include <twfilter/layout.hpp>

#include "block.h"

namespace twless {

// The layout's width in columns: the right margin the filter gives, in the
// ruler's columns.
inline constexpr size_t kLayoutColumns = SO_MARGIN_RIGHT / TWFILTER_COLUMN_TWIPS;

// Chopped lines still go on in a next row past this many cells, so a row's
// memory stays bounded however long a line is (a paragraph of tabs alone).
inline constexpr size_t kChopCells = 4096;

struct Geometry {
    size_t cols = 80;
    size_t rows = 23;   // rows of text (the screen less the status line)
    bool chop = false;  // lines cut at the screen's edge, not folded
};

// The cells a row holds at most.
inline size_t row_cells(const Geometry &g) { return g.chop ? std::max(g.cols, kChopCells) : g.cols; }

// What comes before a paragraph's own rows (the paragraphs are the mark's,
// valid as long as it is).
struct Frame {
    uint32_t rule_page = 0;  // a page break before it: the rule of page `rule_page`
    const twdoc::Paragraph *before_rule = nullptr;  // the footer of the page that ends
    const twdoc::Paragraph *after_rule = nullptr;   // the header of the page that begins
    bool text = true;  // the paragraph's own rows follow (not at the document's end)
};

class RowBuilder;  // the layout's lines cut into rows

class Layouter {
public:
    // `utf8`: the terminal shows UTF-8; otherwise every character outside
    // ASCII is shown as '?'.
    explicit Layouter(bool utf8);
    Layouter(const Layouter &) = delete;
    Layouter &operator=(const Layouter &) = delete;
    ~Layouter();

    // Rows of `p` for a screen of `g`'s columns, after the rows of `frame`.
    // Only the rows wanted are kept, so the memory is that of a slice
    // however long the paragraph is; the lines before them are measured,
    // not laid out.
    //
    // From row `first` on, `rows` at a time: each slice replaces the block's
    // rows (with Block::first and Block::last) and goes to `take`, until
    // `take` answers false or the paragraph ends. The last slice may be
    // empty when `first` lies past the end. Returns the paragraph's rows when
    // it was laid out to the end, else 0.
    template <class Take>
    uint64_t lay_out(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, uint64_t first, size_t rows,
                     Block &block, Take &&take) {
        struct Call final : Taker {
            explicit Call(Take &t) : t(t) {}
            bool take(Block &b) override { return t(b); }
            Take &t;
        } call(take);
        return run(p, g, frame, first, rows, block, call, false);
    }
    // As lay_out, each slice after the first beginning with the last row of
    // the one before (`rows` at least 2), as a search wants them: a phrase
    // across the line end between two slices is in one of them.
    template <class Take>
    uint64_t lay_out_overlapping(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, uint64_t first,
                                 size_t rows, Block &block, Take &&take) {
        struct Call final : Taker {
            explicit Call(Take &t) : t(t) {}
            bool take(Block &b) override { return t(b); }
            Take &t;
        } call(take);
        return run(p, g, frame, first, std::max<size_t>(rows, 2), block, call, true);
    }
    // One slice.
    void lay_out(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, uint64_t first, size_t rows,
                 Block &block);
    // The whole paragraph.
    void lay_out(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, Block &block) {
        lay_out(p, g, frame, 0, SIZE_MAX, block);
    }
    // The number of rows of `p` and its frame, from the widths of their
    // lines: nothing is laid out.
    uint64_t count(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame);
    // The row of `p` that shows its visible character `chars`, as
    // Block::row_of finds it in the whole paragraph.
    uint64_t row_of(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, uint32_t chars);

private:
    class Taker {
    public:
        virtual bool take(Block &b) = 0;

    protected:
        ~Taker() = default;
    };
    friend class RowBuilder;

    uint64_t run(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, uint64_t first, size_t rows,
                 Block &block, Taker &take, bool overlap);
    // Starts the layout on `p` for a screen of `cols` columns.
    void start(const twdoc::Paragraph &p, size_t cols, uint64_t line = 0);
    // The rows of `p`'s lines folded at `cells`.
    uint64_t count_lines(const twdoc::Paragraph &p, const Geometry &g);
    uint64_t frame_rows(const Frame &frame, const Geometry &g);
    void add_rule(uint32_t page, size_t width, Block &block) const;
    bool shows(char32_t c) const;

    bool utf8_;
    twdoc::LineLayout layout_;
};

}  // namespace twless
