// Runs of ordinary text: finding where one ends and sending it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include <twfilter/twfilter.h>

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

// One call per byte of [p, end). Kept out of line so that its few live
// values stay in registers across the host's calls.
[[gnu::noinline]] inline void send_bytes(SOOutCharRtn send, const uint8_t *p, const uint8_t *end, intptr_t u1,
                                         intptr_t u2) {
    if (!send) return;
    for (; end - p >= 4; p += 4) {
        send(p[0], u1, u2);
        send(p[1], u1, u2);
        send(p[2], u1, u2);
        send(p[3], u1, u2);
    }
    for (; p < end; ++p) send(*p, u1, u2);
}

struct TextRun {
    const uint8_t *stop;  // the first byte not taken
    int32_t sent;         // the characters count after the run
    bool joined;          // a line feed joined lines inside the run
};

// Sends the ordinary bytes of [p, end), where `sent` characters have been
// counted so far. A line feed that only joins two lines (CR LF or LF after
// counted characters, then blanks, then an ordinary byte that is not a dot,
// all in [p, end)) sends its blank and does not end the run; anything else
// does, and is left to the caller.
inline TextRun send_text(SOOutCharRtn send, intptr_t u1, intptr_t u2, const uint8_t *p, const uint8_t *end,
                         int32_t sent) {
    bool joined = false;
    for (;;) {
        const uint8_t *const stop = find_control(p, end);
        send_bytes(send, p, stop, u1, u2);
        sent += static_cast<int32_t>(stop - p);
        p = stop;
        const uint8_t *q = p;
        if (q < end && *q == '\r') ++q;
        if (q >= end || *q != '\n' || static_cast<int16_t>(sent) <= 0) break;
        ++q;
        while (q < end && *q == ' ') ++q;
        if (q >= end || *q < 32 || *q == '.') break;
        if (send) {
            send(' ', u1, u2);
            send(*q, u1, u2);
        }
        joined = true;
        ++sent;
        p = q + 1;
    }
    return {p, sent, joined};
}

}  // namespace twf
