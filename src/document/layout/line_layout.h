/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The line layout's inside (twfilter/layout.hpp says what it does).
//
// A line is found in two steps: measuring it (where it ends, how wide it
// is, how it is aligned) and laying it out (its spans). Measuring follows
// the paragraph's pieces; laying out walks the line once more only where it
// cannot hand out the text as it stands (a stretched line, a line of
// several pieces or with a run of blanks). The common paragraph, one piece
// of text, has a loop of its own: its lines are found with a search for
// the last blank within the room, and each is one span of the text itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <twfilter/layout.hpp>

namespace twdoc {

struct LineLayout::Engine {
    explicit Engine(const LayoutOptions &o) : options(o) {}

    void start(const Paragraph &p, uint64_t line);
    bool next(Line &line);
    bool peek(uint64_t &width);
    bool skip();
    uint64_t shown();

    LayoutOptions options;
    uint64_t number = 0;  // of the line next() gives next

private:
    // A position in a paragraph's text as the fill sees it: within a piece,
    // at a byte of text or at one of a run's members.
    struct Spot {
        Content::Cursor next{std::string_view()};  // after the current piece
        Piece piece;
        size_t at = 0;       // byte of a text piece, or member of a run
        uint64_t index = 0;  // pieces taken from the cursor
        bool end = false;
    };

    // What measuring the next line found.
    struct Measure {
        uint64_t width = 0;
        uint64_t pad = 0;      // the first word's column
        uint64_t stretch = 0;  // blanks added to the gaps
        // One piece of single-spaced text: the line is [i, e) of it.
        size_t e = 0;
        bool last = false;
        // Any other paragraph: the line from `line` on, its words and what
        // its fill found (see measure_general).
        Spot line, after;
        uint64_t start = 0, col = 0;
        size_t words = 0;
        bool plain = false, single = false;
        const char *line_end = nullptr;
    };

    enum class Mode : uint8_t { empty, single, general };

    bool shows(const Piece &piece) const { return piece.kind != Piece::command || options.show_commands; }
    void settle(Spot &s) const;  // onto a piece that shows, or the end
    void step(Spot &s, size_t bytes) const;
    bool at_blank(const Spot &s) const;
    void skip_blanks(Spot &s) const;
    // The word at `s` placed at column `col`: its width, whether it holds a
    // tab; `s` moves past it.
    uint64_t word(Spot &s, uint64_t col, bool &has_tab) const;
    // The tabs of the run at `s` set from column `col` on: how many; `col`
    // and `s` move past them.
    uint64_t tab_run(Spot &s, uint64_t &col) const;
    uint64_t tab_width(const Spot &after, uint64_t col) const;
    void segment(Spot s, int align_char, uint64_t &width, uint64_t &before) const;

    bool measure();
    void measure_single();
    void measure_general();
    // Lays out the measured line, or its next part: true once it is whole.
    bool lay_out();
    bool lay_out_words();
    void commit();  // on past the measured line
    void add_span(Span::Kind kind, const Piece &piece, uint64_t column, uint64_t width, std::string_view text,
                  uint64_t tabs = 0);
    void count_to(const Spot &to);

    const ParagraphFormat *format_ = nullptr;
    Mode mode_ = Mode::empty;
    bool done_ = true;
    uint64_t first_col_ = 0, rest_col_ = 0, end_col_ = 0;
    int align_ = SO_ALIGN_LEFT;

    // Mode::single: the text [i_, n_) is left; the next line starts at start_col_.
    const char *text_ = nullptr;
    size_t i_ = 0, n_ = 0;
    uint64_t start_col_ = 0;
    Piece piece_;  // the text's attributes
    // Mode::general: the next line starts at s_.
    Spot s_;
    bool first_line_ = true;

    bool measured_ = false;
    Measure m_;
    // The measured line's words being laid out, part by part: word k_ next
    // (or within it), at w_, column at_.
    bool laying_ = false;
    Spot w_;
    uint64_t at_ = 0;
    size_t k_ = 0;
    bool in_word_ = false;
    uint64_t even_ = 0, wider_ = 0;

    std::vector<Span> spans_;
    std::string stretched_;  // a stretched line of Mode::single
    std::string flat_;       // a paragraph's text with its runs of blanks made one

    // shown(): the characters before counted_ (Mode::general) or before
    // text_[counted_i_] (Mode::single).
    uint64_t shown_ = 0;
    Spot counted_;
    size_t counted_i_ = 0;
};

}  // namespace twdoc
