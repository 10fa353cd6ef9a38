// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "documents.h"

#include <array>
#include <cstdio>

namespace twbench {

namespace {

constexpr size_t kLineChars = 70;
constexpr int kLinesPerParagraph = 7;  // 7 x 72 bytes: a ~500-byte paragraph
constexpr size_t kDistinctParagraphs = 256;

// A small linear congruential generator: deterministic on every platform.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : s_(seed) {}
    uint32_t next() {
        s_ = s_ * 1664525u + 1013904223u;
        return s_ >> 8;
    }
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint32_t s_;
};

// Words of ASCII letters with a few code page 437 letters (0x81, 0x84, 0x94, 0xE1).
constexpr std::array<const char *, 24> kWords = {
    "der",
    "Umsatz",
    "stieg",
    "im",
    "dritten",
    "Quartal",
    "deutlich",
    "die",
    "Tabelle",
    "zeigt",
    "Zahlen",
    "nach",
    "Regionen",
    "f\x81r",
    "B\x84ume",
    "sch\x94n",
    "Stra\xE1"
    "e",
    "and",
    "filter",
    "reads",
    "every",
    "byte",
    "once",
    "quickly",
};

using Bytes = std::vector<uint8_t>;

void put(Bytes &out, const char *s) {
    for (; *s; ++s) out.push_back(static_cast<uint8_t>(*s));
}
void put(Bytes &out, uint8_t b) { out.push_back(b); }
void crlf(Bytes &out) {
    out.push_back('\r');
    out.push_back('\n');
}
void paragraph_end(Bytes &out) {
    out.push_back(20);
    crlf(out);
}

// Exactly kLineChars printable bytes of words and blanks; never starts with a
// blank or a dot, so every line start is an ordinary one.
void plain_line(Bytes &out, Lcg &rng) {
    size_t n = 0;
    while (n < kLineChars) {
        if (n > 0) {
            out.push_back(' ');
            ++n;
            if (n == kLineChars) break;
        }
        for (const char *w = kWords[rng.below(kWords.size())]; *w && n < kLineChars; ++w, ++n) {
            out.push_back(static_cast<uint8_t>(*w));
        }
    }
    if (out[out.size() - kLineChars] == ' ') out[out.size() - kLineChars] = 'x';
}

void plain_paragraph(Bytes &out, Lcg &rng) {
    for (int i = 0; i < kLinesPerParagraph; ++i) {
        plain_line(out, rng);
        if (i + 1 < kLinesPerParagraph) crlf(out);
    }
    paragraph_end(out);
}

// A word wrapped in one attribute toggle pair; 24 and 25 share codes, so
// they are used only as pairs of their own.
void attributed_words(Bytes &out, Lcg &rng, int words) {
    static constexpr uint8_t kToggles[] = {18, 28, 29, 31, 24, 25};
    for (int i = 0; i < words; ++i) {
        if (i > 0) put(out, ' ');
        const uint8_t t = kToggles[rng.below(sizeof kToggles)];
        const bool marked = rng.below(4) != 0;
        if (marked) put(out, t);
        put(out, kWords[rng.below(kWords.size())]);
        if (marked) put(out, t);
    }
}

void attributes_paragraph(Bytes &out, Lcg &rng) {
    for (int i = 0; i < 6; ++i) {
        if (i == 0) put(out, 'A');
        attributed_words(out, rng, 9);
        if (i < 5) crlf(out);
    }
    paragraph_end(out);
}

void tabs_paragraph(Bytes &out, Lcg &rng) {
    // Eight table rows, each its own paragraph: cells on the ruler's stops.
    for (int row = 0; row < 8; ++row) {
        put(out, kWords[rng.below(kWords.size())]);
        for (int cell = 0; cell < 5; ++cell) {
            put(out, 9);
            char num[16];
            const uint32_t v = rng.below(100000);
            std::snprintf(num, sizeof num, "%u,%02u", v / 100, v % 100);
            put(out, num);
        }
        paragraph_end(out);
    }
}

void type_size(Bytes &out, uint8_t points) {
    for (uint8_t b : {uint8_t{8}, uint8_t{5}, uint8_t{2}, points, uint8_t{5}, uint8_t{8}}) put(out, b);
}

void formats_paragraph(Bytes &out, Lcg &rng) {
    put(out, "Item");
    put(out, 9);
    for (uint8_t b : {uint8_t{8}, uint8_t{4}, uint8_t{3}, uint8_t{8}}) put(out, b);  // indent to the tab
    for (int i = 0; i < 5; ++i) {
        put(out, kWords[rng.below(kWords.size())]);
        put(out, ' ');
        type_size(out, static_cast<uint8_t>(9 + rng.below(10)));
        put(out, kWords[rng.below(kWords.size())]);
        type_size(out, 12);
        put(out, ' ');
        if (i == 2) crlf(out);
    }
    paragraph_end(out);
}

void layouts_paragraph(Bytes &out, Lcg &rng) {
    char sel[32];
    std::snprintf(sel, sizeof sel, "..LAYOUT%03u", 1 + rng.below(3));
    put(out, sel);
    crlf(out);
    for (int i = 0; i < 2; ++i) {
        plain_line(out, rng);
        if (i == 0) crlf(out);
    }
    paragraph_end(out);
}

// A selection of layout 1, 2, 201 or 202 in turn, below and above 200.
void windows_paragraph(Bytes &out, Lcg &rng) {
    static constexpr unsigned kLayouts[] = {1, 201, 2, 202};
    char sel[32];
    std::snprintf(sel, sizeof sel, "..LAYOUT%03u", kLayouts[rng.below(4)]);
    put(out, sel);
    crlf(out);
    for (int i = 0; i < 2; ++i) {
        plain_line(out, rng);
        if (i == 0) crlf(out);
    }
    paragraph_end(out);
}

void mixed_paragraph(Bytes &out, Lcg &rng) {
    switch (rng.below(4)) {
        case 0: attributes_paragraph(out, rng); break;
        case 1: tabs_paragraph(out, rng); break;
        case 2: formats_paragraph(out, rng); break;
        default: layouts_paragraph(out, rng); break;
    }
}

void append_paragraph(DocKind kind, Bytes &out, Lcg &rng) {
    switch (kind) {
        case DocKind::kPlain: plain_paragraph(out, rng); break;
        case DocKind::kAttributes: attributes_paragraph(out, rng); break;
        case DocKind::kTabs: tabs_paragraph(out, rng); break;
        case DocKind::kFormats: formats_paragraph(out, rng); break;
        case DocKind::kLayouts: layouts_paragraph(out, rng); break;
        case DocKind::kMixed: mixed_paragraph(out, rng); break;
        case DocKind::kNoArea:
        case DocKind::kLongDefinition: plain_paragraph(out, rng); break;
        case DocKind::kWindows: windows_paragraph(out, rng); break;
    }
}

// The end of the text, the area marker and three layouts: plain, a table
// ruler with stops of every kind, and a justified one with a first indent.
Bytes layout_area() {
    Bytes out;
    put(out, "..LYT ++\r\n+++LIFETREE\r\n");
    put(out, "LYT 001;MR\\01;+0A;+14;/41;\rFJf;LD6;TS12;RP0;\r\n");
    put(out, "LYT 002;MR\\01;<10;!1A;.26;,32;+3C;/41;\rFJf;LD6;TS10;RP0;\r\n");
    put(out, "LYT 003;MR\\0B;/3C;#02;\rFJt;FDt;BL12;LD8;TS11;RP0.5;\r\n");
    put(out, 26);
    return out;
}

// Layouts in two windows, each with stops, for the alternating selections,
// in a layout area of about `size` bytes: a switch between windows once
// scanned all of it.
Bytes windows_area(size_t size, Lcg &rng) {
    Bytes out;
    put(out, "..LYT ++\r\n+++LIFETREE\r\n");
    put(out, "LYT 001;MR\\01;+0A;+14;/41;\rFJf;LD6;TS12;RP0;\r\n");
    put(out, "LYT 002;MR\\01;<10;!1A;.26;,32;+3C;/41;\rFJf;LD6;TS10;RP0;\r\n");
    put(out, "LYT 201;MR\\0B;/3C;#02;+12;\rFJt;FDt;BL12;LD8;TS11;RP0.5;\r\n");
    put(out, "LYT 202;MR\\03;+0C;<18;/40;\rFJf;LD8;TS9;RP1;\r\n");
    while (out.size() < size) {
        plain_line(out, rng);
        crlf(out);
    }
    put(out, 26);
    return out;
}

// One layout whose item line holds `items` bytes of items that only set
// values (so that applying it still announces one type size and one
// spacing), before its justification and type size.
Bytes long_definition_area(size_t items) {
    Bytes out;
    put(out, "..LYT ++\r\n+++LIFETREE\r\n");
    put(out, "LYT 001;MR\\01;+0A;+14;/41;\r");
    for (size_t n = 0; n < items; n += 16) put(out, "TS11;LD8;RP1;XY;");
    put(out, "FJf;TS12;\r\n");
    put(out, 26);
    return out;
}

}  // namespace

