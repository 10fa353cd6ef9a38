/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The hash that positions are checked with: the document's fingerprint and
// a position's own checksum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace twdoc {

// FNV-1a, 64-bit: `h` (kFnvStart to begin with) on over n more bytes.
constexpr uint64_t kFnvStart = 0xcbf29ce484222325u;
inline uint64_t fnv1a(uint64_t h, const void *bytes, size_t n) {
    const auto *p = static_cast<const uint8_t *>(bytes);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    return h;
}

}  // namespace twdoc
