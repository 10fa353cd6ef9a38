// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "positions_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <twfilter/document.hpp>

// Input layout:
//   byte 0     paragraphs the reader takes before the damaged seek
//   byte 1     which position of the straight reading is damaged
//   byte 2     bit 0: damage the position's bytes (to_bytes, from_bytes)
//              instead of the block it is made of (the parts constructor,
//              which no checksum guards); bits 1-7 which genuine positions
//              are sought afterwards (with the start and the end)
//   byte 3, 4  the first byte to change and what it is XORed with
//   byte 5, 6  the second
//   byte 7     bits 0-5: with a block, a file position to put in it instead,
//              as a 64th of the document (0: none; 63: past the end)
//   the rest   the document

namespace twfuzz {

namespace {

constexpr size_t kHeader = 8;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "positions driver: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// A paragraph as compared: everything the model holds of it.
std::string describe(const twdoc::Paragraph &p) {
    const twdoc::ParagraphFormat &f = p.format;
    std::string s = std::to_string(p.role) + " " + std::to_string(p.kind) + " p" + std::to_string(p.page) + " a" +
                    std::to_string(f.align) + " " + std::to_string(f.left) + "/" + std::to_string(f.right) + "/" +
                    std::to_string(f.first) + " ts" + std::to_string(f.type_size) + " lh" +
                    std::to_string(f.line_height) + " rest" + std::to_string(p.rest_left) + "/" +
                    std::to_string(p.rest_right);
    for (const twdoc::TabStop &t : f.tabs)
        s += " t" + std::to_string(t.kind) + ":" + std::to_string(t.align_char) + "@" + std::to_string(t.position);
    for (const twdoc::Piece &piece : p.content.pieces())
        s += " {" + std::to_string(piece.kind) + " " + std::to_string(piece.attrs) + " " +
             std::to_string(piece.type_size) + " " + std::to_string(piece.count) + " " + std::string(piece.utf8) + "}";
    return s;
}

std::vector<std::string> rest(twdoc::Reader &r) {
    std::vector<std::string> out;
    while (const twdoc::Paragraph *p = r.next()) out.push_back(describe(*p));
    return out;
}

}  // namespace

void run_positions(const uint8_t *data, size_t size) {
    uint8_t h[kHeader] = {};
    std::memcpy(h, data, size < kHeader ? size : kHeader);
    const std::span<const uint8_t> bytes(data + (size < kHeader ? size : kHeader), size - std::min(size, kHeader));
    static const auto filter = twdoc::Filter::linked(&VwGetRtns);
    // Forced: a fragment without the layout area is read all the same.
    const twdoc::Document doc = twdoc::Document::from_bytes(bytes, "fuzz.tw", {filter, nullptr, true});

    // The straight reading: the position before each paragraph, and at the
    // end. A document the library refuses to read has no positions.
    std::vector<twdoc::Position> marks;
    std::vector<std::string> all;
    try {
        twdoc::Reader straight = doc.reader();
        for (;;) {
            marks.push_back(straight.position());
            const twdoc::Paragraph *p = straight.next();
            if (!p) break;
            all.push_back(describe(*p));
        }
    } catch (const twdoc::Error &) {
        return;
    }
    const size_t n = marks.size();

    twdoc::Reader r = doc.reader();
    for (int i = 0; i < h[0] && r.next(); ++i) {
    }
    const twdoc::Position &mark = marks[h[1] % n];

    bool made = true;
    twdoc::Position damaged;
    if (h[2] & 1) {
        std::string b = mark.to_bytes();
        b[h[3] % b.size()] = static_cast<char>(b[h[3] % b.size()] ^ h[4]);
        b[h[5] % b.size()] = static_cast<char>(b[h[5] % b.size()] ^ h[6]);
        try {
            damaged = twdoc::Position::from_bytes(b);
        } catch (const twdoc::Error &) {
            made = false;
        }
        if (made && b != mark.to_bytes()) fail("damaged bytes made a position");
    } else {
        auto block = mark.block();
        block[h[3] % block.size()] ^= h[4];
        block[h[5] % block.size()] ^= h[6];
        if (const unsigned part = h[7] & 0x3F) {
            const auto at = static_cast<uint32_t>(part == 63 ? bytes.size() + 1 : bytes.size() * part / 64);
            std::memcpy(block.data(), &at, sizeof at);
        }
        damaged = twdoc::Position(block, mark.fingerprint(), mark.page(), mark.skip(), mark.format());
    }
    if (made) {
        bool accepted = true;
        try {
            r.seek(damaged);
        } catch (const twdoc::Error &) {
            accepted = false;
        }
        // Accepted, it reads from some place of the document to its end.
        if (accepted) {
            try {
                while (const twdoc::Paragraph *p = r.next())
                    if (p->format.align < SO_ALIGN_LEFT || p->format.align > SO_ALIGN_JUSTIFY)
                        fail("a paragraph with an alignment of no name");
            } catch (const twdoc::Error &e) {
                fail(std::string("reading after an accepted damaged position failed: ") + e.what());
            }
        }
    }

    // Genuine positions now read as on a fresh reader: the start last, since
    // its first read builds the filter's index again.
    std::vector<size_t> genuine;
    for (int bit = 1; bit < 8; ++bit)
        if (h[2] & (1 << bit)) genuine.push_back(n * static_cast<size_t>(bit) / 8);
    genuine.push_back(n - 1);
    genuine.push_back(0);
    for (const size_t k : genuine) {
        r.seek(marks[k]);
        if (rest(r) != std::vector<std::string>(all.begin() + static_cast<long>(k), all.end()))
            fail("position " + std::to_string(k) + " of " + std::to_string(n) + " reads otherwise after a damaged one");
    }
}

}  // namespace twfuzz
