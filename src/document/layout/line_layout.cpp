// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "layout/line_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace twdoc {

namespace {

constexpr int64_t kColumn = TWFILTER_COLUMN_TWIPS;
constexpr uint64_t kHalfInch = 5;  // columns, past the last tab stop
constexpr uint64_t kKeptTab = 8;   // columns of a kept tab
constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u, kBlanks = 0x2020202020202020u;

uint64_t columns(int64_t twips) { return twips <= 0 ? 0 : static_cast<uint64_t>((twips + kColumn / 2) / kColumn); }

uint64_t load8(const char *p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// The UTF-8 continuation bytes among eight, as their high bits.
uint64_t follow_bytes(uint64_t x) { return x & ~(x << 1) & kHigh; }

// Characters (code points) in s[0, n): the bytes that are no UTF-8
// continuation bytes, eight at a time.
size_t chars_in(const char *s, size_t n) {
    size_t follow = 0;
    const size_t all = n;
    for (; n >= 8; s += 8, n -= 8) follow += static_cast<size_t>(((follow_bytes(load8(s)) >> 7) * kOnes) >> 56);
    for (; n > 0; ++s, --n) follow += (static_cast<unsigned char>(*s) & 0xC0) == 0x80;
    return all - follow;
}

// Characters in s[0, n) other than blanks.
size_t shown_in(const char *s, size_t n) {
    size_t hidden = 0;
    const size_t all = n;
    for (; n >= 8; s += 8, n -= 8) {
        const uint64_t x = load8(s);
        const uint64_t z = x ^ kBlanks;
        const uint64_t blank = ~(((z & ~kHigh) + ~kHigh) | z) & kHigh;  // exactly the bytes that are blanks
        hidden += static_cast<size_t>(std::popcount(follow_bytes(x) | blank));
    }
    for (; n > 0; ++s, --n) hidden += *s == ' ' || (static_cast<unsigned char>(*s) & 0xC0) == 0x80;
    return all - hidden;
}

// Where s[from, n) first holds two blanks in a row (the first of them), or
// n; eight pairs at a time.
size_t find_double_blank(const char *s, size_t from, size_t n) {
    size_t i = from;
    for (; i + 9 <= n; i += 8) {
        // A byte of z is 0 where a blank is followed by a blank.
        const uint64_t z = (load8(s + i) ^ kBlanks) | (load8(s + i + 1) ^ kBlanks);
        if ((z - kOnes) & ~z & kHigh) break;
    }
    for (; i + 1 < n; ++i)
        if (s[i] == ' ' && s[i + 1] == ' ') return i;
    return n;
}

bool has_double_blank(const char *s, size_t n) { return find_double_blank(s, 0, n) != n; }

// The byte position in s[begin, end) after `count` characters, or end;
// `taken` is the characters passed.
size_t skip_chars(const char *s, size_t begin, size_t end, uint64_t count, uint64_t &taken) {
    const uint64_t wanted = count;
    size_t at = begin;
    while (end - at >= 8) {
        const size_t chars = 8 - static_cast<size_t>(((follow_bytes(load8(s + at)) >> 7) * kOnes) >> 56);
        if (chars > count) break;
        count -= chars;
        at += 8;
    }
    for (; at < end; ++at) {
        if ((static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) continue;
        if (count == 0) break;
        --count;
    }
    taken = wanted - count;
    return at;
}

// The UTF-8 a run member stands for.
std::string_view run_text(Piece::Kind kind) { return kind == Piece::hyphen ? "-" : "\u00A0"; }

}  // namespace

// ---------------------------------------------------------------------------
// Positions in the text

void LineLayout::Engine::settle(Spot &s) const {
    for (;;) {
        if (s.piece.kind == Piece::text || s.piece.kind == Piece::command) {
            if (s.at < s.piece.utf8.size() && shows(s.piece)) return;
        } else if (s.at < s.piece.count) {
            return;
        }
        if (!s.next.next(s.piece)) {
            s.end = true;
            return;
        }
        ++s.index;
        s.at = 0;
    }
}

void LineLayout::Engine::step(Spot &s, size_t n) const {
    s.at += n;
    settle(s);
}

bool LineLayout::Engine::at_blank(const Spot &s) const {
    return !s.end && (s.piece.kind == Piece::text || s.piece.kind == Piece::command) && s.piece.utf8[s.at] == ' ';
}

void LineLayout::Engine::skip_blanks(Spot &s) const {
    while (at_blank(s)) {
        const std::string_view t = s.piece.utf8;
        size_t k = s.at;
        while (k < t.size() && t[k] == ' ') ++k;
        step(s, k - s.at);
    }
}

// ---------------------------------------------------------------------------
// Words and tabs

// The text after a tab, up to the next tab or the paragraph's end, as it
// would be set on one line (a run of blanks one gap, trailing ones none).
void LineLayout::Engine::segment(Spot s, int align_char, uint64_t &width, uint64_t &before) const {
    width = 0;
    before = UINT64_MAX;
    uint64_t blanks = 0;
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
        if (before == UINT64_MAX && align_char > 0 && p.kind == Piece::text) {
            const size_t found = t.substr(0, stop).find(static_cast<char>(align_char));
            if (found != std::string_view::npos) before = width + chars_in(t.data(), found);
        }
        width += chars_in(t.data(), stop);
        step(s, stop);
    }
    if (before == UINT64_MAX) before = width;
}

// Blanks from column `col` to where the layout puts the text after a tab
// (`after` is the spot just past it); at least one.
uint64_t LineLayout::Engine::tab_width(const Spot &after, uint64_t col) const {
    if (options.keep_tabs) return (col / kKeptTab + 1) * kKeptTab - col;
    const TabStop *stop = nullptr;
    for (const auto &t : format_->tabs) {
        if (columns(t.position) > col) {
            stop = &t;
            break;
        }
    }
    if (!stop) return (col / kHalfInch + 1) * kHalfInch - col;
    uint64_t target = columns(stop->position);
    if ((stop->kind == SO_TAB_RIGHT || stop->kind == SO_TAB_CENTER || stop->kind == SO_TAB_CHAR) && !after.end &&
        after.piece.kind != Piece::tab) {
        uint64_t width = 0, before = 0;
        segment(after, stop->kind == SO_TAB_CHAR ? stop->align_char : 0, width, before);
        const uint64_t back = stop->kind == SO_TAB_RIGHT ? width : stop->kind == SO_TAB_CENTER ? width / 2 : before;
        target = back < target ? target - back : 0;
    }
    return target > col ? target - col : 1;
}

uint64_t LineLayout::Engine::tab_run(Spot &s, uint64_t &col) const {
    const Piece &p = s.piece;
    uint64_t tabs = 0;
    // Tabs with a tab after them have nothing to align: each goes to the
    // next stop, and once past the last stop the rest of the run moves in
    // whole steps.
    while (s.at < p.count) {
        if (s.at + 1 == p.count) {
            Spot after = s;
            step(after, 1);
            col += tab_width(after, col);
        } else {
            col += tab_width(s, col);
        }
        ++s.at;
        ++tabs;
        const size_t left = p.count - s.at;
        const bool past_stops =
            options.keep_tabs || format_->tabs.empty() || columns(format_->tabs.back().position) <= col;
        if (left > 1 && past_stops) {
            const uint64_t step_cols = options.keep_tabs ? kKeptTab : kHalfInch;
            if (col % step_cols == 0) {
                const size_t bulk = left - 1;  // the last one may align what follows
                col += bulk * step_cols;
                s.at += bulk;
                tabs += bulk;
            }
        }
    }
    settle(s);
    return tabs;
}

uint64_t LineLayout::Engine::word(Spot &s, uint64_t col, bool &has_tab) const {
    const uint64_t start = col;
    has_tab = false;
    while (!s.end && !at_blank(s)) {
        const Piece &p = s.piece;
        if (p.kind == Piece::tab) {
            has_tab = true;
            tab_run(s, col);
            continue;
        }
        if (p.kind == Piece::hyphen || p.kind == Piece::hard_space) {
            const size_t n = p.count - s.at;
            col += n;
            step(s, n);
            continue;
        }
        const std::string_view t = p.utf8.substr(s.at);
        const size_t stop = std::min(t.find(' '), t.size());
        col += chars_in(t.data(), stop);
        step(s, stop);
    }
    return col - start;
}

// ---------------------------------------------------------------------------
// Starting a paragraph

void LineLayout::Engine::start(const Paragraph &p, uint64_t line) {
    format_ = &p.format;
    number = 0;
    done_ = false;
    measured_ = false;
    laying_ = false;
    shown_ = 0;
    mode_ = Mode::empty;
    if (p.kind != Paragraph::empty) {
        Spot s{p.content.cursor(), Piece{}, 0, 0, false};
        s.piece.utf8 = {};
        settle(s);
        // Leading blanks shift the first line.
        uint64_t lead = 0;
        while (at_blank(s)) {
            const std::string_view t = s.piece.utf8;
            size_t k = s.at;
            while (k < t.size() && t[k] == ' ') ++k;
            lead += k - s.at;
            step(s, k - s.at);
        }
        if (!s.end) {  // else no words: one empty line
            first_col_ = columns(p.format.first) + lead;
            rest_col_ = columns(p.rest_left);
            const uint64_t right = columns(int64_t{options.margin_right} - p.format.right);
            end_col_ = std::max(std::min<uint64_t>(right, options.max_columns), std::max(first_col_, rest_col_) + 20);
            align_ = p.format.align;
            if (s.piece.kind == Piece::text && s.next.at_end()) {
                // The common paragraph, one run of text whose words are
                // single-spaced, in a loop of its own.
                const std::string_view t = s.piece.utf8;
                size_t n = t.size();
                while (n > s.at && t[n - 1] == ' ') --n;
                mode_ = Mode::single;
                piece_ = s.piece;
                start_col_ = first_col_;
                if (!has_double_blank(t.data() + s.at, n - s.at)) {
                    text_ = t.data();
                    i_ = s.at;
                    n_ = n;
                } else {
                    // A run of blanks is one gap: the text with each run made one blank.
                    flat_.clear();
                    for (size_t k = s.at; k < n;) {
                        const size_t d = find_double_blank(t.data(), k, n);
                        flat_.append(t.data() + k, d == n ? n - k : d + 1 - k);
                        for (k = d; k < n && t[k] == ' ';) ++k;
                    }
                    text_ = flat_.data();
                    i_ = 0;
                    n_ = flat_.size();
                }
                counted_i_ = i_;
            } else {
                mode_ = Mode::general;
                s_ = s;
                counted_ = s;
                first_line_ = true;
            }
        }
    }
    for (uint64_t k = 0; k < line && skip(); ++k) {
    }
}

// ---------------------------------------------------------------------------
// Measuring

bool LineLayout::Engine::measure() {
    if (measured_) return true;
    if (done_) return false;
    switch (mode_) {
    case Mode::empty:
        m_.width = 0;
        break;
    case Mode::single:
        measure_single();
        break;
    case Mode::general:
        measure_general();
        break;
    }
    measured_ = true;
    return true;
}

// The line of text_[i_, n_), whose words are separated by single blanks,
// none at either end: up to the last blank within the room, or the first
// word alone when it is wider.
void LineLayout::Engine::measure_single() {
    const char *const s = text_;
    const size_t i = i_, n = n_;
    const uint64_t start = start_col_;
    const uint64_t room = end_col_ > start ? end_col_ - start : 0;
    uint64_t chars = 0;
    const size_t past = skip_chars(s, i, n, room, chars);
    size_t e = past;
    if (past < n && s[past] != ' ') {
        const void *blank = past > i ? memrchr(s + i, ' ', past - i) : nullptr;
        if (blank) {
            e = static_cast<size_t>(static_cast<const char *>(blank) - s);
            chars -= chars_in(s + e, past - e);
        } else {
            blank = std::memchr(s + past, ' ', n - past);
            e = blank ? static_cast<size_t>(static_cast<const char *>(blank) - s) : n;
            chars += chars_in(s + past, e - past);
        }
    }
    m_.e = e;
    m_.last = e >= n;
    m_.pad = start;
    m_.stretch = 0;
    if (align_ == SO_ALIGN_RIGHT || align_ == SO_ALIGN_CENTER || align_ == SO_ALIGN_JUSTIFY) {
        const uint64_t col = start + chars;
        const uint64_t left = end_col_ > col ? end_col_ - col : 0;
        if (align_ == SO_ALIGN_RIGHT) m_.pad += left;
        if (align_ == SO_ALIGN_CENTER) m_.pad += left / 2;
        if (align_ == SO_ALIGN_JUSTIFY && !m_.last && left > 0 && std::memchr(s + i, ' ', e - i)) m_.stretch = left;
    }
    m_.width = m_.pad + chars + m_.stretch;
}

// The next line of any other paragraph, filled greedily; a word wider than
// the line stands alone.
void LineLayout::Engine::measure_general() {
    Spot s = s_;
    const Spot &line = s_;
    const uint64_t start = first_line_ ? first_col_ : rest_col_;
    const uint64_t end_col = end_col_;
    uint64_t col = start;
    size_t words = 0;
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
                const uint64_t room = end_col - col;
                uint64_t taken = 0;
                const size_t past = skip_chars(t, i, n, room, taken);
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
                    if (align_ == SO_ALIGN_JUSTIFY)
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
                    skip_blanks(s);  // the next line begins at a word
                    break;
                }
            }
            while (!full) {
                // Words are short: one pass finds the blank and counts.
                size_t e = i;
                uint64_t w = 0;
                for (; e < n && t[e] != ' '; ++e) w += (static_cast<unsigned char>(t[e]) & 0xC0) != 0x80;
                if (e == n) break;  // the word may go on in the next piece
                const uint64_t gap = words ? 1 : 0;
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
            if (s.end) continue;
            if (at_blank(s)) {
                // Blanks that begin the next piece are a gap, not a word.
                skip_blanks(s);
                continue;
            }
        }
        plain = false;
        const Spot before = s;
        const uint64_t gap = words ? 1 : 0;
        bool has_tab = false;
        const uint64_t w = word(s, col + gap, has_tab);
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
    const uint64_t room = end_col > col ? end_col - col : 0;
    uint64_t pad = start, stretch = 0;
    if (align_ == SO_ALIGN_RIGHT && !tabbed) pad += room;
    if (align_ == SO_ALIGN_CENTER && !tabbed) pad += room / 2;
    if (align_ == SO_ALIGN_JUSTIFY && !last && !tabbed && words > 1) stretch = room;
    m_.line = line;
    m_.after = s;
    m_.start = start;
    m_.col = col;
    m_.words = words;
    m_.plain = plain;
    m_.single = single;
    m_.line_end = line_end;
    m_.pad = pad;
    m_.stretch = stretch;
    m_.width = pad + (col - start) + stretch;
}

