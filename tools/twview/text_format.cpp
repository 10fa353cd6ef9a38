#include "text_format.h"

#include <algorithm>

namespace twview {

namespace {

constexpr int kColumn = 144;  // twips

int columns(int twips) { return twips <= 0 ? 0 : (twips + kColumn / 2) / kColumn; }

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
    const char *s = flat_.data();
    const size_t n = flat_.size();
    size_t lead = flat_.find_first_not_of(' ');
    if (lead == std::string::npos) lead = 0;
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

    const auto first_col = static_cast<size_t>(columns(p.format.first)) + lead;
    const auto rest_col = static_cast<size_t>(columns(p.rest_left));
    const auto end_col = std::max<size_t>(static_cast<size_t>(columns(margin_right_ - p.format.right)),
                                          std::max(first_col, rest_col) + 20);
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
            if (p.format.align == 2 && !tabbed) pad += room;
            if (p.format.align == 3 && !tabbed) pad += room / 2;
            if (p.format.align == 4 && !last && !tabbed && j - i > 1) stretch = room;
            out.append(pad, ' ');
            for (size_t k = i; k < j; ++k) {
                if (k > i) {
                    const size_t gaps = j - i - 1, m = k - i - 1;
                    // Spread the stretch evenly, the wider gaps to the left.
                    const size_t extra = stretch / gaps + (m < stretch % gaps ? 1 : 0);
                    out.append(1 + extra, ' ');
                }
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
    std::string &out = body_.text();
    out.append(held_empty_, '\n');
    held_empty_ = 0;
    render(p, out);
    page_has_text_ = true;
    body_.settle();
}

void TextFormat::page_end(const Paragraph *header, const Paragraph *footer) {
    if (!first_page_) out_.write("\f\n");
    first_page_ = false;
    if (header) {
        scratch_.clear();
        render(*header, scratch_);
        scratch_ += '\n';
        out_.write(scratch_);
    }
    body_.write_to(out_);
    if (footer) {
        scratch_.assign(1, '\n');
        render(*footer, scratch_);
        out_.write(scratch_);
    }
    page_has_text_ = false;
    held_empty_ = 0;
}

}  // namespace twview
