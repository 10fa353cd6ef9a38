/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The instance record: stream state, output-routine table and user words,
// then what the reader remembers of the file (hosts never see past TwData).
// The reader reads and calls out through it; the instance's entry points
// (src/filter) allocate it and fill its table and words.
#pragma once

#include <twfilter/twfilter.h>

#include "tw/vsd_tw.h"

namespace twf {
struct Memo;
}

struct VwProc {
    TwData data;
    // Declared order: ids 1-13, 15, 16, 14, 17-65 (see so_slot).
    SoRoutine so_rtns[SO_RTN_MAX];
    intptr_t user1;
    intptr_t user2;
    twf::Memo *memo;  // null until the first scan of a file; see tw/memo.h
};

namespace twf {

// Index of output-routine id 1..65 in VwProc::so_rtns.
constexpr int so_slot(int id) {
    if (id == 14) return 15;
    if (id == 15) return 13;
    if (id == 16) return 14;
    return id - 1;
}

}  // namespace twf
