// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "model/document_impl.h"

#include <algorithm>
#include <vector>

#include "input/sources.h"
#include "model/position.h"

namespace twdoc {

namespace {

// The document's fingerprint: FNV-1a over its size and its first and last
// 64 KiB, never 0 (which marks a position of no document).
uint64_t fingerprint_of(Source &source, uint64_t size) {
    uint64_t h = kFnvStart;
    const auto mix = [&h](const uint8_t *p, size_t n) { h = fnv1a(h, p, n); };
    uint8_t size_bytes[8];
    for (int i = 0; i < 8; ++i) size_bytes[i] = static_cast<uint8_t>(size >> (8 * i));
    mix(size_bytes, 8);
    constexpr size_t kEnd = 64 * 1024;
    std::vector<uint8_t> buf(kEnd);
    const auto take = [&](uint64_t from, size_t n) { mix(buf.data(), read_at(source, from, buf.data(), n, size)); };
    take(0, static_cast<size_t>(std::min<uint64_t>(size, kEnd)));
    if (size > kEnd) take(size - std::min<uint64_t>(size - kEnd, kEnd), static_cast<size_t>(std::min<uint64_t>(size - kEnd, kEnd)));
    source.seek(0, Source::Whence::start);
    return h ? h : 1;
}

}  // namespace

uint64_t DocumentImpl::fingerprint() const {
    if (!fingerprint_cache) {
        ready_to_throw();
        try {
            fingerprint_cache = fingerprint_of(*source, size);
        } catch (...) {
            rethrow();
        }
    }
    return *fingerprint_cache;
}

}  // namespace twdoc
