/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The line layout's inside (twfilter/layout.hpp says what it does), for
// LineLayout and the writers.
//
// A line is found in two steps: measuring it (where it ends, how wide it
// is, how it is aligned) and laying it out (its spans). Measuring follows
// the paragraph's pieces; laying out walks the line once more only where it
// cannot hand out the text as it stands (a stretched line, a line of
// several pieces or with a run of blanks). The common paragraph, one piece
// of text, has a loop of its own: its lines are found with a search for
// the last blank within the room, and each is one span of the text itself.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <twfilter/layout.hpp>

namespace twdoc {

namespace fill {

constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u, kBlanks = 0x2020202020202020u;

inline uint64_t load8(const char *p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// The UTF-8 continuation bytes among eight, as their high bits.
inline uint64_t follow_bytes(uint64_t x) { return x & ~(x << 1) & kHigh; }

// Characters (code points) in s[0, n): the bytes that are no UTF-8
// continuation bytes, eight at a time.
inline size_t chars_in(const char *s, size_t n) {
    size_t follow = 0;
    const size_t all = n;
    for (; n >= 8; s += 8, n -= 8) follow += static_cast<size_t>(((follow_bytes(load8(s)) >> 7) * kOnes) >> 56);
    for (; n > 0; ++s, --n) follow += (static_cast<unsigned char>(*s) & 0xC0) == 0x80;
    return all - follow;
}

// The byte position in s[begin, end) after `count` characters, or end;
// `taken` is the characters passed.
inline size_t skip_chars(const char *s, size_t begin, size_t end, uint64_t count, uint64_t &taken) {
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

// The bytes of x at and above byte `k` (in memory order), as a mask.
inline uint64_t from_byte(size_t k) { return k >= 8 ? 0 : ~uint64_t{0} << (8 * k); }

// Continuation bytes among those of `mask` in x.
inline size_t follow_in(uint64_t x, uint64_t mask) {
    return static_cast<size_t>((((follow_bytes(x) & mask) >> 7) * kOnes) >> 56);
}

// Where the word at the start of `t` ends (at the first blank, or the
// end) and its characters, eight bytes at a time: the first blank among
// eight is the lowest byte the test marks, since only a blank borrows.
inline size_t word_end(std::string_view t, uint64_t &chars) {
    const char *const s = t.data();
    const size_t n = t.size();
    size_t i = 0, follow = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const auto blanks = [](uint64_t x) {
            const uint64_t z = x ^ kBlanks;
            return (z - kOnes) & ~z & kHigh;
        };
        for (; i + 8 <= n; i += 8) {
            const uint64_t x = load8(s + i);
            if (const uint64_t b = blanks(x)) {
                const size_t k = static_cast<size_t>(std::countr_zero(b)) / 8;
                follow += follow_in(x, ~from_byte(k));
                chars = i + k - follow;
                return i + k;
            }
            follow += follow_in(x, ~uint64_t{0});
        }
        if (i < n && n >= 8) {
            // The last eight bytes, those before i passed over already.
            const uint64_t x = load8(s + n - 8);
            const uint64_t seen = ~from_byte(i - (n - 8));
            if (const uint64_t b = blanks(x) & ~seen) {
                const size_t k = static_cast<size_t>(std::countr_zero(b)) / 8;
                follow += follow_in(x, ~seen & ~from_byte(k));
                chars = n - 8 + k - follow;
                return n - 8 + k;
            }
            follow += follow_in(x, ~seen);
            i = n;
        }
    }
    for (; i < n && s[i] != ' '; ++i) follow += (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    chars = i - follow;
    return i;
}

// Where s[from, n) first holds two blanks in a row (the first of them), or
// n; eight pairs at a time.
inline size_t find_double_blank(const char *s, size_t from, size_t n) {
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

inline bool has_double_blank(const char *s, size_t n) { return find_double_blank(s, 0, n) != n; }

// The UTF-8 a run member stands for.
inline std::string_view run_text(Piece::Kind kind) { return kind == Piece::hyphen ? "-" : "\u00A0"; }

// A line of text whose words are separated by single blanks, none at
// either end: it ends at `end` (a blank or the text's end), `chars` of
// text after `pad` columns, `stretch` blanks to add to its gaps.
struct SingleLine {
    size_t end;
    bool last;
    uint64_t pad, chars, stretch;
};

// The line of s[i, n) from column `start`: up to the last blank within the
// room, or the first word alone when it is wider. `ascii`: a byte is a
// character. Without kChars, `chars` is counted only where the alignment
// needs it.
template <bool kChars>
inline SingleLine single_line(const char *s, size_t i, size_t n, uint64_t start, uint64_t end_col, int align,
                              bool ascii) {
    const bool count = kChars || align != SO_ALIGN_LEFT;
    const uint64_t room = end_col > start ? end_col - start : 0;
    uint64_t chars = 0;
    const size_t past = ascii ? i + static_cast<size_t>(std::min<uint64_t>(room, n - i)) : skip_chars(s, i, n, room, chars);
    size_t e = past;
    if (past < n && s[past] != ' ') {
        const void *blank = past > i ? memrchr(s + i, ' ', past - i) : nullptr;
        if (blank) {
            e = static_cast<size_t>(static_cast<const char *>(blank) - s);
            if (count && !ascii)
                for (size_t k = e; k < past; ++k) chars -= (static_cast<unsigned char>(s[k]) & 0xC0) != 0x80;
        } else {
            blank = std::memchr(s + past, ' ', n - past);
            e = blank ? static_cast<size_t>(static_cast<const char *>(blank) - s) : n;
            if (count && !ascii) chars += chars_in(s + past, e - past);
        }
    }
    if (ascii) chars = e - i;
    SingleLine l{e, e >= n, start, chars, 0};
    if (align == SO_ALIGN_RIGHT || align == SO_ALIGN_CENTER || align == SO_ALIGN_JUSTIFY) {
        const uint64_t col = start + chars;
        const uint64_t left = end_col > col ? end_col - col : 0;
        if (align == SO_ALIGN_RIGHT) l.pad += left;
        if (align == SO_ALIGN_CENTER) l.pad += left / 2;
        if (align == SO_ALIGN_JUSTIFY && !l.last && left > 0 && std::memchr(s + i, ' ', e - i)) l.stretch = left;
    }
    return l;
}

}  // namespace fill

class LineEngine {
public:
    explicit LineEngine(const LayoutOptions &o) : options(o), next_options(o) {}

    void start(const Paragraph &p, uint64_t line = 0);
    bool next(Line &line);
    bool peek(uint64_t &width);
    bool skip();
    uint64_t shown();

    // The lines of the paragraph started, from where the layout stands, for
    // a writer: each line's spans, as next() gives them, handed to `sink` as
    // they are laid out, then sink.end_line(). A Sink has
    //     void add(Span::Kind, const Piece &, uint64_t column, uint64_t width,
    //              std::string_view utf8, uint64_t tabs);
    //     void end_line();
    // and is called inline, so a writer pays nothing for the spans. The
    // common paragraph's loop does not count its spans' characters: their
    // width is 0 there. Where a line's gaps are single blanks, a span may
    // hold several words of one piece with the blanks between them, which
    // a writer that puts blanks between spans cannot tell apart.
    template <class Sink>
    void each_line(Sink &sink);

    LayoutOptions options;       // of the paragraph started
    LayoutOptions next_options;  // for the next one
    uint64_t number = 0;         // of the line next() gives next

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
    // and `s` move past them. The line being measured keeps what its runs
    // gave, so that laying it out sets each run once (a tab to a right,
    // centre or decimal stop measures the text after it).
    uint64_t tab_run(Spot &s, uint64_t &col) const;
    uint64_t set_tab_run(Spot &s, uint64_t &col) const;
    struct TabMemo {
        uint64_t index, at, from, to, tabs;
        Spot after;
    };
    static constexpr size_t kTabMemos = LineLayout::kSpansPerPart;
    mutable std::vector<TabMemo> tab_memo_;  // of the measured line, in its order
    mutable size_t tab_next_ = 0;            // the next one laying out looks at
    uint64_t tab_width(const Spot &after, uint64_t col) const;
    void segment(Spot s, int align_char, uint64_t &width, uint64_t &before) const;

    bool measure();
    void measure_single();
    void measure_general();
    // Lays out the measured line, or its next part, into `sink` while
    // room(sink): true once it is whole.
    template <class Sink>
    bool lay_out(Sink &sink);
    template <class Sink>
    bool lay_out_words(Sink &sink);
    // The spans next() gives.
    struct Spans {
        LineEngine &e;
        void add(Span::Kind kind, const Piece &piece, uint64_t column, uint64_t width, std::string_view text,
                 uint64_t tabs) {
            e.add_span(kind, piece, column, width, text, tabs);
        }
        void end_line() {}
    };
    bool room(const Spans &) const { return span_count_ < LineLayout::kSpansPerPart; }
    template <class Sink>
    static constexpr bool room(const Sink &) {
        return true;
    }
    void commit();  // on past the measured line
    void commit_single();
    // A stretched line of Mode::single, text_[i, e) with `stretch` blanks more.
    std::string_view stretched(size_t i, size_t e, uint64_t stretch);
    void add_span(Span::Kind kind, const Piece &piece, uint64_t column, uint64_t width, std::string_view text,
                  uint64_t tabs = 0) {
        Span &s = spans_[span_count_++];
        s.kind = kind;
        s.attrs = piece.attrs;
        s.type_size = piece.type_size;
        s.column = column;
        s.width = width;
        s.tabs = tabs;
        s.utf8 = text;
    }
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
    Piece piece_;         // the text's attributes
    bool ascii_ = false;  // the text is ASCII: a byte a character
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

    std::array<Span, LineLayout::kSpansPerPart> spans_{};
    size_t span_count_ = 0;
    std::string stretched_;  // a stretched line of Mode::single
    std::string flat_;       // a paragraph's text with its runs of blanks made one

    // shown(): the characters before counted_ (Mode::general) or before
    // text_[counted_i_] (Mode::single).
    uint64_t shown_ = 0;
    Spot counted_;
    size_t counted_i_ = 0;
};

template <class Sink>
void LineEngine::each_line(Sink &sink) {
    if (mode_ == Mode::single && !measured_) {
        // The common paragraph, in a loop of its own.
        size_t i = i_;
        uint64_t start = start_col_;
        while (!done_) {
            const fill::SingleLine l = fill::single_line<false>(text_, i, n_, start, end_col_, align_, ascii_);
            sink.add(Span::text, piece_, l.pad, 0,
                     l.stretch ? stretched(i, l.end, l.stretch) : std::string_view(text_ + i, l.end - i), 0);
            sink.end_line();
            ++number;
            if (l.last) {
                i_ = n_;
                done_ = true;
            } else {
                i = l.end + 1;
                start = rest_col_;
            }
        }
        return;
    }
    while (measure()) {
        lay_out(sink);
        sink.end_line();
        commit();
    }
}

template <class Sink>
bool LineEngine::lay_out(Sink &sink) {
    switch (mode_) {
        case Mode::empty:
            return true;
        case Mode::single:
            sink.add(Span::text, piece_, m_.pad, m_.width - m_.pad,
                     m_.stretch ? stretched(i_, m_.e, m_.stretch) : std::string_view(text_ + i_, m_.e - i_), 0);
            return true;
        case Mode::general:
            if (!laying_) {
                if (m_.plain && m_.stretch == 0) {
                    // The line as it stands in the text, if its gaps are single blanks.
                    const Piece &p = m_.line.piece;
                    const std::string_view bytes(p.utf8.data() + m_.line.at,
                                                 static_cast<size_t>(m_.line_end - p.utf8.data()) - m_.line.at);
                    if (m_.single || !fill::has_double_blank(bytes.data(), bytes.size())) {
                        sink.add(Span::text, p, m_.pad, m_.col - m_.start, bytes, 0);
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
            return lay_out_words(sink);
    }
    return true;
}

// The measured line word by word, each piece of a word a span; the stretch
// spread evenly over the gaps, the wider ones to the left.
template <class Sink>
bool LineEngine::lay_out_words(Sink &sink) {
    // The state in locals while the part is laid out, kept for the next part.
    Spot w = w_;
    uint64_t at = at_;
    size_t k = k_;
    bool in_word = in_word_;
    const auto keep = [&](bool whole) {
        w_ = w;
        at_ = at;
        k_ = k;
        in_word_ = in_word;
        return whole;
    };
    while (room(sink)) {
        if (!in_word) {
            if (k == m_.words) return keep(true);
            if (k > 0) at += k - 1 < wider_ ? even_ + 2 : even_ + 1;
            in_word = true;
        }
        if (w.end || at_blank(w)) {
            skip_blanks(w);
            ++k;
            in_word = false;
            continue;
        }
        const Piece &p = w.piece;
        if (p.kind == Piece::tab) {
            const Piece tab = p;
            const uint64_t from = at;
            const uint64_t tabs = tab_run(w, at);
            sink.add(Span::tab, tab, from, at - from, {}, tabs);
            continue;
        }
        if (p.kind == Piece::hyphen || p.kind == Piece::hard_space) {
            const size_t n = p.count - w.at;
            sink.add(p.kind == Piece::hyphen ? Span::hyphen : Span::hard_space, p, at, n, fill::run_text(p.kind), 0);
            at += n;
            step(w, n);
            continue;
        }
        const std::string_view t = p.utf8.substr(w.at);
        uint64_t n = 0;
        size_t stop = fill::word_end(t, n);
        if constexpr (!std::is_same_v<Sink, Spans>) {
            // A writer's span goes on over the words of the piece that
            // follow on the line, each after a single blank, where the gaps
            // are one blank: it writes the same bytes in one piece.
            if (even_ == 0 && wider_ == 0) {
                while (stop + 1 < t.size() && t[stop] == ' ' && t[stop + 1] != ' ' && k + 1 < m_.words) {
                    uint64_t more = 0;
                    stop += 1 + fill::word_end(t.substr(stop + 1), more);
                    n += 1 + more;
                    ++k;
                }
            }
        }
        sink.add(p.kind == Piece::command ? Span::command : Span::text, p, at, n, t.substr(0, stop), 0);
        at += n;
        step(w, stop);
    }
    // The part is full; the line goes on unless only its end is left.
    if (in_word && (w.end || at_blank(w))) return keep(k + 1 == m_.words);
    return keep(!in_word && k == m_.words);
}

}  // namespace twdoc