const char *kind_name(DocKind kind) {
    switch (kind) {
        case DocKind::kPlain: return "plain";
        case DocKind::kAttributes: return "attributes";
        case DocKind::kTabs: return "tabs";
        case DocKind::kFormats: return "formats";
        case DocKind::kLayouts: return "layouts";
        case DocKind::kMixed: return "mixed";
        case DocKind::kNoArea: return "no-area";
        case DocKind::kWindows: return "windows";
        case DocKind::kLongDefinition: return "long-definition";
    }
    return "?";
}

bool kind_from_name(const std::string &name, DocKind &kind) {
    for (DocKind k : {DocKind::kPlain, DocKind::kAttributes, DocKind::kTabs, DocKind::kFormats, DocKind::kLayouts,
                      DocKind::kMixed, DocKind::kNoArea, DocKind::kWindows, DocKind::kLongDefinition}) {
        if (name == kind_name(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> make_document(DocKind kind, size_t bytes) {
    // A few hundred distinct paragraphs, repeated: cheap to build at 256 MiB
    // and still far more varied than any branch predictor remembers.
    Lcg rng(0x7f4a7c15u + static_cast<uint32_t>(kind));
    std::vector<Bytes> paras(kDistinctParagraphs);
    for (Bytes &p : paras) append_paragraph(kind, p, rng);
    const Bytes area = kind == DocKind::kNoArea            ? Bytes{}
                       : kind == DocKind::kWindows         ? windows_area(bytes / 10, rng)
                       : kind == DocKind::kLongDefinition ? long_definition_area(bytes / 10)
                                                           : layout_area();

    Bytes doc;
    doc.reserve(bytes + 4096);
    // Tabs and formats documents begin on the table layout.
    if (kind == DocKind::kTabs || kind == DocKind::kFormats) put(doc, "..LAYOUT002\r\n");
    for (size_t i = 0; doc.size() + paras[i % paras.size()].size() + area.size() <= bytes || i == 0; ++i) {
        const Bytes &p = paras[i % paras.size()];
        doc.insert(doc.end(), p.begin(), p.end());
    }
    doc.insert(doc.end(), area.begin(), area.end());
    return doc;
}

}  // namespace twbench
