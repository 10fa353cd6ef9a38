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

using fill::chars_in;
using fill::find_double_blank;
using fill::follow_bytes;
using fill::has_double_blank;
using fill::kBlanks;
using fill::kHigh;
using fill::kOnes;
using fill::load8;
using fill::run_text;
using fill::skip_chars;

uint64_t columns(int64_t twips) { return twips <= 0 ? 0 : static_cast<uint64_t>((twips + kColumn / 2) / kColumn); }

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

// Whether s[0, n) is all ASCII, eight bytes at a time.
bool ascii(const char *s, size_t n) {
    for (; n >= 8; s += 8, n -= 8)
        if (load8(s) & kHigh) return false;
    for (; n > 0; ++s, --n)
        if (static_cast<unsigned char>(*s) & 0x80) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Positions in the text

void LineEngine::settle(Spot &s) const {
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

void LineEngine::step(Spot &s, size_t n) const {
    s.at += n;
    settle(s);
}

bool LineEngine::at_blank(const Spot &s) const {
    return !s.end && (s.piece.kind == Piece::text || s.piece.kind == Piece::command) && s.piece.utf8[s.at] == ' ';
}

void LineEngine::skip_blanks(Spot &s) const {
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
void LineEngine::segment(Spot s, int align_char, uint64_t &width, uint64_t &before) const {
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
        uint64_t chars = 0;
        const size_t stop = fill::word_end(t, chars);
        if (before == UINT64_MAX && align_char > 0 && p.kind == Piece::text) {
            const size_t found = t.substr(0, stop).find(static_cast<char>(align_char));
            if (found != std::string_view::npos) before = width + chars_in(t.data(), found);
        }
        width += chars;
        step(s, stop);
    }
    if (before == UINT64_MAX) before = width;
}

// Blanks from column `col` to where the layout puts the text after a tab
// (`after` is the spot just past it); at least one.
uint64_t LineEngine::tab_width(const Spot &after, uint64_t col) const {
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

uint64_t LineEngine::tab_run(Spot &s, uint64_t &col) const {
    if (tab_next_ < tab_memo_.size()) {
        const TabMemo &m = tab_memo_[tab_next_];
        if (m.index == s.index && m.at == s.at && m.from == col) {
            ++tab_next_;
            s = m.after;
            col = m.to;
            return m.tabs;
        }
    }
    const uint64_t index = s.index, at = s.at, from = col;
    const uint64_t tabs = set_tab_run(s, col);
    if (tab_memo_.size() < kTabMemos) tab_memo_.push_back(TabMemo{index, at, from, col, tabs, s});
    return tabs;
}

uint64_t LineEngine::set_tab_run(Spot &s, uint64_t &col) const {
    const Piece &p = s.piece;
    uint64_t tabs = 0;
    // Tabs with a tab after them have nothing to align: each goes to the
    // next stop, and once past the last stop the rest of the run moves in
    // whole steps. The run's last tab looks at what follows it, which is
    // where the run leaves `s`.
    Spot after;
    while (s.at < p.count) {
        if (s.at + 1 == p.count) {
            after = s;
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
    s = after;
    return tabs;
}

uint64_t LineEngine::word(Spot &s, uint64_t col, bool &has_tab) const {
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
        uint64_t chars = 0;
        const size_t stop = fill::word_end(p.utf8.substr(s.at), chars);
        col += chars;
        step(s, stop);
    }
    return col - start;
}

// ---------------------------------------------------------------------------
// Starting a paragraph

void LineEngine::start(const Paragraph &p, uint64_t line) {
    options = next_options;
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
                ascii_ = ascii(text_ + i_, n_ - i_);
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

bool LineEngine::measure() {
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
void LineEngine::measure_single() {
    const fill::SingleLine l = fill::single_line<true>(text_, i_, n_, start_col_, end_col_, align_, ascii_);
    m_.e = l.end;
    m_.last = l.last;
    m_.pad = l.pad;
    m_.stretch = l.stretch;
    m_.width = l.pad + l.chars + l.stretch;
}

// The next line of any other paragraph, filled greedily; a word wider than
// the line stands alone.
void LineEngine::measure_general() {
    tab_memo_.clear();
    tab_next_ = 0;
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
                uint64_t w = 0;
                const size_t e = i + fill::word_end(std::string_view(t + i, n - i), w);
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

// Spread the stretch evenly, the wider gaps to the left.
std::string_view LineEngine::stretched(size_t i, size_t e, uint64_t stretch) {
    const char *const s = text_;
    size_t gaps = 0;
    for (size_t k = i; k < e; ++k) gaps += s[k] == ' ';
    const uint64_t even = stretch / gaps, wider = stretch % gaps;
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
    return b;
}

void LineEngine::commit_single() {
    measured_ = false;
    ++number;
    if (m_.last) {
        done_ = true;
        i_ = n_;
    } else {
        i_ = m_.e + 1;
        start_col_ = rest_col_;
    }
}

void LineEngine::commit() {
    switch (mode_) {
    case Mode::empty:
        measured_ = false;
        ++number;
        done_ = true;
        break;
    case Mode::single:
        commit_single();
        break;
    case Mode::general:
        measured_ = false;
        laying_ = false;
        ++number;
        s_ = m_.after;
        first_line_ = false;
        done_ = s_.end;
        break;
    }
}

bool LineEngine::next(Line &line) {
    if (mode_ == Mode::single) {
        // The common line, one span of the text as it stands.
        if (done_) return false;
        if (!measured_) measure_single();
        span_count_ = 0;
        Spans spans{*this};
        lay_out(spans);
        line.number = number;
        line.width = m_.width;
        line.begins = line.ends = true;
        line.spans = std::span<const Span>(spans_.data(), 1);
        commit_single();
        return true;
    }
    span_count_ = 0;
    line.begins = !laying_;
    if (!laying_ && !measure()) return false;
    Spans spans{*this};
    const bool whole = lay_out(spans);
    line.number = number;
    line.width = m_.width;
    line.ends = whole;
    line.spans = std::span<const Span>(spans_.data(), span_count_);
    if (whole) commit();
    return true;
}

bool LineEngine::peek(uint64_t &width) {
    if (!measure()) return false;
    width = m_.width;
    return true;
}

bool LineEngine::skip() {
    if (!measure()) return false;
    commit();
    return true;
}

// ---------------------------------------------------------------------------
// Counting what the lines show

void LineEngine::count_to(const Spot &to) {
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

uint64_t LineEngine::shown() {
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

LineLayout::LineLayout(const LayoutOptions &options) : engine_(std::make_unique<LineEngine>(options)) {}
LineLayout::~LineLayout() = default;
LineLayout::LineLayout(LineLayout &&) noexcept = default;
LineLayout &LineLayout::operator=(LineLayout &&) noexcept = default;

const LayoutOptions &LineLayout::options() const { return engine_->next_options; }
void LineLayout::set_options(const LayoutOptions &options) { engine_->next_options = options; }
void LineLayout::start(const Paragraph &p, uint64_t line) { engine_->start(p, line); }
bool LineLayout::next(Line &line) { return engine_->next(line); }
bool LineLayout::peek(uint64_t &width) { return engine_->peek(width); }
bool LineLayout::skip() { return engine_->skip(); }
uint64_t LineLayout::line() const { return engine_->number; }
uint64_t LineLayout::shown() { return engine_->shown(); }

}  // namespace twdoc
