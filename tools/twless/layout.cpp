// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "layout.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>

namespace twless {

namespace {

// The code point at s[i], and its length in bytes; an invalid byte is
// U+FFFD of one byte.
char32_t decode(std::string_view s, size_t i, size_t &len) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto f = static_cast<unsigned char>(s[i + k]);
        if ((f & 0xC0) != 0x80) {
            len = 1;
            return 0xFFFD;
        }
        c = (c << 6) | (f & 0x3F);
    }
    len = n;
    return c;
}

uint8_t look_of(twdoc::AttrSet a) {
    uint8_t l = 0;
    if (twdoc::has(a, SO_ATTR_BOLD)) l |= kBold;
    if (twdoc::has(a, SO_ATTR_UNDERLINE) || twdoc::has(a, SO_ATTR_DOUBLE_UNDERLINE)) l |= kUnderline;
    if (twdoc::has(a, SO_ATTR_ITALIC)) l |= kItalic;
    return l;
}

// The look of all the paragraph's characters when it is one piece of text,
// as most are; -1 when it has more pieces.
int uniform_look(const twdoc::Content &content) {
    twdoc::Content::Cursor cursor = content.cursor();
    twdoc::Piece piece;
    if (!cursor.next(piece)) return 0;
    if (piece.kind != twdoc::Piece::text || !cursor.at_end()) return -1;
    return look_of(piece.attrs);
}

}  // namespace

size_t Block::row_of(uint32_t chars) const {
    if (chars == 0 || rows.empty()) return 0;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        if (!rows[r].frame && rows[r + 1].chars > chars) return r;
    return rows.size() - 1;
}

// The layout's lines cut into rows: a line into rows of `width` cells,
// each cell with its look. Only the rows of the window [from, from + max)
// are kept in the block; when a row past it begins, the window goes to the
// taker and moves on, or the rows stop (stopped()). The rows of a frame
// come first, each part begun with section().
class RowBuilder {
public:
    RowBuilder(const Layouter &layouter, size_t cols, size_t width, uint64_t from, size_t max, Block &block,
               Layouter::Taker &take, bool overlap)
        : layouter_(layouter), cols_(cols), width_(width), from_(from), max_(max), overlap_(overlap), block_(block),
          take_(take) {
        reset();
    }

    // The lines of `p` come next: the paragraph's own, or a running text of
    // its frame.
    void section(const twdoc::Paragraph &p, bool frame) {
        frame_ = frame;
        if (!frame) text_from_ = next_;
        extra_ = frame ? kDim : 0;
        const int u = uniform_look(p.content);
        uniform_ = u >= 0 ? u | extra_ : -1;
    }

    // The taker had enough: nothing more goes into the block.
    bool stopped() const { return stopped_; }
    uint64_t next_row() const { return next_; }

    void rule(uint32_t page) {
        if (keeps(next_)) layouter_.add_rule(page, cols_, block_);
        end_row_counted();
    }

    // Rows of lines passed over without being laid out, before the window,
    // and the characters they show.
    void pass(uint64_t rows, uint64_t shown) {
        next_ += rows;
        chars_ = static_cast<uint32_t>(shown);
    }

    // A line, or a part of one; false once stopped.
    bool line(const twdoc::Line &l) {
        if (l.begins) {
            begin_line();
            col_ = 0;
        }
        for (const twdoc::Span &s : l.spans) {
            blanks(s.column - col_);
            switch (s.kind) {
                case twdoc::Span::text:
                case twdoc::Span::command:
                    text(s.utf8, look_of(s.attrs) | extra_);
                    break;
                case twdoc::Span::tab:
                    blanks(s.width);
                    break;
                case twdoc::Span::hyphen:
                case twdoc::Span::hard_space:
                    repeat(s.utf8, s.width, look_of(s.attrs) | extra_);
                    break;
            }
            col_ = s.column + s.width;
            if (stopped_) return false;
        }
        if (l.ends) end_line();
        return !stopped_;
    }

    // After the last line: the last slice. A paragraph without lines of its
    // own (at the document's end) is only its frame.
    uint64_t finish(bool text) {
        if (next_ == 0 || (text && next_ == text_from_)) {
            begin_row();
            end_row();
        }
        if (stopped_) return 0;
        block_.last = true;
        take_.take(block_);
        return next_;
    }

    // The row that shows visible character `chars`, as Block::row_of.
    void find(uint32_t chars) {
        finding_ = true;
        target_ = chars;
    }
    uint64_t found() const { return found_ ? *found_ : (next_ > 0 ? next_ - 1 : 0); }

private:
    bool keeps(uint64_t row) const { return max_ > 0 && row >= from_ && row - from_ < max_; }

