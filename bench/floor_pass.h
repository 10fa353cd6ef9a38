/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The least any filter obeying the read rule does for plain text: the file
// in 2048-byte blocks through the host's BlockFile, one indirect SOOutChar
// call per byte.
//
// `floor_pass` lives in a shared library of its own, as every filter does:
// on some machines a call from a library into the host costs far more than
// one inside the host, and a filter cannot avoid that. `floor_pass_in_host`
// is the same loop linked into the host, for comparison.
#pragma once

#include <twfilter/twfilter.h>

namespace twbench {

void floor_pass(BlockFile *file, SOOutCharRtn send, intptr_t user1, intptr_t user2);
void floor_pass_in_host(BlockFile *file, SOOutCharRtn send, intptr_t user1, intptr_t user2);

// The loop itself, shared by both. Internal to each: an inline function
// with external linkage would be one weak symbol that the executable exports
// too, and the library's floor would then run the executable's copy.
static inline void floor_loop(BlockFile *file, SOOutCharRtn send, intptr_t user1, intptr_t user2) {
    uint8_t buffer[2048];
    file->seek(file, 0, 0);
    for (;;) {
        uint32_t got = 0;
        if (file->read(file, buffer, sizeof buffer, &got) != 0 || got == 0) break;
        for (uint32_t i = 0; i < got; ++i) send(buffer[i], user1, user2);
    }
}

}  // namespace twbench
