// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdint>
#include <string>

#include <twfilter/document.hpp>

namespace twdoc {

namespace {

struct Sheet {
    Paper paper;
    const char *name;
    int32_t width, height;  // twips
};
// A4 is 210 x 297 mm: 11906 x 16838 twips, to the nearest twip.
constexpr Sheet kSheets[] = {{Paper::letter, "letter", 12240, 15840}, {Paper::a4, "a4", 11906, 16838}};

constexpr unsigned kLetterWidthMm = 216;

}  // namespace

const char *paper_name(Paper paper) { return kSheets[paper == Paper::a4].name; }

Paper paper_named(std::string_view name) {
    for (const Sheet &s : kSheets) {
        const std::string_view n = s.name;
        bool same = n.size() == name.size();
        for (size_t i = 0; same && i < n.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == n[i];
        if (same) return s.paper;
    }
    throw Error("", "unknown paper '" + std::string(name) + "' (letter or a4)");
}

Paper locale_paper() {
#if defined(__GLIBC__) && defined(LC_PAPER_MASK)
    // A locale object of its own, so that the process's locale is neither
    // needed nor changed.
    locale_t loc = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (!loc) return Paper::a4;
    // glibc answers this item with the number itself in the pointer.
    const auto width = static_cast<unsigned>(reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
    freelocale(loc);
    return width == kLetterWidthMm ? Paper::letter : Paper::a4;
#else
    return Paper::a4;
#endif
}

void DocumentInfo::use(Paper sheet) {
    const Sheet &s = kSheets[sheet == Paper::a4];
    paper = s.paper;
    page_width = s.width;
    page_height = s.height;
}

}  // namespace twdoc
