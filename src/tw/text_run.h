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

}  // namespace twf