// ---------------------------------------------------------------------------
// Laying out

void LineLayout::Engine::add_span(Span::Kind kind, const Piece &piece, uint64_t column, uint64_t width,
                                  std::string_view text, uint64_t tabs) {
    Span &s = spans_.emplace_back();
    s.kind = kind;
    s.attrs = piece.attrs;
    s.type_size = piece.type_size;
    s.column = column;
    s.width = width;
    s.tabs = tabs;
    s.utf8 = text;
}

bool LineLayout::Engine::lay_out() {
    switch (mode_) {
    case Mode::empty:
        return true;
    case Mode::single: {
        const char *const s = text_;
        const size_t i = i_, e = m_.e;
        if (m_.stretch == 0) {
            add_span(Span::text, piece_, m_.pad, m_.width - m_.pad, std::string_view(s + i, e - i));
            return true;
        }
        // Spread the stretch evenly, the wider gaps to the left.
        size_t gaps = 0;
        for (size_t k = i; k < e; ++k) gaps += s[k] == ' ';
        const uint64_t even = m_.stretch / gaps, wider = m_.stretch % gaps;
        std::string &b = stretched_;
        b.clear();
        size_t from = i, gap = 0;
        for (size_t k = i; k < e; ++k) {
            if (s[k] != ' ') continue;
            b.append(s + from, k - from);
            b.append(gap++ < wider ? even + 2 : even + 1, ' ');
            from = k + 1;
        }
        b.append(s + from, e - from);
        add_span(Span::text, piece_, m_.pad, m_.width - m_.pad, b);
        return true;
    }
    case Mode::general:
        if (!laying_) {
            if (m_.plain && m_.stretch == 0) {
                // The line as it stands in the text, if its gaps are single blanks.
                const Piece &p = m_.line.piece;
                const std::string_view bytes(p.utf8.data() + m_.line.at,
                                             static_cast<size_t>(m_.line_end - p.utf8.data()) - m_.line.at);
                if (m_.single || !has_double_blank(bytes.data(), bytes.size())) {
                    add_span(Span::text, p, m_.pad, m_.col - m_.start, bytes);
                    return true;
                }
            }
            const size_t gaps = m_.words - 1;
            even_ = gaps ? m_.stretch / gaps : 0;
            wider_ = gaps ? m_.stretch % gaps : 0;
            w_ = m_.line;
            at_ = m_.pad;
            k_ = 0;
            in_word_ = false;
            laying_ = true;
        }
        return lay_out_words();
    }
    return true;
}

