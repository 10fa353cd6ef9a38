#include "text_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace twview {

namespace {

constexpr int kColumn = 144;  // twips

int columns(int twips) { return twips <= 0 ? 0 : (twips + kColumn / 2) / kColumn; }

uint64_t load8(const char *p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// UTF-8 continuation bytes (10xxxxxx) among the eight bytes of x.
size_t continuation_bytes(uint64_t x) {
    const uint64_t ones = (x & ~(x << 1) & 0x8080808080808080u) >> 7;
    return static_cast<size_t>((ones * 0x0101010101010101u) >> 56);
}

// Characters (code points) in s[begin, end): the bytes that are no UTF-8
// continuation bytes, eight at a time.
size_t chars_in(const char *s, size_t begin, size_t end) {
    size_t n = end - begin;
    size_t follow = 0;
    const char *p = s + begin;
    for (; n >= 8; p += 8, n -= 8) {
        const uint64_t x = load8(p);
        follow += continuation_bytes(x);
    }
    for (; n > 0; ++p, --n) follow += (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    return end - begin - follow;
}

// Bytes 0x80 where x holds a blank, 0 elsewhere.
uint64_t blanks(uint64_t x) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    const uint64_t t = x ^ 0x2020202020202020u;
    return ~(((t & low7) + low7) | t | low7);
}

// Every run of blanks after s[from] becomes one blank: the fill gives every
// run one gap, so the runs only slow it down.
void collapse_blanks(std::string &text, size_t from) {
    char *s = text.data();
    const size_t n = text.size();
    size_t r = from + 1, w = r;
    auto keep = [&] {
        if (!(s[r] == ' ' && s[r - 1] == ' ')) s[w++] = s[r];
    };
    while (r + 8 <= n) {
        const uint64_t x = load8(s + r);
        if (blanks(x) & blanks(load8(s + r - 1))) {
            for (const size_t end = r + 8; r < end; ++r) keep();
            continue;
        }
        if (w != r) std::memcpy(s + w, &x, 8);
        w += 8;
        r += 8;
    }
    for (; r < n; ++r) keep();
    text.resize(w);
}

// The byte position in s[begin, end) after `count` characters, or end.
size_t skip_chars(const char *s, size_t begin, size_t end, size_t count) {
    size_t at = begin;
    while (end - at >= 8) {
        const uint64_t x = load8(s + at);
        const size_t chars = 8 - continuation_bytes(x);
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

}  // namespace

// Width of `w` placed at column `at`, a tab reaching the next multiple of 8.
size_t TextFormat::width_at(const Word &w, size_t at) const {
    if (!w.has_tab) return w.width;
    size_t col = at;
    for (size_t i = w.begin; i < w.end; ++i) {
        const auto c = static_cast<unsigned char>(flat_[i]);
        if (c == '\t')
            col = (col / 8 + 1) * 8;
        else if ((c & 0xC0) != 0x80)
            ++col;
    }
    return col - at;
}

void TextFormat::render(const Paragraph &p, std::string &out) {
    if (p.kind == Paragraph::empty) {
        out += '\n';
        return;
    }
    // The paragraph's text as one string, then as words between blanks.
    flat_.clear();
    for (const auto &piece : p.pieces) {
        switch (piece.kind) {
            case Piece::text: flat_ += piece.utf8; break;
            case Piece::command:
                if (show_commands_) flat_ += piece.utf8;
                break;
            case Piece::tab: flat_ += '\t'; break;
            case Piece::hyphen: flat_ += '-'; break;
            case Piece::hard_space: flat_ += "\u00A0"; break;
        }
    }
    const size_t lead = flat_.find_first_not_of(' ');
    if (lead == std::string::npos) {
        out += '\n';  // no words: one empty line
        return;
    }
    const auto first_col = static_cast<size_t>(columns(p.format.first)) + lead;
    const auto rest_col = static_cast<size_t>(columns(p.rest_left));
    const auto end_col = std::max<size_t>(static_cast<size_t>(columns(margin_right_ - p.format.right)),
                                          std::max(first_col, rest_col) + 20);
    collapse_blanks(flat_, lead);
    if (flat_.find('\t') == std::string::npos)
        fill_single_spaced(p.format.align, lead, first_col, rest_col, end_col, out);
    else
        fill_words(p.format.align, lead, first_col, rest_col, end_col, out);
}

// Words separated by single blanks (after collapse_blanks), no tabs: a line is a stretch of flat_
// that ends at a blank, found by counting characters.
void TextFormat::fill_single_spaced(int align, size_t lead, size_t first_col, size_t rest_col, size_t end_col,
                                    std::string &out) const {
    const char *s = flat_.data();
    size_t n = flat_.size();
    while (s[n - 1] == ' ') --n;
    size_t i = lead, start = first_col;
    for (;;) {
        // The greedy fill: up to the last blank within the room, or the first
        // word alone when it is wider.
        const size_t past = skip_chars(s, i, n, end_col - start);
        size_t e = past;
        if (past < n && s[past] != ' ') {
            e = i;
            for (size_t k = past; k > i + 1; --k)
                if (s[k - 1] == ' ') {
                    e = k - 1;
                    break;
                }
            if (e == i) {
                const void *blank = std::memchr(s + past, ' ', n - past);
                e = blank ? static_cast<size_t>(static_cast<const char *>(blank) - s) : n;
            }
        }
        const bool last = e >= n;
        size_t pad = start;
        if (align >= 2 && align <= 4) {
            const size_t col = start + chars_in(s, i, e);
            const size_t room = end_col > col ? end_col - col : 0;
            if (align == 2) pad += room;
            if (align == 3) pad += room / 2;
            if (align == 4 && !last && room > 0) {
                size_t gaps = 0;
                for (size_t k = i; k < e; ++k) gaps += s[k] == ' ';
                if (gaps > 0) {
                    out.append(pad, ' ');
                    const size_t even = room / gaps, wider = room % gaps;
                    size_t from = i, gap = 0;
                    for (size_t k = i; k < e; ++k) {
                        if (s[k] != ' ') continue;
                        out.append(s + from, k - from);
                        out.append(gap++ < wider ? even + 2 : even + 1, ' ');
                        from = k + 1;
                    }
                    out.append(s + from, e - from);
                    out += '\n';
                    i = e + 1;
                    start = rest_col;
                    continue;
                }
            }
        }
        out.append(pad, ' ');
        out.append(s + i, e - i);
        out += '\n';
        if (last) return;
        i = e + 1;
        start = rest_col;
    }
}

// Any words: blanks of any number between them, tabs within them.
void TextFormat::fill_words(int align, size_t lead, size_t first_col, size_t rest_col, size_t end_col,
                            std::string &out) {
    const char *s = flat_.data();
    const size_t n = flat_.size();
    words_.clear();
    size_t begin = lead, follow = 0;  // follow: UTF-8 continuation bytes in the word
    bool tab = false;
    for (size_t i = lead; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ') {
            if (i > begin) words_.push_back(Word{begin, i, i - begin - follow, tab});
            begin = i + 1;
            follow = 0;
            tab = false;
            continue;
        }
        follow += (c & 0xC0) == 0x80;
        tab |= c == '\t';
    }
    if (n > begin) words_.push_back(Word{begin, n, n - begin - follow, tab});

    size_t i = 0;
    bool first = true;
    do {
        const size_t start = first ? first_col : rest_col;
        // Fill the line greedily; a word wider than the line stands alone.
        size_t col = start;
        size_t j = i;
        bool tabbed = false;
        while (j < words_.size()) {
            const size_t gap = j > i ? 1 : 0;
            const size_t w = width_at(words_[j], col + gap);
            if (j > i && col + gap + w > end_col) break;
            col += gap + w;
            tabbed = tabbed || words_[j].has_tab;
            ++j;
        }
        if (j > i) {
            const bool last = j >= words_.size();
            const size_t room = end_col > col ? end_col - col : 0;
            size_t pad = start;
            size_t stretch = 0;
            if (align == 2 && !tabbed) pad += room;
            if (align == 3 && !tabbed) pad += room / 2;
            if (align == 4 && !last && !tabbed && j - i > 1) stretch = room;
            out.append(pad, ' ');
            // Spread the stretch evenly, the wider gaps to the left.
            const size_t gaps = j - i - 1;
            const size_t even = gaps ? stretch / gaps : 0, wider = gaps ? stretch % gaps : 0;
            for (size_t k = i; k < j; ++k) {
                if (k > i) out.append(k - i - 1 < wider ? even + 2 : even + 1, ' ');
                out.append(s + words_[k].begin, words_[k].end - words_[k].begin);
            }
        }
        // A line without words is empty: its padding is no text.
        out += '\n';
        i = j;
        first = false;
    } while (i < words_.size());
}

void TextFormat::paragraph(const Paragraph &p) {
    if (p.kind == Paragraph::command && !show_commands_) return;
    // Empty paragraphs at either end of a page only pad it: leading ones are
    // dropped, later ones held until text follows them.
    if (p.kind == Paragraph::empty) {
        if (page_has_text_) ++held_empty_;
        return;
    }
    if (streaming_) {
        scratch_.assign(held_empty_, '\n');
        held_empty_ = 0;
        render(p, scratch_);
        out_.write(scratch_);
        page_has_text_ = true;
        return;
    }
    std::string &out = body_.text();
    out.append(held_empty_, '\n');
    held_empty_ = 0;
    render(p, out);
    page_has_text_ = true;
    body_.settle();
}

void TextFormat::page_start(const Paragraph *header) {
    if (!first_page_) out_.write("\f\n");
    first_page_ = false;
    if (header) {
        scratch_.clear();
        render(*header, scratch_);
        scratch_ += '\n';
        out_.write(scratch_);
    }
    body_.write_to(out_);
}

void TextFormat::text_begins(const Paragraph *header) {
    page_start(header);
    streaming_ = true;
}

void TextFormat::page_end(const Paragraph *header, const Paragraph *footer) {
    if (!streaming_) page_start(header);
    if (footer) {
        scratch_.assign(1, '\n');
        render(*footer, scratch_);
        out_.write(scratch_);
    }
    page_has_text_ = false;
    streaming_ = false;
    held_empty_ = 0;
}

}  // namespace twview