    void reset() {
        block_.text.clear();
        block_.rows.clear();
        block_.runs.clear();
        block_.hits_for = 0;
        block_.hits.clear();
        block_.first = from_;
        block_.last = false;
    }

    void text(std::string_view t, uint8_t look) {
        for (size_t i = 0; i < t.size() && !stopped_;) {
            const auto b = static_cast<unsigned char>(t[i]);
            if (uniform_ >= 0 && b >= 0x20 && b < 0x7F) {
                i = stretch(t, i);
                continue;
            }
            if (b < 0x80) {
                if (b == ' ')
                    blank();
                else
                    glyph(t.substr(i, 1), b >= 0x20 && b != 0x7F, look);
                ++i;
                continue;
            }
            size_t len = 1;
            const char32_t c = decode(t, i, len);
            glyph(t.substr(i, len), layouter_.shows(c), look);
            i += len;
        }
    }

    // `n` of the same character.
    void repeat(std::string_view g, uint64_t n, uint8_t look) {
        size_t len = 1;
        const bool shown = layouter_.shows(decode(g, 0, len));
        for (; n > 0 && !stopped_; --n) glyph(g, shown, look);
    }

    // Printable ASCII of a paragraph of one look, up to the row's end, at
    // once: the common case.
    size_t stretch(std::string_view t, size_t i) {
        if (cells_ >= width_) {
            end_row();
            begin_row();
            if (stopped_) return t.size();
        }
        const size_t stop = std::min(t.size(), i + (width_ - cells_));
        size_t j = i, first = SIZE_MAX;
        uint32_t visible = 0;
        for (; j < stop; ++j) {
            const auto b = static_cast<unsigned char>(t[j]);
            if (b < 0x20 || b >= 0x7F) break;
            if (b != ' ') {
                ++visible;
                if (first == SIZE_MAX) first = j;
            }
        }
        if (keeping_) {
            if (!seen_ && uniform_ > 0 && first != SIZE_MAX)
                block_.runs.push_back(Run{static_cast<uint32_t>(cells_ + (first - i)), static_cast<uint8_t>(uniform_)});
            block_.text.append(t.substr(i, j - i));
        }
        if (visible) seen_ = true;
        if (!frame_) chars_ += visible;
        cells_ += static_cast<uint32_t>(j - i);
        return j;
    }

    void begin_line() {
        pending_ = 0;
        prev_look_ = -1;
        begin_row();
    }

    void end_line() {
        flush_blanks(0);  // trailing blanks have no look
        end_row();
    }

    void begin_row() {
        if (stopped_) return;
        if (max_ > 0 && next_ >= from_ && next_ - from_ == max_) {
            // The window is full and a row past it begins.
            if (!take_.take(block_)) {
                stopped_ = true;
                return;
            }
            if (overlap_ && !block_.rows.empty()) {
                // The next slice begins with this one's last row.
                Row last = block_.rows.back();
                std::string text = block_.text.substr(last.text, last.bytes);
                std::vector<Run> runs(block_.runs.begin() + last.run, block_.runs.begin() + last.run + last.runs);
                from_ += max_ - 1;
                reset();
                block_.text = std::move(text);
                block_.runs = std::move(runs);
                last.text = 0;
                last.run = 0;
                block_.rows.push_back(last);
            } else {
                from_ += max_;
                reset();
            }
        }
        keeping_ = keeps(next_);
        row_ = Row{};
        row_.chars = chars_;
        row_.frame = frame_;
        if (keeping_) {
            row_.text = static_cast<uint32_t>(block_.text.size());
            row_.run = static_cast<uint32_t>(block_.runs.size());
        }
        cells_ = 0;
        last_look_ = 0;
        seen_ = false;
    }

    void end_row() {
        if (stopped_) return;
        if (keeping_) {
            row_.bytes = static_cast<uint32_t>(block_.text.size()) - row_.text;
            row_.runs = static_cast<uint32_t>(block_.runs.size()) - row_.run;
            row_.cells = cells_;
            block_.rows.push_back(row_);
        }
        if (finding_ && !found_ && !row_.frame && chars_ > target_ && target_ > 0) found_ = next_;
        if (finding_ && !found_ && target_ == 0) found_ = 0;
        ++next_;
    }

    void end_row_counted() {
        if (finding_ && !found_ && target_ == 0) found_ = 0;
        ++next_;
    }