// The measured line word by word, each piece of a word a span; the stretch
// spread evenly over the gaps, the wider ones to the left.
bool LineLayout::Engine::lay_out_words() {
    Spot &w = w_;
    while (spans_.size() < kSpansPerPart) {
        if (!in_word_) {
            if (k_ == m_.words) return true;
            if (k_ > 0) at_ += k_ - 1 < wider_ ? even_ + 2 : even_ + 1;
            in_word_ = true;
        }
        if (w.end || at_blank(w)) {
            skip_blanks(w);
            ++k_;
            in_word_ = false;
            continue;
        }
        const Piece &p = w.piece;
        if (p.kind == Piece::tab) {
            const Piece tab = p;
            const uint64_t from = at_;
            const uint64_t tabs = tab_run(w, at_);
            add_span(Span::tab, tab, from, at_ - from, {}, tabs);
            continue;
        }
        if (p.kind == Piece::hyphen || p.kind == Piece::hard_space) {
            const size_t n = p.count - w.at;
            add_span(p.kind == Piece::hyphen ? Span::hyphen : Span::hard_space, p, at_, n, run_text(p.kind));
            at_ += n;
            step(w, n);
            continue;
        }
        const std::string_view t = p.utf8.substr(w.at);
        const size_t stop = std::min(t.find(' '), t.size());
        const uint64_t n = chars_in(t.data(), stop);
        add_span(p.kind == Piece::command ? Span::command : Span::text, p, at_, n, t.substr(0, stop));
        at_ += n;
        step(w, stop);
    }
    // The part is full; the line goes on unless only its end is left.
    Spot rest = w;
    if (in_word_ && (rest.end || at_blank(rest))) {
        skip_blanks(rest);
        return k_ + 1 == m_.words;
    }
    return !in_word_ && k_ == m_.words;
}

