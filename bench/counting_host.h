/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// A host that only counts: every output routine adds one to its counter, so
// a benchmark measures the filter and the call itself, not the host's work.
// It is a handler of the host kit's one routine table
// (twfilter/host/protocol.hpp).
#pragma once

#include <cstdint>

#include <twfilter/host/protocol.hpp>
#include <twfilter/twfilter.h>

namespace twbench {

struct Counts : twdoc::protocol::Recording<Counts> {
    uint64_t chars = 0;        // SOOutChar
    uint64_t other_calls = 0;  // every other routine
    uint64_t kind1_breaks = 0;
    uint64_t reads = 0;        // VwStreamRead calls
    int32_t break_answer = 0;  // the answer to SOOutBreak kind 1
    bool saw_kind2 = false;

    uint64_t calls() const { return chars + other_calls; }

    // Every routine but SOOutChar (twbench_count_char takes it) and
    // SOOutBreak.
    template <class... Fields>
    int32_t record(SoRtnId, Fields...) {
        return ++other_calls, 0;
    }
    int32_t out_break(int32_t kind, int32_t) {
        ++other_calls;
        if (kind == SO_BREAK_END_OF_TEXT) {
            saw_kind2 = true;
            return 0;
        }
        ++kind1_breaks;
        return break_answer;
    }
};

// The counting SOOutChar, also called by the floor; registered in place of
// the table's trampoline, so host and floor pay for the same routine.
extern "C" int32_t twbench_count_char(int32_t c, intptr_t user1, intptr_t user2);

// Registers every routine the filter calls, with `counts` as user word 1.
void attach_counting_host(VwProc *proc, Counts &counts);

// Reads one document the way a host does, from open to close, calling
// VwStreamRead until a break of kind 2. The counts accumulate.
void stream_document(BlockFile *file, Counts &counts);

}  // namespace twbench
