// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// VwProc allocation, output-routine registration and the user words.
#include <cstdlib>
#include <cstring>

#include "filter/instance.h"
#include "filter/vw_proc.h"
#include "tw/memo.h"

namespace twf {

void reset_routines(VwProc *proc) {
    for (SoRoutine &r : proc->so_rtns) r = &SODummy;
}

void hand_over(VwProc *proc) {
    reset_routines(proc);
    forget_file(proc);
}

}  // namespace twf

extern "C" {

// Zeroed, with every routine SODummy: an instance read before VwStreamOpen
// ends its read at once instead of running on undefined state.
VwProc *VwAllocProc(void) {
    auto *proc = static_cast<VwProc *>(std::calloc(1, sizeof(VwProc)));
    if (proc) twf::reset_routines(proc);
    return proc;
}

void VwFreeProc(VwProc *proc) {
    if (!proc) return;
    twf::free_memo(proc);
    std::free(proc);
}

void *SUAlloc(uint32_t size) { return std::calloc(size, 1); }

void VwSetSoRtn(int32_t id, SoRoutine routine, VwProc *proc) {
    const int16_t id16 = static_cast<int16_t>(id);
    if (id16 < 1 || id16 > SO_RTN_MAX) return;
    proc->so_rtns[twf::so_slot(id16)] = routine ? routine : &SODummy;
}

void VwSetUser(intptr_t user1, intptr_t user2, VwProc *proc) {
    proc->user1 = user1;
    proc->user2 = user2;
}

void SODummy(void) {}

void VwStreamClose(intptr_t, intptr_t) {}

}  // extern "C"
