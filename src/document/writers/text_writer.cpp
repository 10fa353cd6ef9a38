// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/text_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "writers/command_lines.h"

namespace twdoc {

namespace {

constexpr int kColumn = TWFILTER_COLUMN_TWIPS;
constexpr size_t kHalfInch = 5;  // columns, past the last tab stop
constexpr size_t kKeptTab = 8;   // columns of a '\t' kept as it is

size_t columns(int twips) { return twips <= 0 ? 0 : static_cast<size_t>((static_cast<int64_t>(twips) + kColumn / 2) / kColumn); }

uint64_t load8(const char *p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// Characters (code points) in s[0, n): the bytes that are no UTF-8
// continuation bytes, eight at a time.
size_t chars_in(const char *s, size_t n) {
    size_t follow = 0;
    const size_t all = n;
    for (; n >= 8; s += 8, n -= 8) {
        const uint64_t x = load8(s);
        const uint64_t ones = (x & ~(x << 1) & 0x8080808080808080u) >> 7;
        follow += static_cast<size_t>((ones * 0x0101010101010101u) >> 56);
    }
    for (; n > 0; ++s, --n) follow += (static_cast<unsigned char>(*s) & 0xC0) == 0x80;
    return all - follow;
}

// Where s[from, n) first holds two blanks in a row (the first of them), or
// n; eight pairs at a time.
size_t find_double_blank(const char *s, size_t from, size_t n) {
    constexpr uint64_t blanks = 0x2020202020202020u, ones = 0x0101010101010101u, high = 0x8080808080808080u;
    size_t i = from;
    for (; i + 9 <= n; i += 8) {
        // A byte of z is 0 where a blank is followed by a blank.
        const uint64_t z = (load8(s + i) ^ blanks) | (load8(s + i + 1) ^ blanks);
        if ((z - ones) & ~z & high) break;
    }
    for (; i + 1 < n; ++i)
        if (s[i] == ' ' && s[i + 1] == ' ') return i;
    return n;
}

bool has_double_blank(const char *s, size_t n) { return find_double_blank(s, 0, n) != n; }

// The byte position in s[begin, end) after `count` characters, or end.
size_t skip_chars(const char *s, size_t begin, size_t end, size_t count) {
    size_t at = begin;
    while (end - at >= 8) {
        const uint64_t x = load8(s + at);
        const uint64_t ones = (x & ~(x << 1) & 0x8080808080808080u) >> 7;
        const size_t chars = 8 - static_cast<size_t>((ones * 0x0101010101010101u) >> 56);
        if (chars > count) break;
        count -= chars;
        at += 8;
    }
    for (; at < end; ++at) {
        if ((static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) continue;
        if (count == 0) return at;
        --count;
    }
    return end;
}

// The UTF-8 a run member stands for.
std::string_view run_text(Piece::Kind kind) { return kind == Piece::hyphen ? "-" : "\u00A0"; }

}  // namespace

void TextWriter::settle(Spot &s) const {
    for (;;) {
        if (s.piece.kind == Piece::text || s.piece.kind == Piece::command) {
            if (s.at < s.piece.utf8.size() && shown(s.piece)) return;
        } else if (s.at < s.piece.count) {
            return;
        }
        if (!s.next.next(s.piece)) {
            s.end = true;
            return;
        }
        s.at = 0;
    }
}

void TextWriter::step(Spot &s, size_t n) const {
    s.at += n;
    settle(s);
}

bool TextWriter::at_blank(const Spot &s) const {
    return !s.end && (s.piece.kind == Piece::text || s.piece.kind == Piece::command) && s.piece.utf8[s.at] == ' ';
}

void TextWriter::skip_blanks(Spot &s) const {
    while (at_blank(s)) {
        const std::string_view t = s.piece.utf8;
        size_t k = s.at;
        while (k < t.size() && t[k] == ' ') ++k;
        step(s, k - s.at);
    }
}

// The text after a tab, up to the next tab or the paragraph's end, as it
// would be set on one line (a run of blanks one gap, trailing ones none).
void TextWriter::segment(Spot s, int align_char, size_t &width, size_t &before) const {
    width = 0;
    before = SIZE_MAX;
    size_t blanks = 0;
    while (!s.end && s.piece.kind != Piece::tab) {
        if (at_blank(s)) {
            skip_blanks(s);
            blanks = 1;
            continue;
        }
        width += blanks;
        blanks = 0;
        const Piece &p = s.piece;
        if (p.kind == Piece::hyphen || p.kind == Piece::hard_space) {
            width += p.count - s.at;
            step(s, p.count - s.at);
            continue;
        }
        const std::string_view t = p.utf8.substr(s.at);
        const size_t stop = std::min(t.find(' '), t.size());
        if (before == SIZE_MAX && align_char > 0 && p.kind == Piece::text) {
            const size_t found = t.substr(0, stop).find(static_cast<char>(align_char));
            if (found != std::string_view::npos) before = width + chars_in(t.data(), found);
        }
        width += chars_in(t.data(), stop);
        step(s, stop);
    }
    if (before == SIZE_MAX) before = width;
}

// Blanks from column `col` to where the layout puts the text after a tab
// (`after` is the spot just past it); at least one.
size_t TextWriter::tab_width(const Spot &after, size_t col) const {
    if (keep_tabs_) return (col / kKeptTab + 1) * kKeptTab - col;
    const TabStop *stop = nullptr;
    for (const auto &t : format_->tabs) {
        if (columns(t.position) > col) {
            stop = &t;
            break;
        }
    }
    if (!stop) return (col / kHalfInch + 1) * kHalfInch - col;
    size_t target = columns(stop->position);
    if ((stop->kind == SO_TAB_RIGHT || stop->kind == SO_TAB_CENTER || stop->kind == SO_TAB_CHAR) && !after.end && after.piece.kind != Piece::tab) {
        size_t width = 0, before = 0;
        segment(after, stop->kind == SO_TAB_CHAR ? stop->align_char : 0, width, before);
        const size_t back = stop->kind == SO_TAB_RIGHT ? width : stop->kind == SO_TAB_CENTER ? width / 2 : before;
        target = back < target ? target - back : 0;
    }
    return target > col ? target - col : 1;
}

size_t TextWriter::word(Spot &s, size_t col, bool &has_tab, ChunkWriter *out) const {
    const size_t start = col;
    has_tab = false;
    while (!s.end && !at_blank(s)) {
        const Piece &p = s.piece;
        if (p.kind == Piece::tab) {
            has_tab = true;
            // Tabs with a tab after them have nothing to align: each goes to
            // the next stop, and once past the last stop the rest of the run
            // moves in whole steps.
            while (s.at < p.count) {
                const bool last = s.at + 1 == p.count;
                Spot after = s;
                if (last) step(after, 1);
                size_t w;
                if (keep_tabs_) {
                    w = tab_width(after, col);
                    if (out) out->buf() += '\t';
                } else {
                    w = tab_width(after, col);
                    if (out) out->repeat(" ", w);
                }
                col += w;
                ++s.at;
                const size_t left = p.count - s.at;
                const bool past_stops =
                    keep_tabs_ || format_->tabs.empty() || columns(format_->tabs.back().position) <= col;
                if (left > 1 && past_stops) {
                    const size_t step_cols = keep_tabs_ ? kKeptTab : kHalfInch;
                    if (col % step_cols == 0) {
                        const size_t bulk = left - 1;  // the last one may align what follows
                        col += bulk * step_cols;
                        if (out) {
                            if (keep_tabs_)
                                out->repeat("\t", bulk);
                            else
                                out->repeat(" ", bulk * step_cols);
                        }
                        s.at += bulk;
                    }
                }
                if (out) out->check();
            }
            settle(s);
            continue;
        }
        if (p.kind == Piece::hyphen || p.kind == Piece::hard_space) {
            const size_t n = p.count - s.at;
            if (out) out->repeat(run_text(p.kind), n);
            col += n;
            step(s, n);
            continue;
        }
        const std::string_view t = p.utf8.substr(s.at);
        const size_t stop = std::min(t.find(' '), t.size());
        col += chars_in(t.data(), stop);
        if (out) {
            out->append(t.substr(0, stop));
        }
        step(s, stop);
    }
    return col - start;
}

void TextWriter::render(const Paragraph &p, ChunkWriter &out) {
    if (p.kind == Paragraph::empty) {
        out.buf() += '\n';
        return;
    }
    format_ = &p.format;
    Spot s{p.content.cursor(), Piece{}, 0, false};
    s.piece.utf8 = {};
    settle(s);
    // Leading blanks shift the first line.
    size_t lead = 0;
    while (at_blank(s)) {
        const std::string_view t = s.piece.utf8;
        size_t k = s.at;
        while (k < t.size() && t[k] == ' ') ++k;
        lead += k - s.at;
        step(s, k - s.at);
    }
    if (s.end) {
        out.buf() += '\n';  // no words: one empty line
        return;
    }
    const size_t first_col = columns(p.format.first) + lead;
    const size_t rest_col = columns(p.rest_left);
    const int right = std::min(margin_right_ - p.format.right, right_edge_);
    const size_t end_col = std::max(columns(right), std::max(first_col, rest_col) + 20);
    const int align = p.format.align;

    // The common paragraph, one run of text whose words are single-spaced,
    // in a loop of its own.
    if (s.piece.kind == Piece::text && s.next.at_end()) {
        const std::string_view t = s.piece.utf8;
        size_t n = t.size();
        while (n > s.at && t[n - 1] == ' ') --n;
        if (!has_double_blank(t.data() + s.at, n - s.at)) {
            fill_single_spaced(t.data(), s.at, n, first_col, rest_col, end_col, align, out);
            return;
        }
        // A run of blanks is one gap: the text with each run made one blank.
        flat_.clear();
        for (size_t k = s.at; k < n;) {
            const size_t d = find_double_blank(t.data(), k, n);
            flat_.append(t.data() + k, d == n ? n - k : d + 1 - k);
            for (k = d; k < n && t[k] == ' ';) ++k;
        }
        fill_single_spaced(flat_.data(), 0, flat_.size(), first_col, rest_col, end_col, align, out);
        return;
    }

    bool first = true;
    while (!s.end) {
        const size_t start = first ? first_col : rest_col;
        first = false;
        // Fill the line greedily; a word wider than the line stands alone.
        const Spot line = s;
        size_t col = start, words = 0;
        bool tabbed = false;
        // Words inside one text piece are measured in a tight loop; `plain`
        // stays true while the whole line lies in the piece it began in.
        const char *const line_text = line.piece.kind == Piece::text ? line.piece.utf8.data() : nullptr;
        bool plain = line_text != nullptr;
        bool single = false;  // the line was taken whole, its gaps single blanks
        const char *line_end = nullptr;
        while (!s.end) {
            if (s.piece.kind == Piece::text) {
                const char *t = s.piece.utf8.data();
                const size_t n = s.piece.utf8.size();
                size_t i = s.at;
                bool full = false;
                if (words == 0 && end_col > col) {
                    // The whole line at once when its words are single-spaced
                    // and it ends inside this piece: up to the last blank
                    // within the room.
                    const size_t room = end_col - col;
                    const size_t past = skip_chars(t, i, n, room);
                    size_t e = past;
                    // The rest of the paragraph's last piece fits: the last line.
                    const bool rest = past == n && s.next.at_end();
                    if (rest) {
                        while (e > i && t[e - 1] == ' ') --e;
                    } else if (past < n && t[past] != ' ') {
                        const void *blank = memrchr(t + i, ' ', past - i);
                        e = blank ? static_cast<size_t>(static_cast<const char *>(blank) - t) : i;
                    }
                    if ((past < n || rest) && e > i && t[e - 1] != ' ' && t[i] != ' ' &&
                        !has_double_blank(t + i, e - i)) {
                        size_t gaps = 1;  // only justified lines need the number
                        if (align == SO_ALIGN_JUSTIFY)
                            for (size_t k = i; k < e; ++k) gaps += t[k] == ' ';
                        // Short of the whole room by what lies after the line's end.
                        col += past < n ? room - chars_in(t + e, past - e) : chars_in(t + i, e - i);
                        words = gaps;
                        single = true;
                        line_end = t + e;
                        i = e;
                        while (i < n && t[i] == ' ') ++i;
                        if (t != line_text) plain = false;
                        step(s, i - s.at);
                        break;
                    }
                }
                while (!full) {
                    // Words are short: one pass finds the blank and counts.
                    size_t e = i, w = 0;
                    for (; e < n && t[e] != ' '; ++e) w += (static_cast<unsigned char>(t[e]) & 0xC0) != 0x80;
                    if (e == n) break;  // the word may go on in the next piece
                    const size_t gap = words ? 1 : 0;
                    if (words && col + gap + w > end_col) {
                        full = true;
                        break;
                    }
                    col += gap + w;
                    ++words;
                    line_end = t + e;
                    i = e;
                    while (i < n && t[i] == ' ') ++i;
                    if (i == n) break;
                }
                if (t != line_text) plain = false;
                step(s, i - s.at);
                if (full) break;
                if (s.end || at_blank(s)) continue;
            }
            plain = false;
            const Spot before = s;
            const size_t gap = words ? 1 : 0;
            bool has_tab = false;
            const size_t w = word(s, col + gap, has_tab, nullptr);
            if (words && col + gap + w > end_col) {
                s = before;
                break;
            }
            col += gap + w;
            tabbed = tabbed || has_tab;
            ++words;
            skip_blanks(s);
        }
        const bool last = s.end;
        const size_t room = end_col > col ? end_col - col : 0;
        size_t pad = start, stretch = 0;
        if (align == SO_ALIGN_RIGHT && !tabbed) pad += room;
        if (align == SO_ALIGN_CENTER && !tabbed) pad += room / 2;
        if (align == SO_ALIGN_JUSTIFY && !last && !tabbed && words > 1) stretch = room;
        out.repeat(" ", pad);
        if (plain && stretch == 0) {
            // The line as it stands in the text, if its gaps are single blanks.
            const std::string_view bytes(line.piece.utf8.data() + line.at,
                                         static_cast<size_t>(line_end - line.piece.utf8.data()) - line.at);
            if (single || !has_double_blank(bytes.data(), bytes.size())) {
                out.append(bytes);
                out.buf() += '\n';
                out.check();
                continue;
            }
        }
        // Spread the stretch evenly, the wider gaps to the left.
        const size_t gaps = words - 1;
        const size_t even = gaps ? stretch / gaps : 0, wider = gaps ? stretch % gaps : 0;
        Spot w = line;
        size_t at = pad;
        for (size_t k = 0; k < words; ++k) {
            if (k > 0) {
                const size_t g = k - 1 < wider ? even + 2 : even + 1;
                out.repeat(" ", g);
                at += g;
            }
            bool has_tab = false;
            at += word(w, at, has_tab, &out);
            skip_blanks(w);
        }
        out.buf() += '\n';
        out.check();
    }
}

// Lines of s[i, n), words separated by single blanks, none at either end:
// each line up to the last blank within the room, or the first word alone
// when it is wider, as the general fill sets them.
void TextWriter::fill_single_spaced(const char *s, size_t i, size_t n, size_t first_col, size_t rest_col,
                                    size_t end_col, int align, ChunkWriter &out) {
    size_t start = first_col;
    for (;;) {
        const size_t room = end_col > start ? end_col - start : 0;
        const size_t past = skip_chars(s, i, n, room);
        size_t e = past;
        if (past < n && s[past] != ' ') {
            const void *blank = past > i ? memrchr(s + i, ' ', past - i) : nullptr;
            if (blank) {
                e = static_cast<size_t>(static_cast<const char *>(blank) - s);
            } else {
                blank = std::memchr(s + past, ' ', n - past);
                e = blank ? static_cast<size_t>(static_cast<const char *>(blank) - s) : n;
            }
        }
        const bool last = e >= n;
        size_t pad = start;
        std::string &b = out.buf();
        if (align == SO_ALIGN_RIGHT || align == SO_ALIGN_CENTER || align == SO_ALIGN_JUSTIFY) {
            const size_t col = start + chars_in(s + i, e - i);
            const size_t left = end_col > col ? end_col - col : 0;
            if (align == SO_ALIGN_RIGHT) pad += left;
            if (align == SO_ALIGN_CENTER) pad += left / 2;
            if (align == SO_ALIGN_JUSTIFY && !last && left > 0) {
                size_t gaps = 0;
                for (size_t k = i; k < e; ++k) gaps += s[k] == ' ';
                if (gaps > 0) {
                    // Spread the stretch evenly, the wider gaps to the left.
                    b.append(pad, ' ');
                    const size_t even = left / gaps, wider = left % gaps;
                    size_t from = i, gap = 0;
                    for (size_t k = i; k < e; ++k) {
                        if (s[k] != ' ') continue;
                        b.append(s + from, k - from);
                        b.append(gap++ < wider ? even + 2 : even + 1, ' ');
                        from = k + 1;
                    }
                    b.append(s + from, e - from);
                    b += '\n';
                    out.check();
                    i = e + 1;
                    start = rest_col;
                    continue;
                }
            }
        }
        b.append(pad, ' ');
        b.append(s + i, e - i);
        b += '\n';
        out.check();
        if (last) return;
        i = e + 1;
        start = rest_col;
    }
}

void TextWriter::render_lines(const Paragraph &p, ChunkWriter &out) {
    std::vector<Content> lines;
    if (show_commands_ && p.kind != Paragraph::empty) lines = command_lines(p.content);
    if (lines.empty()) {
        render(p, out);
        return;
    }
    // Each line filled on its own, those after the first as a paragraph's
    // later lines are.
    Paragraph line;
    line.kind = p.kind;
    line.role = p.role;
    line.page = p.page;
    line.format = p.format;
    line.rest_left = p.rest_left;
    line.rest_right = p.rest_right;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k == 1) line.format.first = p.rest_left;
        line.content = std::move(lines[k]);
        render(line, out);
    }
}

void TextWriter::write_paragraph(const Paragraph &p, ByteSink &to) {
    ChunkWriter out(chunk_, to);
    render_lines(p, out);
    out.flush();
}

void TextWriter::open_page(const Paragraph *header, bool first, ByteSink &to) {
    ChunkWriter out(chunk_, to);
    if (!first) out.append("\f\n");
    if (header) {
        render_lines(*header, out);
        out.buf() += '\n';
    }
    out.flush();
}

void TextWriter::close_page(const Paragraph *footer, ByteSink &to) {
    if (!footer) return;
    ChunkWriter out(chunk_, to);
    out.buf() += '\n';
    render_lines(*footer, out);
    out.flush();
}

}  // namespace twdoc