void LineLayout::Engine::commit() {
    measured_ = false;
    laying_ = false;
    ++number;
    switch (mode_) {
    case Mode::empty:
        done_ = true;
        break;
    case Mode::single:
        if (m_.last) {
            done_ = true;
            i_ = n_;
        } else {
            i_ = m_.e + 1;
            start_col_ = rest_col_;
        }
        break;
    case Mode::general:
        s_ = m_.after;
        first_line_ = false;
        done_ = s_.end;
        break;
    }
}

bool LineLayout::Engine::next(Line &line) {
    spans_.clear();
    line.begins = !laying_;
    if (!laying_ && !measure()) return false;
    const bool whole = lay_out();
    line.number = number;
    line.width = m_.width;
    line.ends = whole;
    line.spans = spans_;
    if (whole) commit();
    return true;
}

bool LineLayout::Engine::peek(uint64_t &width) {
    if (!measure()) return false;
    width = m_.width;
    return true;
}

bool LineLayout::Engine::skip() {
    if (!measure()) return false;
    commit();
    return true;
}

// ---------------------------------------------------------------------------
// Counting what the lines show

void LineLayout::Engine::count_to(const Spot &to) {
    Spot &c = counted_;
    const auto count = [&](size_t from, size_t until) {
        const Piece &p = c.piece;
        if (p.kind == Piece::text || p.kind == Piece::command)
            shown_ += shown_in(p.utf8.data() + from, until - from);
        else if (p.kind != Piece::tab)
            shown_ += until - from;
    };
    while (!c.end && (to.end || c.index < to.index)) {
        const size_t size = c.piece.kind == Piece::text || c.piece.kind == Piece::command ? c.piece.utf8.size()
                                                                                          : c.piece.count;
        count(c.at, size);
        c.at = size;
        settle(c);
    }
    if (!c.end && c.index == to.index && c.at < to.at) {
        count(c.at, to.at);
        c.at = to.at;
    }
}

