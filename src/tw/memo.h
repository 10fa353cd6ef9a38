/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What an instance remembers of its file between calls: where each window's
// layout definitions start, and what each definition does once parsed. All
// of it is derived from the file's bytes alone, never from the stream state,
// and nothing read while the host failed is kept. Forgotten at VwStreamOpen
// and when a new file is handed over; if memory runs out, the file is read
// again as if nothing had been kept.
#pragma once

#include <cstdint>

#include "tw/reader.h"
#include "tw/vsd_tw.h"
#include "tw/vw_proc.h"

namespace twf {

constexpr int kMaxStopValues = 60;  // 30 stops, (position, marker) pairs

// The parsed form of one layout definition, replayed against the state.
struct LayoutEffect {
    uint32_t pos;  // where its ruler line starts
    // Ruler line: the final value of each marker present.
    bool has_left;
    bool has_right;
    bool indents;  // '#', '\\' or '/' seen: the indents are announced
    uint8_t stop_values;
    int16_t first_indent;  // 0 without '#'
    uint32_t left_indent;
    uint32_t right_edge;
    int16_t tabs[kMaxStopValues];
    // Item line. The justification items, with repeats dropped (a second
    // "FJt" after one can change nothing), alternate: the first letter and
    // how many there are say it all.
    bool fj_seen;
    uint8_t fj_first;  // 't' or 'f'
    uint32_t fj_count;
    bool has_line_height;
    bool has_type_size;
    bool has_spacing;
    uint16_t type_size;
    uint32_t line_height;
    uint32_t spacing;
};

struct Memo {
    // The layout-area search from `area_from` found the area at `area`.
    bool area_known;
    uint32_t area_from;
    uint32_t area;
    // Every window's positions, from one scan starting at `windows_from`.
    bool windows_known;
    uint32_t windows_from;
    uint32_t windows[kWindows][kLayoutEntries];
    // A search from position 0 read to the end of the data at `end`; the
    // last ';' before it, if any, is at `last_semicolon`.
    bool end_known;
    uint32_t end;
    bool any_semicolon;
    uint32_t last_semicolon;
    // Parsed definitions, at most one per position; `slot` finds the one of
    // a window's entry without a search (index + 1; 0: not looked up yet).
    uint16_t slot[kWindows][kLayoutEntries];
    uint16_t count;
    LayoutEffect *effects[kWindows * kLayoutEntries];
};

// The instance's memo, made on first use; null when memory runs out.
// forget_file (tw/reader.h) frees it.
Memo *memo_for(VwProc *proc);

// The window holding layouts base + 1 .. base + 200.
inline int window_of(int32_t base) {
    const int32_t k = base / kLayoutEntries;
    return k < 0 ? 0 : k >= kWindows ? kWindows - 1 : static_cast<int>(k);
}

// The parsed definition at `pos` for entry `entry` of window `k`, or null.
const LayoutEffect *find_effect(VwProc *proc, int k, int entry, uint32_t pos);
// Keeps a copy of `effect` for that entry; null when it cannot.
const LayoutEffect *keep_effect(VwProc *proc, int k, int entry, const LayoutEffect &effect);

}  // namespace twf
