// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// VwProc allocation, output-routine registration and the user words, and
// the hand-over of the host's file.
#include <cstdlib>
#include <cstring>

#include "tw/reader.h"
#include "tw/vw_proc.h"

namespace {

void reset_routines(VwProc *proc) {
    for (SoRoutine &r : proc->so_rtns) r = &SODummy;
}

}  // namespace

extern "C" {

// Zeroed, with every routine SODummy: an instance read before VwStreamOpen
// ends its read at once instead of running on undefined state.
VwProc *VwAllocProc(void) {
    auto *proc = static_cast<VwProc *>(std::calloc(1, sizeof(VwProc)));
    if (proc) reset_routines(proc);
    return proc;
}

void VwFreeProc(VwProc *proc) {
    if (!proc) return;
    twf::forget_file(proc);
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

// A new file is handed over: every output routine is SODummy again, and
// nothing the instance remembered of the last file stays.
void VwLocalUp(BlockFile *file, CharFile **charFileOut, VwProc *proc) {
    *charFileOut = VwBlockToChar(file);
    reset_routines(proc);
    twf::forget_file(proc);
}

void VwLocalDown(CharFile *charFile, BlockFile **fileOut, intptr_t) { *fileOut = VwCharToBlock(charFile); }

}  // extern "C"
