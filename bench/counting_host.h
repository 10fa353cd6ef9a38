// A host that only counts: every output routine adds one to its counter, so
// a benchmark measures the filter and the call itself, not the host's work.
#pragma once

#include <cstdint>

#include <twfilter/twfilter.h>

namespace twbench {

struct Counts {
    uint64_t chars = 0;        // SOOutChar
    uint64_t other_calls = 0;  // every other routine
    uint64_t kind1_breaks = 0;
    uint64_t reads = 0;        // VwStreamRead calls
    int32_t break_answer = 0;  // the answer to SOOutBreak kind 1
    bool saw_kind2 = false;

    uint64_t calls() const { return chars + other_calls; }
};

// The counting SOOutChar, also called by the floor.
extern "C" int32_t twbench_count_char(int32_t c, intptr_t user1, intptr_t user2);

// Registers every routine the filter calls, with `counts` as user word 1.
void attach_counting_host(VwProc *proc, Counts &counts);

// Reads one document the way a host does, from open to close, calling
// VwStreamRead until a break of kind 2. The counts accumulate.
void stream_document(BlockFile *file, Counts &counts);

}  // namespace twbench