uint64_t LineLayout::Engine::shown() {
    switch (mode_) {
    case Mode::empty:
        break;
    case Mode::single:
        shown_ += shown_in(text_ + counted_i_, i_ - counted_i_);
        counted_i_ = i_;
        break;
    case Mode::general:
        count_to(s_);
        break;
    }
    return shown_;
}

// ---------------------------------------------------------------------------
// The public face

LineLayout::LineLayout(const LayoutOptions &options) : engine_(std::make_unique<Engine>(options)) {}
LineLayout::~LineLayout() = default;
LineLayout::LineLayout(LineLayout &&) noexcept = default;
LineLayout &LineLayout::operator=(LineLayout &&) noexcept = default;

const LayoutOptions &LineLayout::options() const { return engine_->options; }
void LineLayout::set_options(const LayoutOptions &options) { engine_->options = options; }
void LineLayout::start(const Paragraph &p, uint64_t line) { engine_->start(p, line); }
bool LineLayout::next(Line &line) { return engine_->next(line); }
bool LineLayout::peek(uint64_t &width) { return engine_->peek(width); }
bool LineLayout::skip() { return engine_->skip(); }
uint64_t LineLayout::line() const { return engine_->number; }
uint64_t LineLayout::shown() { return engine_->shown(); }

}  // namespace twdoc
