// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The plain-text comparison from a second, minimal host executable: the floor
// library and the filter library, interleaved, calling this host's own
// counting routine. On some processors the cost of a call from a library into
// the executable depends on where the code lies, so the same two libraries can
// compare differently from different hosts; twbench and this program together
// show that range.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <twfilter/host/memory_file.hpp>
#include <twfilter/twfilter.h>

#include "documents.h"
#include "floor_pass.h"

namespace {

int32_t count_char(int32_t, intptr_t user1, intptr_t) {
    ++*reinterpret_cast<uint64_t *>(user1);
    return 0;
}

int32_t answer_zero(int32_t, int32_t, intptr_t, intptr_t) { return 0; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timed_ms(F &&f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    const std::vector<uint8_t> doc = twbench::make_document(twbench::DocKind::kPlain, 64u << 20);
    std::vector<double> floor_ms, filter_ms;
    uint64_t chars = 0;
    for (int rep = 0; rep < 9; ++rep) {
        twdoc::protocol::MemBlockFile floor_file(doc);
        floor_ms.push_back(timed_ms(
            [&] { twbench::floor_pass(floor_file.handle(), &count_char, reinterpret_cast<intptr_t>(&chars), 0); }));

        twdoc::protocol::MemBlockFile file(doc);
        VwProc *proc = VwAllocProc();
        CharFile *cf = nullptr;
        VwLocalUp(file.handle(), &cf, proc);
        VwSetSoRtn(SO_OUTCHAR, reinterpret_cast<SoRoutine>(&count_char), proc);
        VwSetSoRtn(SO_OUTBREAK, reinterpret_cast<SoRoutine>(&answer_zero), proc);
        VwSetUser(reinterpret_cast<intptr_t>(&chars), 0, proc);
        alignas(4) char info[32];
        VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
        filter_ms.push_back(timed_ms([&] { VwStreamRead(cf, proc); }));
        BlockFile *back = nullptr;
        VwLocalDown(cf, &back, 0);
        VwFreeProc(proc);
    }
    const double fl = median(floor_ms), fi = median(filter_ms);
    std::printf(
        "second host: filter / floor (both libraries), plain 64 MiB: %.1f ms / %.1f ms = %.3f (target <= 1.25)\n", fi,
        fl, fi / fl);
    return 0;
}