    // One cell of the row, which goes on in the next row when it is full.
    void cell(std::string_view bytes, uint8_t look, bool visible) {
        if (cells_ >= width_) {
            end_row();
            begin_row();
            if (stopped_) return;
        }
        if (keeping_) {
            if (uniform_ >= 0) {
                // The paragraph's one look from its first visible character
                // in the row on, blanks included.
                if (visible && !seen_ && uniform_ > 0) block_.runs.push_back(Run{cells_, static_cast<uint8_t>(uniform_)});
            } else if (look != last_look_) {
                block_.runs.push_back(Run{cells_, look});
                last_look_ = look;
            }
            block_.text.append(bytes);
        }
        if (visible) {
            seen_ = true;
            if (!frame_) ++chars_;
        }
        ++cells_;
    }

    void blank() {
        if (uniform_ >= 0)
            cell(" ", 0, false);
        else
            ++pending_;  // its look is known at the next visible character
    }

    void blanks(uint64_t n) {
        if (uniform_ < 0) {
            pending_ += n;
            return;
        }
        for (; n > 0 && !stopped_; --n) cell(" ", 0, false);
    }

    void glyph(std::string_view bytes, bool shown, uint8_t look) {
        const std::string_view g = shown ? bytes : std::string_view("?");
        if (uniform_ >= 0) {
            cell(g, 0, true);
            return;
        }
        // A blank between two underlined characters is underlined.
        flush_blanks(prev_look_ >= 0 ? static_cast<uint8_t>(prev_look_ & look & kUnderline) : 0);
        cell(g, look, true);
        prev_look_ = look;
    }

    void flush_blanks(uint8_t look) {
        for (; pending_ > 0 && !stopped_; --pending_) cell(" ", look, false);
    }

    const Layouter &layouter_;
    const size_t cols_;   // the screen's, which the rule spans
    const size_t width_;  // the cells of a row
    uint64_t from_;
    const size_t max_;
    const bool overlap_;
    Block &block_;
    Layouter::Taker &take_;

    uint64_t next_ = 0;  // the paragraph's row being laid out
    uint32_t chars_ = 0;
    int uniform_ = 0;  // the section's one look, or -1
    bool frame_ = false;
    uint8_t extra_ = 0;  // a look every cell of the section has
    uint64_t text_from_ = 0;  // the paragraph's first row of text
    bool stopped_ = false;
    uint64_t col_ = 0;  // the line's column the next span is measured from
    uint64_t pending_ = 0;
    int prev_look_ = -1;  // of the line's last visible character; -1 before the first
    Row row_;
    bool keeping_ = false;
    uint32_t cells_ = 0;
    uint8_t last_look_ = 0;
    bool seen_ = false;

    bool finding_ = false;
    uint32_t target_ = 0;
    std::optional<uint64_t> found_;
};

Layouter::Layouter(bool utf8) : utf8_(utf8) {}

Layouter::~Layouter() = default;

void Layouter::start(const twdoc::Paragraph &p, size_t cols, uint64_t line) {
    // The right edge comes in to a narrower screen; indents and tab stops
    // stay in their columns, so the text refills and tables keep their
    // columns as long as they fit. Set again only when the width changes:
    // G counts every paragraph's rows.
    const auto max_columns = static_cast<uint32_t>(std::min<size_t>(cols, 1u << 16));
    if (layout_.options().max_columns != max_columns) {
        twdoc::LayoutOptions o;  // the filter's margins
        o.max_columns = max_columns;
        layout_.set_options(o);
    }
    layout_.start(p, line);
}

namespace {

// The rows a line of `width` columns takes, folded at `cells`.
uint64_t rows_of(uint64_t width, size_t cells) { return width == 0 ? 1 : (width - 1) / cells + 1; }

Geometry sane(Geometry g) {
    g.cols = std::max<size_t>(g.cols, 1);
    return g;
}

}  // namespace

uint64_t Layouter::count_lines(const twdoc::Paragraph &p, const Geometry &g) {
    const size_t cells = row_cells(g);
    start(p, g.cols);
    uint64_t rows = 0, line_width = 0;
    for (; layout_.peek(line_width); layout_.skip()) rows += rows_of(line_width, cells);
    return rows;
}

uint64_t Layouter::frame_rows(const Frame &frame, const Geometry &g) {
    uint64_t rows = frame.rule_page ? 1 : 0;
    for (const twdoc::Paragraph *p : {frame.before_rule, frame.after_rule})
        if (p) rows += count_lines(*p, g);
    return rows;
}

