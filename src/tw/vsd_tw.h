/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The TotalWord stream state: the save block TwSave and the record TwData.
#pragma once

#include <cstddef>
#include <cstdint>

#include <twfilter/twfilter.h>

// Everything needed to resume reading; the host keeps it as 44 opaque bytes.
struct TwSave {
    uint32_t seek_pos;
    uint8_t attr_on[6];  // codes 2, 12, 4, 11, 10, 8
    uint8_t dot_seen;
    uint8_t pad11;
    int16_t layout_num;
    uint16_t pad14;
    uint32_t left_indent;
    uint32_t right_edge;
    uint16_t justify;
    uint8_t align;
    uint8_t pad27;
    uint16_t type_size;
    uint16_t pad30;
    uint32_t line_height;
    uint32_t spacing;
    uint8_t first_read;
    uint8_t pad41[3];
};

using TwKeyword = char[10];

namespace twf {

constexpr int kLayoutEntries = 200;  // layouts per index window
constexpr int kWindows = 5;
constexpr int kTabValues = 64;  // (position, marker) pairs, -1 terminated

}  // namespace twf

struct TwData {
    TwSave save;
    uint8_t index_built;  // layout_pos/window_pos hold the index of this document
    uint8_t reserved45[3];
    union alignas(8) {
        const TwKeyword *init_table;
        uint64_t init_table_word;  // same size on every build
    };
    uint32_t layout_pos[twf::kLayoutEntries];
    uint32_t window_pos[twf::kWindows];
    int16_t layout_base;
    int16_t tab_list[twf::kTabValues];
    int16_t first_indent;
    uint8_t reserved[80];
};

static_assert(sizeof(TwSave) == 44, "the save block is 44 bytes");
static_assert(sizeof(TwData) == 1088, "the stream state is 1088 bytes");
static_assert(offsetof(TwSave, seek_pos) == 0 && offsetof(TwSave, attr_on) == 4 && offsetof(TwSave, dot_seen) == 10 &&
                  offsetof(TwSave, layout_num) == 12 && offsetof(TwSave, left_indent) == 16 &&
                  offsetof(TwSave, right_edge) == 20 && offsetof(TwSave, justify) == 24 &&
                  offsetof(TwSave, align) == 26 && offsetof(TwSave, type_size) == 28 &&
                  offsetof(TwSave, line_height) == 32 && offsetof(TwSave, spacing) == 36 &&
                  offsetof(TwSave, first_read) == 40,
              "save block byte positions are part of the interface");
static_assert(offsetof(TwData, save) == 0);
static_assert(sizeof(TwInit) == 80);

// Slots of TwInit.
namespace twf::kw {
constexpr int kRulerMark = 0;  // ";MR"
constexpr int kAreaStart = 1;  // "LIFETREE"
constexpr int kLayout = 2;     // "..LAYOUT"
constexpr int kTwFmt = 3;      // "..TWFMT "
constexpr int kLytPlus = 4;    // "..LYT ++"
constexpr int kDots = 5;       // ".."
constexpr int kLyt = 6;        // "..LYT "
}  // namespace twf::kw
