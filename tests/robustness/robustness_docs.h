/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Documents that the host-fault and thread tests read: the samples and a few
// that cross the read buffer, use several index windows or end mid-record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace twrobust {

// A document and the name it goes by. robustness_docs() fills the list from the sample files
// first, then from strings built here, whose closing layout section comes from layout_area()
// around the output of layout_defs(); bytes_of() turns those strings into bytes.
struct Doc {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Test names and failure messages show the document by its name.
inline void PrintTo(const Doc &doc, std::ostream *os) { *os << doc.name; }

inline std::vector<uint8_t> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }

// Writes a definition for each number from first to last, both included. The values follow n, so
// neighbouring layouts differ: n = 1 gives MR\02, +03, FJt and TS9, n = 2 gives MR\03, +04, FJf
// and TS10.
inline std::string layout_defs(int first, int last) {
    std::string s;
    for (int n = first; n <= last; ++n) {
        char def[96];
        std::snprintf(def, sizeof def, "LYT %03d;MR\\%02X;+%02X;/41;\rFJ%c;LD6;TS%d;\r\n", n, n % 7 + 1, n % 20 + 2,
                      n % 2 ? 't' : 'f', 8 + n % 5);
        s += def;
    }
    return s;
}

inline std::string layout_area(const std::string &defs) { return "..LYT ++\r\n+++LIFETREE\r\n" + defs + "\x1a"; }

inline std::vector<Doc> robustness_docs() {
    std::vector<Doc> docs;
    std::vector<std::filesystem::path> samples;
    for (const auto &e : std::filesystem::directory_iterator(TWROBUST_SAMPLES_DIR)) {
        if (e.path().extension() == ".tw") samples.push_back(e.path());
    }
    // Directory iteration has no specified order; sorting keeps the list the same from run to run.
    std::sort(samples.begin(), samples.end());
    for (const auto &p : samples) {
        std::ifstream in(p, std::ios::binary);
        docs.push_back({p.stem().string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }

    // The 120 paragraphs come to 4090 bytes and the layout area brings the document to 4227; i % 3
    // + 1 cycles through the three layouts defined.
    std::string longer;
    for (int i = 0; i < 120; ++i) {
        longer +=
            "..LAYOUT00" + std::to_string(i % 3 + 1) + "\r\n\x12Line " + std::to_string(i) + "\x12\tof text.\x14\r\n";
    }
    docs.push_back({"crosses_buffers", bytes_of(longer + layout_area(layout_defs(1, 3)))});

    // Layout 005 returns after others were used; 250, 999 and 000 are named but have no
    // definition.
    std::string windows;
    for (const char *n : {"005", "250", "480", "005", "996", "201", "999", "000"}) {
        windows += std::string("..LAYOUT") + n + "\r\ntext " + n + "\x14\r\n";
    }
    docs.push_back({"windows", bytes_of(windows + layout_area(layout_defs(1, 6) + layout_defs(199, 205) +
                                                              layout_defs(478, 481) + layout_defs(995, 997)))});

    // Stops inside a definition: no semicolon, line end or 0x1A follows +0A.
    docs.push_back({"ends_in_ruler", bytes_of("a\r\n\x14..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;+0A")});
    docs.push_back({"unclosed_sequence", bytes_of("ab\x14\r\ncd\x08\x05\x02\x0c\x05 never closed")});
    docs.push_back({"empty", {}});
    return docs;
}

}  // namespace twrobust
