// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "counting_host.h"

namespace twbench {

// Drives the filter over a document while counting its output calls. The Counts address travels as
// user word 1, which is how the character callback finds its counter.
extern "C" int32_t twbench_count_char(int32_t, intptr_t user1, intptr_t) {
    ++reinterpret_cast<Counts *>(user1)->chars;
    return 0;
}

void attach_counting_host(VwProc *proc, Counts &counts) {
    twdoc::protocol::register_routines(&VwSetSoRtn, &VwSetUser, proc, counts, twdoc::protocol::kAllRoutines,
                                       reinterpret_cast<SoRoutine>(&twbench_count_char));
}

void stream_document(BlockFile *file, Counts &counts) {
    static const twdoc::protocol::EntryPoints linked = twdoc::protocol::linked(&VwGetRtns);
    twdoc::protocol::Instance instance(linked, file);
    instance.attach(counts, twdoc::protocol::kAllRoutines, reinterpret_cast<SoRoutine>(&twbench_count_char));
    instance.open();
    // Counts is reused across passes, so without this reset a second pass would skip the read loop
    // entirely.
    counts.saw_kind2 = false;
    while (!counts.saw_kind2) {
        instance.read();
        ++counts.reads;
    }
}

}  // namespace twbench
