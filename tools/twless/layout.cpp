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

// The visible characters of a paragraph as the text format shows them: text
// other than blanks, a hyphen or hard space for each member of such a run;
// tabs and command echoes show none.
class Visible {
public:
    explicit Visible(const twdoc::Content &content) : cursor_(content.cursor()) {}

    // The attributes of the next one; 0 once there are none left.
    twdoc::AttrSet next() {
        for (;;) {
            if (have_) {
                if (piece_.kind == twdoc::Piece::text) {
                    const std::string_view t = piece_.utf8;
                    while (at_ < t.size() && t[at_] == ' ') ++at_;
                    if (at_ < t.size()) {
                        ++at_;
                        while (at_ < t.size() && (static_cast<unsigned char>(t[at_]) & 0xC0) == 0x80) ++at_;
                        return piece_.attrs;
                    }
                } else if (piece_.kind == twdoc::Piece::hyphen || piece_.kind == twdoc::Piece::hard_space) {
                    if (at_ < piece_.count) {
                        ++at_;
                        return piece_.attrs;
                    }
                }
            }
            if (!cursor_.next(piece_)) return 0;
            have_ = true;
            at_ = 0;
        }
    }

private:
    twdoc::Content::Cursor cursor_;
    twdoc::Piece piece_;
    size_t at_ = 0;
    bool have_ = false;
};

size_t Block::row_of(uint32_t chars) const {
    if (chars == 0 || rows.empty()) return 0;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        if (!rows[r].rule && rows[r + 1].chars > chars) return r;
    return rows.size() - 1;
}

// The writer's output, as it comes in chunks, cut into rows: a line into
// rows of `width` cells, each cell with its look. Only the rows of the
// window [from, from + max) are kept in the block; when a row past it
// begins, the window goes to the taker and moves on, or the layout stops.
class RowSink final : public twdoc::ByteSink {
public:
    struct Stop {};  // thrown through the writer when the taker has enough

    RowSink(const Layouter &layouter, const twdoc::Paragraph &p, size_t width, uint64_t from, size_t max, Block &block,
            Layouter::Taker &take, bool overlap)
        : layouter_(layouter), visible_(p.content), uniform_(uniform_look(p.content)), width_(width), from_(from),
          max_(max), overlap_(overlap), block_(block), take_(take) {
        reset();
    }

