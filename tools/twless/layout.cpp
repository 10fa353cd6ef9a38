// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "layout.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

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

Layouter::Layouter(bool utf8) : utf8_(utf8), output_(discard_), writer_(output_, false, false) {
    writer_.document_begins(twdoc::DocumentInfo{});  // the filter's margins
}

void Layouter::lay_out(const twdoc::Paragraph &p, size_t width, bool rule, Block &block) {
    width = std::max<size_t>(width, 1);
    block.text.clear();
    block.rows.clear();
    block.runs.clear();
    block.hits_for = 0;
    block.hits.clear();
    if (rule) add_rule(p.page, width, block);
    if (p.kind == twdoc::Paragraph::empty) {
        block.rows.push_back(Row{});
        return;
    }
    // The right edge comes in to a narrower screen; indents and tab stops
    // stay in their columns, so the text refills and tables keep their
    // columns as long as they fit.
    const int32_t edge = static_cast<int32_t>(std::min<size_t>(width, 1u << 16)) * TWFILTER_COLUMN_TWIPS;
    lines_.text.clear();
    writer_.paragraph_lines(p, edge, lines_);
    Visible visible(p.content);
    const int uniform = uniform_look(p.content);
    uint32_t chars = 0;
    const std::string_view all = lines_.text;
    size_t from = 0;
    while (from < all.size()) {
        size_t end = all.find('\n', from);
        if (end == std::string_view::npos) end = all.size();
        if (uniform >= 0)
            add_uniform_line(all.substr(from, end - from), static_cast<uint8_t>(uniform), width, chars, block);
        else
            add_line(all.substr(from, end - from), visible, width, chars, block);
        from = end + 1;
    }
    if (block.rows.empty() || (rule && block.rows.size() == 1)) block.rows.push_back(Row{static_cast<uint32_t>(block.text.size()), 0, 0, 0, 0, chars, false});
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

// A line whose visible characters all have `look`: one pass, straight into
// the block. Blanks between them take the look too (only underline shows on
// a blank).
void Layouter::add_uniform_line(std::string_view line, uint8_t look, size_t width, uint32_t &chars, Block &block) {
    size_t i = 0;
    do {
        Row r;
        r.text = static_cast<uint32_t>(block.text.size());
        r.chars = chars;
        r.run = static_cast<uint32_t>(block.runs.size());
        uint32_t cells = 0;
        bool seen = false;
        while (i < line.size() && cells < width) {
            // A stretch of printable ASCII at once.
            const size_t stop = std::min(line.size(), i + (width - cells));
            size_t j = i, first = SIZE_MAX;
            uint32_t visible = 0;
            for (; j < stop; ++j) {
                const auto b = static_cast<unsigned char>(line[j]);
                if (b < 0x20 || b >= 0x7F) break;
                if (b != ' ') {
                    ++visible;
                    if (first == SIZE_MAX) first = j;
                }
            }
            if (j > i) {
                if (!seen && look && first != SIZE_MAX) {
                    block.runs.push_back(Run{static_cast<uint32_t>(cells + (first - i)), look});
                    seen = true;
                }
                block.text.append(line.substr(i, j - i));
                cells += static_cast<uint32_t>(j - i);
                chars += visible;
                i = j;
                continue;
            }
            // Anything else is one visible character.
            if (!seen && look) block.runs.push_back(Run{cells, look});
            seen = true;
            ++chars;
            ++cells;
            size_t len = 1;
            const char32_t c = decode(line, i, len);
            if (shows(c))
                block.text.append(line.substr(i, len));
            else
                block.text += '?';
            i += len;
        }
        r.bytes = static_cast<uint32_t>(block.text.size()) - r.text;
        r.cells = cells;
        r.runs = static_cast<uint32_t>(block.runs.size()) - r.run;
        block.rows.push_back(r);
    } while (i < line.size());
}

void Layouter::add_line(std::string_view line, Visible &visible, size_t width, uint32_t &chars, Block &block) {
    glyphs_.clear();
    glyph_at_.clear();
    looks_.clear();
    blank_.clear();
    for (size_t i = 0; i < line.size();) {
        size_t len = 1;
        const char32_t c = decode(line, i, len);
        glyph_at_.push_back(static_cast<uint32_t>(glyphs_.size()));
        if (c == U' ') {
            glyphs_ += ' ';
            looks_.push_back(0);
            blank_.push_back(true);
        } else {
            looks_.push_back(look_of(visible.next()));
            blank_.push_back(false);
            if (shows(c))
                glyphs_.append(line.substr(i, len));
            else
                glyphs_ += '?';
        }
        i += len;
    }
    const size_t n = looks_.size();
    // A blank between two underlined characters is underlined.
    for (size_t k = 0; k < n;) {
        if (!blank_[k]) {
            ++k;
            continue;
        }
        size_t e = k;
        while (e < n && blank_[e]) ++e;
        if (k > 0 && e < n) {
            const uint8_t both = looks_[k - 1] & looks_[e] & kUnderline;
            for (size_t j = k; j < e; ++j) looks_[j] = both;
        }
        k = e;
    }
    glyph_at_.push_back(static_cast<uint32_t>(glyphs_.size()));
    // Rows of `width` cells.
    size_t cell = 0;
    do {
        const size_t stop = std::min(n, cell + width);
        Row r;
        r.text = static_cast<uint32_t>(block.text.size());
        r.chars = chars;
        r.cells = static_cast<uint32_t>(stop - cell);
        block.text.append(glyphs_, glyph_at_[cell], glyph_at_[stop] - glyph_at_[cell]);
        r.bytes = static_cast<uint32_t>(block.text.size()) - r.text;
        r.run = static_cast<uint32_t>(block.runs.size());
        uint8_t last = 0;
        for (size_t k = cell; k < stop; ++k) {
            if (!blank_[k]) ++chars;
            if (looks_[k] != last) {
                block.runs.push_back(Run{static_cast<uint32_t>(k - cell), looks_[k]});
                last = looks_[k];
            }
        }
        r.runs = static_cast<uint32_t>(block.runs.size()) - r.run;
        block.rows.push_back(r);
        cell = stop;
    } while (cell < n);
}

}  // namespace twless
