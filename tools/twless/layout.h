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

#include <string>
#include <vector>

#include <twfilter/document.hpp>

#include "block.h"
#include "output.h"
#include "text_writer.h"

namespace twless {

// The layout's width in columns: the right margin the filter gives, in the
// ruler's columns.
inline constexpr size_t kLayoutColumns = SO_MARGIN_RIGHT / TWFILTER_COLUMN_TWIPS;

class Visible;  // a paragraph's visible characters in order

class Layouter {
public:
    // `utf8`: the terminal shows UTF-8; otherwise every character outside
    // ASCII is shown as '?'.
    explicit Layouter(bool utf8);
    Layouter(const Layouter &) = delete;
    Layouter &operator=(const Layouter &) = delete;

    // `p` as rows `width` cells wide, after a page rule when `rule` is set
    // (the paragraph begins page `p.page`). Replaces the block's rows.
    void lay_out(const twdoc::Paragraph &p, size_t width, bool rule, Block &block);

private:
    class Lines final : public twdoc::ByteSink {
    public:
        void write(std::string_view bytes) override { text.append(bytes); }
        std::string text;
    };
    class Discard final : public twdoc::ByteSink {
    public:
        void write(std::string_view) override {}
    };

    void add_rule(uint32_t page, size_t width, Block &block) const;
    void add_line(std::string_view line, Visible &visible, size_t width, uint32_t &chars, Block &block);
    void add_uniform_line(std::string_view line, uint8_t look, size_t width, uint32_t &chars, Block &block);
    bool shows(char32_t c) const;

    bool utf8_;
    Discard discard_;
    twdoc::Output output_;  // the writer's page output, never used
    twdoc::TextWriter writer_;
    Lines lines_;
    // One line's cells while it is laid out.
    std::string glyphs_;
    std::vector<uint32_t> glyph_at_;
    std::vector<uint8_t> looks_;
    std::vector<bool> blank_;
};

}  // namespace twless