    void write(std::string_view bytes) override {
        size_t i = 0;
        if (!carry_.empty()) {
            // The rest of a character cut at the end of the last chunk.
            const size_t want = sequence_length(static_cast<unsigned char>(carry_[0]));
            while (carry_.size() < want && i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
                carry_ += bytes[i++];
            if (carry_.size() < want && i == bytes.size()) return;
            const std::string c = std::move(carry_);
            carry_.clear();
            feed(c, true);
        }
        feed(bytes.substr(i), false);
    }

    void rule(uint32_t page) {
        if (keeps(next_)) layouter_.add_rule(page, width_, block_);
        end_row_counted();
        rule_ = true;
    }

    // After the writer: the paragraph's last row, the row of a paragraph
    // that shows nothing, and the last slice.
    uint64_t finish() {
        if (!carry_.empty()) {
            const std::string c = std::move(carry_);
            carry_.clear();
            feed(c, true);
        }
        if (open_) end_line();
        if (next_ == 0 || (rule_ && next_ == 1)) {
            begin_row();
            end_row();
        }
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
    static size_t sequence_length(unsigned char b) {
        return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    }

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

    void feed(std::string_view t, bool final) {
        for (size_t i = 0; i < t.size();) {
            const auto b = static_cast<unsigned char>(t[i]);
            if (!open_) begin_line();
            if (b == '\n') {
                end_line();
                ++i;
                continue;
            }
            if (uniform_ >= 0 && b >= 0x20 && b < 0x7F) {
                i = stretch(t, i);
                continue;
            }
            if (b < 0x80) {
                if (b == ' ')
                    blank();
                else
                    glyph(t.substr(i, 1), b >= 0x20 && b != 0x7F);
                ++i;
                continue;
            }
            const size_t n = sequence_length(b);
            if (!final && n > 1 && i + n > t.size()) {
                bool cut = true;  // only continuation bytes follow: the chunk ends inside the character
                for (size_t k = i + 1; k < t.size(); ++k) cut = cut && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80;
                if (cut) {
                    carry_.assign(t.substr(i));
                    return;
                }
            }
            size_t len = 1;
            const char32_t c = decode(t, i, len);
            if (c == U' ')
                blank();
            else
                glyph(t.substr(i, len), layouter_.shows(c));
            i += len;
        }
    }

    // Printable ASCII of a paragraph of one look, up to the row's end, at
    // once: the common case.
    size_t stretch(std::string_view t, size_t i) {
        if (cells_ >= width_) {
            end_row();
            begin_row();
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
        chars_ += visible;
        cells_ += static_cast<uint32_t>(j - i);
        return j;
    }

    void begin_line() {
        open_ = true;
        pending_ = 0;
        prev_look_ = -1;
        begin_row();
    }

    void end_line() {
        flush_blanks(0);  // trailing blanks have no look
        end_row();
        open_ = false;
    }

    void begin_row() {
        if (max_ > 0 && next_ >= from_ && next_ - from_ == max_) {
            // The window is full and a row past it begins.
            if (!take_.take(block_)) throw Stop{};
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
        if (keeping_) {
            row_.text = static_cast<uint32_t>(block_.text.size());
            row_.run = static_cast<uint32_t>(block_.runs.size());
        }
        cells_ = 0;
        last_look_ = 0;
        seen_ = false;
    }

    void end_row() {
        if (keeping_) {
            row_.bytes = static_cast<uint32_t>(block_.text.size()) - row_.text;
            row_.runs = static_cast<uint32_t>(block_.runs.size()) - row_.run;
            row_.cells = cells_;
            block_.rows.push_back(row_);
        }
        if (finding_ && !found_ && !row_.rule && chars_ > target_ && target_ > 0) found_ = next_;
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
            ++chars_;
        }
        ++cells_;
    }

    void blank() {
        if (uniform_ >= 0)
            cell(" ", 0, false);
        else
            ++pending_;  // its look is known at the next visible character
    }

    void glyph(std::string_view bytes, bool shown) {
        const std::string_view g = shown ? bytes : std::string_view("?");
        if (uniform_ >= 0) {
            cell(g, 0, true);
            return;
        }
        const uint8_t look = look_of(visible_.next());
        // A blank between two underlined characters is underlined.
        flush_blanks(prev_look_ >= 0 ? static_cast<uint8_t>(prev_look_ & look & kUnderline) : 0);
        cell(g, look, true);
        prev_look_ = look;
    }

    void flush_blanks(uint8_t look) {
        for (; pending_ > 0; --pending_) cell(" ", look, false);
    }

    const Layouter &layouter_;
    Visible visible_;
    const int uniform_;
    const size_t width_;
    uint64_t from_;
    const size_t max_;
    const bool overlap_;
    Block &block_;
    Layouter::Taker &take_;

    uint64_t next_ = 0;  // the paragraph's row being laid out
    uint32_t chars_ = 0;
    bool rule_ = false;
    bool open_ = false;  // within a line
    uint64_t pending_ = 0;
    int prev_look_ = -1;  // of the line's last visible character; -1 before the first
    Row row_;
    bool keeping_ = false;
    uint32_t cells_ = 0;
    uint8_t last_look_ = 0;
    bool seen_ = false;
    std::string carry_;

    bool finding_ = false;
    uint32_t target_ = 0;
    std::optional<uint64_t> found_;
};

Layouter::Layouter(bool utf8) : utf8_(utf8), output_(discard_), writer_(output_, false, false) {
    writer_.document_begins(twdoc::DocumentInfo{});  // the filter's margins
}

Layouter::~Layouter() = default;

uint64_t Layouter::run(const twdoc::Paragraph &p, size_t width, bool rule, uint64_t first, size_t rows, Block &block,
                       Taker &take, bool overlap, uint64_t *row_of_chars, uint32_t chars) {
    width = std::max<size_t>(width, 1);
    RowSink sink(*this, p, width, first, rows, block, take, overlap);
    if (row_of_chars) sink.find(chars);
    try {
        if (rule) sink.rule(p.page);
        if (p.kind != twdoc::Paragraph::empty) {
            // The right edge comes in to a narrower screen; indents and tab
            // stops stay in their columns, so the text refills and tables
            // keep their columns as long as they fit.
            const int32_t edge = static_cast<int32_t>(std::min<size_t>(width, 1u << 16)) * TWFILTER_COLUMN_TWIPS;
            writer_.paragraph_lines(p, edge, sink);
        }
        const uint64_t total = sink.finish();
        if (row_of_chars) *row_of_chars = sink.found();
        return total;
    } catch (const RowSink::Stop &) {
        return 0;
    }
}

void Layouter::lay_out(const twdoc::Paragraph &p, size_t width, bool rule, uint64_t first, size_t rows,
                       Block &block) {
    lay_out(p, width, rule, first, rows, block, [](Block &) { return false; });
}

uint64_t Layouter::count(const twdoc::Paragraph &p, size_t width, bool rule) {
    Block none;
    return lay_out(p, width, rule, UINT64_MAX, 0, none, [](Block &) { return true; });
}

uint64_t Layouter::row_of(const twdoc::Paragraph &p, size_t width, bool rule, uint32_t chars) {
    Block none;
    struct All final : Taker {
        bool take(Block &) override { return true; }
    } all;
    uint64_t row = 0;
    run(p, width, rule, UINT64_MAX, 0, none, all, false, &row, chars);
    return row;
}

void Layouter::add_rule(uint32_t page, size_t width, Block &block) const {
    const std::string label = " page " + std::to_string(page) + " ";
    const char *dash = utf8_ ? "\u2500" : "-";
    Row r;
    r.text = static_cast<uint32_t>(block.text.size());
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
