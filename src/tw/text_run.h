/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Runs of ordinary text: finding where one ends and sending it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "tw/vw_proc.h"
#include "io/char_file.h"

namespace twf {

// The first byte in [p, end) below 32, or end.
inline const uint8_t *find_control(const uint8_t *p, const uint8_t *end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kLow = 0x2020202020202020u;
        constexpr uint64_t kHigh = 0x8080808080808080u;
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            // Non-zero exactly when some byte is below 32; the lowest flagged
            // byte is the first such byte.
            const uint64_t below = (w - kLow) & ~w & kHigh;
            if (below) return p + (std::countr_zero(below) >> 3);
            p += 8;
        }
    }
    while (p < end && *p >= 32) ++p;
    return p;
}

// One SOOutChar call per byte of [p, stop), a run of buffered bytes. The
// host may register another routine or other user words in any call, and
// may ask for the position: each call finds the routine and the words in the
// table, and the buffer's position just after its byte.
// Returns where sending ended: `stop`, or earlier at a routine of SODummy,
// which no call can change any more in this run.
[[gnu::noinline]] inline const uint8_t *send_bytes(VwProc *proc, CharFile *cf, const uint8_t *p, const uint8_t *stop) {
    SoRoutine *const slot = &proc->so_rtns[so_slot(SO_OUTCHAR)];
    const auto send = [&](const uint8_t *at) {
        const SoRoutine r = *slot;
        if (r == &SODummy) return false;
        take_in_run(cf, at + 1);
        reinterpret_cast<SOOutCharRtn>(r)(*at, proc->user1, proc->user2);
        return true;
    };
    for (; stop - p >= 4; p += 4) {
        if (!send(p)) return p;
        if (!send(p + 1)) return p + 1;
        if (!send(p + 2)) return p + 2;
        if (!send(p + 3)) return p + 3;
    }
    for (; p < stop; ++p) {
        if (!send(p)) break;
    }
    return p;
}

// One character sent while the buffer stands just after `at`.
inline void send_at(VwProc *proc, CharFile *cf, int32_t c, const uint8_t *at, const uint8_t *end) {
    const SoRoutine r = proc->so_rtns[so_slot(SO_OUTCHAR)];
    if (r == &SODummy) return;
    take_run(cf, at + 1, end);
    reinterpret_cast<SOOutCharRtn>(r)(c, proc->user1, proc->user2);
}

struct TextRun {
    int32_t sent;  // the characters count after the run
    bool joined;   // a line feed joined lines inside the run
};

// Sends the ordinary bytes that the buffer holds next, where `sent`
// characters have been counted so far, and takes them. A line feed that only
// joins two lines (CR LF or LF after counted characters, then blanks, then an
// ordinary byte that is not a dot, all buffered) sends its blank and does not
// end the run; anything else does, and is left to the caller.
inline TextRun send_text(VwProc *proc, CharFile *cf, int32_t sent) {
    const uint8_t *p = buffered_begin(cf);
    const uint8_t *const end = buffered_end(cf);
    bool joined = false;
    for (;;) {
        const uint8_t *const stop = find_control(p, end);
        send_bytes(proc, cf, p, stop);
        sent += static_cast<int32_t>(stop - p);
        p = stop;
        const uint8_t *q = p;
        if (q < end && *q == '\r') ++q;
        if (q >= end || *q != '\n' || static_cast<int16_t>(sent) <= 0) break;
        const uint8_t *const lf = q++;
        while (q < end && *q == ' ') ++q;
        if (q >= end || *q < 32 || *q == '.') break;
        send_at(proc, cf, ' ', lf, end);
        send_at(proc, cf, *q, q, end);
        joined = true;
        ++sent;
        p = q + 1;
    }
    take_run(cf, p, end);
    return {sent, joined};
}

}  // namespace twf
