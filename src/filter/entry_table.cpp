// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// VwGetRtns fills the host's entry-point table; the entry points that do
// nothing live here too.
#include <twfilter/twfilter.h>

namespace {

// Stores the addresses of the filter's entry points in a caller-supplied table, each cast to the
// common VwRoutine type so that functions of differing signatures share one array; a slot must be
// cast back to its own signature before it is called.
template <typename Fn>
VwRoutine as_slot(Fn fn) {
    return reinterpret_cast<VwRoutine>(fn);
}

}  // namespace

extern "C" {

void VwGetRtns(VwRoutine *table, uint32_t slotCount) {
    table[VWRTN_STREAMOPEN] = as_slot(&VwStreamOpen);
    table[VWRTN_STREAMSECTION] = as_slot(&VwStreamSection);
    table[VWRTN_STREAMREAD] = as_slot(&VwStreamRead);
    table[VWRTN_STREAMTELL] = as_slot(&VwStreamTell);
    table[VWRTN_STREAMSEEK] = as_slot(&VwStreamSeek);
    table[VWRTN_GETINFO] = as_slot(&VwGetInfo);
    table[VWRTN_GETDATA] = as_slot(&VwGetData);
    table[VWRTN_SETDATA] = as_slot(&VwSetData);
    table[VWRTN_LOCALUP] = as_slot(&VwLocalUp);
    table[VWRTN_LOCALDOWN] = as_slot(&VwLocalDown);
    table[VWRTN_ALLOCPROC] = as_slot(&VwAllocProc);
    table[VWRTN_FREEPROC] = as_slot(&VwFreeProc);
    table[VWRTN_SETUSER] = as_slot(&VwSetUser);
    table[VWRTN_SETSORTN] = as_slot(&VwSetSoRtn);
    table[VWRTN_STREAMCLOSE] = as_slot(&VwStreamClose);
    // Reserved slots get an explicit null, so they do not keep leftover contents of the caller's
    // array.
    table[VWRTN_RESERVED15] = nullptr;
    table[VWRTN_RESERVED16] = nullptr;
    table[VWRTN_STREAMREADRECORD] = as_slot(&VwStreamReadRecord);
    // Only the low 16 bits of slotCount are compared: 0x10000 becomes 0 and leaves this slot
    // unwritten.
    if (static_cast<uint16_t>(slotCount) >= VWRTN_COUNT) table[VWRTN_DOSPECIAL] = as_slot(&VwDoSpecial);
}

void VwStreamReadRecord(intptr_t, intptr_t, intptr_t) {}
void VwDoSpecial(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {}
// Unlike the two stubs above, this one and VwSetSectionData get no slot in VwGetRtns.
void VwGetSectionData(intptr_t, intptr_t) {}
void VwSetSectionData(intptr_t, intptr_t) {}

}  // extern "C"
