#include "text_format.h"

#include <algorithm>

namespace twview {

namespace {

constexpr int kColumn = 144;  // twips

int columns(int twips) { return twips <= 0 ? 0 : (twips + kColumn / 2) / kColumn; }

struct Word {
    std::string text;
    size_t width;
    bool has_tab;
};

// The paragraph as words; `lead` is the number of blanks before the first.
std::vector<Word> words_of(const Paragraph &p, bool show_commands, size_t &lead) {
    std::string s;
    for (const auto &piece : p.pieces) {
        switch (piece.kind) {
            case Piece::text: s += piece.utf8; break;
            case Piece::command:
                if (show_commands) s += piece.utf8;
                break;
            case Piece::tab: s += '\t'; break;
            case Piece::hyphen: s += '-'; break;
            case Piece::hard_space: s += "\u00A0"; break;
        }
    }
    lead = s.find_first_not_of(' ');
    if (lead == std::string::npos) lead = 0;
    std::vector<Word> words;
    size_t i = lead;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        if (j > i) {
            std::string w = s.substr(i, j - i);
            words.push_back(Word{w, utf8_length(w), w.find('\t') != std::string::npos});
        }
        i = j + 1;
    }
    return words;
}

// Width of `w` placed at column `at`, a tab reaching the next multiple of 8.
size_t width_at(const Word &w, size_t at) {
    if (!w.has_tab) return w.width;
    size_t col = at;
    for (size_t i = 0; i < w.text.size(); ++i) {
        const auto c = static_cast<unsigned char>(w.text[i]);
        if (c == '\t')
            col = (col / 8 + 1) * 8;
        else if ((c & 0xC0) != 0x80)
            ++col;
    }
    return col - at;
}

void render_paragraph(const Paragraph &p, int margin_right, bool show_commands, std::string &out) {
    if (p.kind == Paragraph::empty) {
        out += '\n';
        return;
    }
    size_t lead = 0;
    const std::vector<Word> words = words_of(p, show_commands, lead);
    const auto first_col = static_cast<size_t>(columns(p.format.first)) + lead;
    const auto rest_col = static_cast<size_t>(columns(p.rest_left));
    const auto end_col = std::max<size_t>(static_cast<size_t>(columns(margin_right - p.format.right)),
                                          std::max(first_col, rest_col) + 20);
    size_t i = 0;
    bool first = true;
    do {
        const size_t start = first ? first_col : rest_col;
        // Fill the line greedily; a word wider than the line stands alone.
        size_t col = start;
        size_t j = i;
        bool tabbed = false;
        while (j < words.size()) {
            const size_t gap = j > i ? 1 : 0;
            const size_t w = width_at(words[j], col + gap);
            if (j > i && col + gap + w > end_col) break;
            col += gap + w;
            tabbed = tabbed || words[j].has_tab;
            ++j;
        }
        const bool last = j >= words.size();
        const size_t room = end_col > col ? end_col - col : 0;
        size_t pad = start;
        size_t stretch = 0;
        if (p.format.align == 2 && !tabbed) pad += room;
        if (p.format.align == 3 && !tabbed) pad += room / 2;
        if (p.format.align == 4 && !last && !tabbed && j - i > 1) stretch = room;
        std::string line(pad, ' ');
        for (size_t k = i; k < j; ++k) {
            if (k > i) {
                const size_t gaps = j - i - 1, n = k - i - 1;
                // Spread the stretch evenly, the wider gaps to the left.
                const size_t extra = stretch / gaps + (n < stretch % gaps ? 1 : 0);
                line.append(1 + extra, ' ');
            }
            line += words[k].text;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
        i = j;
        first = false;
    } while (i < words.size());
}

}  // namespace

std::string render_text(const Document &doc, bool show_commands) {
    std::string out;
    for (size_t n = 0; n < doc.pages.size(); ++n) {
        const Page &page = doc.pages[n];
        if (n > 0) out += "\f\n";
        if (page.header) {
            render_paragraph(*page.header, doc.margin_right, show_commands, out);
            out += '\n';
        }
        for (const Paragraph *p : visible_paragraphs(page, show_commands))
            render_paragraph(*p, doc.margin_right, show_commands, out);
        if (page.footer) {
            out += '\n';
            render_paragraph(*page.footer, doc.margin_right, show_commands, out);
        }
    }
    return out;
}

}  // namespace twview
