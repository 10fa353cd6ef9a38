/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Lays paragraphs out as screen rows with the library's text format: its
// fill, indents, alignment and tab stops, in the ruler's columns (ten to the
// inch). On a screen narrower than the layout the right edge comes in, so
// paragraphs refill to the screen, while indents and tab stops keep their
// columns (tables keep their shape); a row that is still too wide goes on in
// the next row, as a pager wraps a long line.
//
// The text format writes characters without their attributes. It changes
// only blanks (it fills, pads and sets tabs with them), so the visible
// characters of its lines are those of the paragraph, in order: each one
// takes the attributes of its counterpart, and a blank between two
// underlined characters is underlined.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <twfilter/document.hpp>

#include "block.h"
#include "writers/output.h"
#include "writers/text_writer.h"

namespace twless {

// The layout's width in columns: the right margin the filter gives, in the
// ruler's columns.
inline constexpr size_t kLayoutColumns = SO_MARGIN_RIGHT / TWFILTER_COLUMN_TWIPS;

class RowSink;  // the writer's lines cut into rows

class Layouter {
public:
    // `utf8`: the terminal shows UTF-8; otherwise every character outside
    // ASCII is shown as '?'.
    explicit Layouter(bool utf8);
    Layouter(const Layouter &) = delete;
    Layouter &operator=(const Layouter &) = delete;
    ~Layouter();

    // Rows of `p` `width` cells wide, after a page rule when `rule` is set
    // (the paragraph begins page `p.page`), row 0 being the rule's. The
    // writer goes over the whole paragraph, but only the rows wanted are
    // kept, so the memory is that of a slice however long the paragraph is.
    //
    // From row `first` on, `rows` at a time: each slice replaces the block's
    // rows (with Block::first and Block::last) and goes to `take`, until
    // `take` answers false or the paragraph ends. The last slice may be
    // empty when `first` lies past the end. Returns the paragraph's rows when
    // it was laid out to the end, else 0.
    template <class Take>
    uint64_t lay_out(const twdoc::Paragraph &p, size_t width, bool rule, uint64_t first, size_t rows, Block &block,
                     Take &&take) {
        struct Call final : Taker {
            explicit Call(Take &t) : t(t) {}
            bool take(Block &b) override { return t(b); }
            Take &t;
        } call(take);
        return run(p, width, rule, first, rows, block, call, false, nullptr);
    }
    // As lay_out, each slice after the first beginning with the last row of
    // the one before (`rows` at least 2), as a search wants them: a phrase
    // across the line end between two slices is in one of them.
    template <class Take>
    uint64_t lay_out_overlapping(const twdoc::Paragraph &p, size_t width, bool rule, uint64_t first, size_t rows,
                                 Block &block, Take &&take) {
        struct Call final : Taker {
            explicit Call(Take &t) : t(t) {}
            bool take(Block &b) override { return t(b); }
            Take &t;
        } call(take);
        return run(p, width, rule, first, std::max<size_t>(rows, 2), block, call, true, nullptr);
    }
    // One slice.
    void lay_out(const twdoc::Paragraph &p, size_t width, bool rule, uint64_t first, size_t rows, Block &block);
    // The whole paragraph.
    void lay_out(const twdoc::Paragraph &p, size_t width, bool rule, Block &block) {
        lay_out(p, width, rule, 0, SIZE_MAX, block);
    }
    // The number of rows of `p`, keeping none.
    uint64_t count(const twdoc::Paragraph &p, size_t width, bool rule);
    // The row of `p` that shows its visible character `chars`, as
    // Block::row_of finds it in the whole paragraph.
    uint64_t row_of(const twdoc::Paragraph &p, size_t width, bool rule, uint32_t chars);

private:
    class Taker {
    public:
        virtual bool take(Block &b) = 0;

    protected:
        ~Taker() = default;
    };
    class Discard final : public twdoc::ByteSink {
    public:
        void write(std::string_view) override {}
    };
    friend class RowSink;

    uint64_t run(const twdoc::Paragraph &p, size_t width, bool rule, uint64_t first, size_t rows, Block &block,
                 Taker &take, bool overlap, uint64_t *row_of_chars, uint32_t chars = 0);
    void add_rule(uint32_t page, size_t width, Block &block) const;
    bool shows(char32_t c) const;

    bool utf8_;
    Discard discard_;
    twdoc::Output output_;  // the writer's page output, never used
    twdoc::TextWriter writer_;
};

}  // namespace twless
