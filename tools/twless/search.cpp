// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "search.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace twless {

namespace {

size_t glyph_length(unsigned char b) { return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1; }

bool has_capital(const std::string &text) {
    std::mbstate_t state{};
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        wchar_t w;
        const size_t n = std::mbrtowc(&w, p, static_cast<size_t>(end - p), &state);
        if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            if (std::isupper(static_cast<unsigned char>(*p))) return true;
            ++p;
            state = {};
            continue;
        }
        if (std::iswupper(static_cast<wint_t>(w))) return true;
        p += n;
    }
    return false;
}

// A row's text as the search sees it: leading and trailing blanks left out,
// a run of blanks one blank. Calls `glyph(cell, bytes)` for each glyph kept
// (a kept blank stands for the first blank of its run).
template <class F>
void walk_row(std::string_view text, F &&glyph) {
    uint32_t cell = 0;
    bool pending = false;
    uint32_t blank_cell = 0;
    for (size_t i = 0; i < text.size(); ++cell) {
        const size_t len = std::min(glyph_length(static_cast<unsigned char>(text[i])), text.size() - i);
        if (text[i] == ' ') {
            if (!pending) blank_cell = cell;
            pending = true;
        } else {
            if (pending && cell > 0 && blank_cell > 0) glyph(blank_cell, std::string_view(" "));
            // A leading run is no gap.
            pending = false;
            glyph(cell, text.substr(i, len));
        }
        i += len;
    }
}

}  // namespace

std::unique_ptr<Pattern> Pattern::compile(const std::string &text, bool ignore_case, uint64_t generation,
                                          std::string &error) {
    std::unique_ptr<Pattern> p(new Pattern(text, generation));
    int flags = REG_EXTENDED;
    if (ignore_case && !has_capital(text)) flags |= REG_ICASE;
    const int rc = regcomp(&p->regex_, text.c_str(), flags);
    if (rc != 0) {
        char buf[256];
        regerror(rc, &p->regex_, buf, sizeof buf);
        error = buf;
        return nullptr;
    }
    p->compiled_ = true;
    return p;
}

Pattern::~Pattern() {
    if (compiled_) regfree(&regex_);
}

const std::vector<Hit> &Pattern::hits(Block &block) const {
    if (block.hits_for != generation_) find(block);
    return block.hits;
}

void Pattern::find(Block &block) const {
    block.hits.clear();
    block.hits_for = generation_;
    // The paragraph's text on one line; where each row's part begins.
    std::string flat;
    std::vector<uint32_t> starts(block.rows.size(), 0);
    for (size_t r = 0; r < block.rows.size(); ++r) {
        const Row &row = block.rows[r];
        if (row.rule) {
            starts[r] = static_cast<uint32_t>(flat.size());
            continue;
        }
        if (!flat.empty() && flat.back() != ' ') flat += ' ';
        starts[r] = static_cast<uint32_t>(flat.size());
        walk_row(block.row_text(row), [&](uint32_t, std::string_view g) { flat += g; });
    }
    if (flat.empty()) return;
    // The cell a byte of `flat` stands for; past a row's part, its end.
    const auto cell_of = [&](size_t at, uint32_t &row) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), static_cast<uint32_t>(at));
        row = static_cast<uint32_t>(std::max<ptrdiff_t>(it - starts.begin() - 1, 0));
        while (block.rows[row].rule && row + 1 < block.rows.size()) ++row;
        const Row &rw = block.rows[row];
        size_t pos = starts[row];
        uint32_t found = rw.cells;
        bool done = false;
        walk_row(block.row_text(rw), [&](uint32_t cell, std::string_view g) {
            if (done) return;
            if (at < pos + g.size()) {
                found = cell;
                done = true;
            }
            pos += g.size();
        });
        return found;
    };
    size_t at = 0;
    while (at < flat.size()) {
        regmatch_t m;
        // A slice of a paragraph is neither its beginning nor its end.
        const int flags = (at > 0 || block.first > 0 ? REG_NOTBOL : 0) | (block.last ? 0 : REG_NOTEOL);
        if (regexec(&regex_, flat.c_str() + at, 1, &m, flags) != 0) break;
        size_t from = at + static_cast<size_t>(m.rm_so), to = at + static_cast<size_t>(m.rm_eo);
        if (to == from) {  // an empty match shows nothing: look on after it
            at = from + glyph_length(static_cast<unsigned char>(flat[from]));
            continue;
        }
        uint32_t r0 = 0, r1 = 0;
        const uint32_t c0 = cell_of(from, r0);
        const uint32_t c1 = cell_of(to - 1, r1) + 1;
        for (uint32_t r = r0; r <= r1; ++r) {
            if (block.rows[r].rule) continue;
            const uint32_t a = r == r0 ? c0 : 0;
            const uint32_t b = r == r1 ? std::min(c1, block.rows[r].cells) : block.rows[r].cells;
            if (b > a) block.hits.push_back(Hit{r, a, b});
        }
        at = to;
    }
}

}  // namespace twless