uint64_t Layouter::run(const twdoc::Paragraph &p, const Geometry &geometry, const Frame &frame, uint64_t first,
                       size_t rows, Block &block, Taker &take, bool overlap) {
    const Geometry g = sane(geometry);
    const size_t cells = row_cells(g);
    RowBuilder builder(*this, g.cols, cells, first, rows, block, take, overlap);
    // The frame's few rows are laid out, kept or not.
    const auto running = [&](const twdoc::Paragraph *r) {
        if (!r) return true;
        builder.section(*r, true);
        start(*r, g.cols);
        twdoc::Line line;
        while (layout_.next(line))
            if (!builder.line(line)) return false;
        return true;
    };
    if (!running(frame.before_rule)) return 0;
    if (frame.rule_page) builder.rule(frame.rule_page);
    if (!running(frame.after_rule)) return 0;
    if (frame.text) {
        builder.section(p, false);
        start(p, g.cols);
        // The lines whose rows all lie before the window are only measured.
        uint64_t passed = 0, line_width = 0;
        while (builder.next_row() + passed < first && layout_.peek(line_width)) {
            const uint64_t n = rows_of(line_width, cells);
            if (first - (builder.next_row() + passed) < n) break;
            passed += n;
            layout_.skip();
        }
        if (passed > 0) builder.pass(passed, layout_.shown());
        twdoc::Line line;
        while (layout_.next(line))
            if (!builder.line(line)) return 0;
    }
    return builder.finish(frame.text);
}

void Layouter::lay_out(const twdoc::Paragraph &p, const Geometry &g, const Frame &frame, uint64_t first, size_t rows,
                       Block &block) {
    lay_out(p, g, frame, first, rows, block, [](Block &) { return false; });
}

uint64_t Layouter::count(const twdoc::Paragraph &p, const Geometry &geometry, const Frame &frame) {
    const Geometry g = sane(geometry);
    const uint64_t rows = frame_rows(frame, g);
    if (!frame.text) return std::max<uint64_t>(rows, 1);
    return rows + std::max<uint64_t>(count_lines(p, g), 1);
}

uint64_t Layouter::row_of(const twdoc::Paragraph &p, const Geometry &geometry, const Frame &frame, uint32_t chars) {
    if (chars == 0 || !frame.text) return 0;
    const Geometry g = sane(geometry);
    const size_t cells = row_cells(g);
    // The line that shows the character: the first whose lines up to it
    // show more than `chars`; then its rows.
    uint64_t row = frame_rows(frame, g), line = 0, shown = 0, line_width = 0;
    start(p, g.cols);
    for (; layout_.peek(line_width); ++line) {
        layout_.skip();
        const uint64_t after = layout_.shown();
        if (after > chars) break;
        row += rows_of(line_width, cells);
        shown = after;
    }
    if (!layout_.peek(line_width) && layout_.shown() <= chars) return row > 0 ? row - 1 : 0;
    Block none;
    struct All final : Taker {
        bool take(Block &) override { return true; }
    } all;
    RowBuilder builder(*this, g.cols, cells, UINT64_MAX, 0, none, all, false);
    builder.section(p, false);
    builder.find(chars);
    builder.pass(row, shown);
    start(p, g.cols, line);
    twdoc::Line l;
    while (layout_.next(l)) {
        builder.line(l);
        if (l.ends) break;
    }
    return builder.found();
}

void Layouter::add_rule(uint32_t page, size_t width, Block &block) const {
    const std::string label = " page " + std::to_string(page) + " ";
    const char *dash = utf8_ ? "\u2500" : "-";
    Row r;
    r.text = static_cast<uint32_t>(block.text.size());
    r.frame = true;
    r.rule = true;
    const size_t left = width > label.size() ? (width - label.size()) / 2 : 0;
    size_t cells = 0;
    for (; cells < left; ++cells) block.text += dash;
    for (size_t k = 0; k < label.size() && cells < width; ++k, ++cells) block.text += label[k];
    for (; cells < width; ++cells) block.text += dash;
    r.bytes = static_cast<uint32_t>(block.text.size()) - r.text;
    r.cells = static_cast<uint32_t>(cells);
    r.run = static_cast<uint32_t>(block.runs.size());
    r.runs = 1;
    block.runs.push_back(Run{0, kRule});
    block.rows.push_back(r);
}

// Only what takes one cell and moves the cursor as text does.
bool Layouter::shows(char32_t c) const {
    if (c < 0x80) return c >= 0x20 && c != 0x7F;
    return c >= 0xA0 && c != 0xFFFD && utf8_ && wcwidth(static_cast<wchar_t>(c)) == 1;
}

}  // namespace twless
