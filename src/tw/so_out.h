/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Typed calls of the host's output routines, one helper per id. A slot that
// still holds SODummy is skipped, so no routine is ever called through a
// signature it was not defined with.
#pragma once

#include "tw/vw_proc.h"

namespace twf::out {

// Looks up the routine's slot afresh on every call, so a routine or user word the host replaces
// takes effect from the next call. routine() gives the slot's untyped pointer the signature named
// by the helper, or null for SODummy; the helper then passes its arguments followed by the two
// user words. Nothing is cached here.
template <typename Fn, int Id>
inline Fn routine(const VwProc *p) {
    SoRoutine r = p->so_rtns[so_slot(Id)];
    // The cast checks nothing: Fn must be the signature belonging to Id, or the host's function is
    // called through the wrong type.
    return r == &SODummy ? nullptr : reinterpret_cast<Fn>(r);
}

inline void ch(VwProc *p, int32_t c) {
    if (auto f = routine<SOOutCharRtn, SO_OUTCHAR>(p)) f(c, p->user1, p->user2);
}
inline void char_kind(VwProc *p, int32_t c, int32_t kind) {
    if (auto f = routine<SOOutCharKindRtn, SO_OUTCHARKIND>(p)) f(c, kind, p->user1, p->user2);
}
inline void special(VwProc *p, int32_t code, int32_t variant) {
    if (auto f = routine<SOOutSpecialRtn, SO_OUTSPECIAL>(p)) f(code, variant, p->user1, p->user2);
}
inline void attr(VwProc *p, int32_t code, int32_t state) {
    if (auto f = routine<SOOutAttrRtn, SO_OUTATTR>(p)) f(code, state, p->user1, p->user2);
}
inline void align(VwProc *p, int32_t a) {
    if (auto f = routine<SOOutAlignRtn, SO_OUTALIGN>(p)) f(a, p->user1, p->user2);
}
// VwStreamRead passes first as left_indent + first_indent, so it is not an offset from left, which
// also includes the tab stop.
inline void indents(VwProc *p, int32_t left, int32_t right, int32_t first) {
    if (auto f = routine<SOOutIndentsRtn, SO_OUTINDENTS>(p)) f(left, right, first, p->user1, p->user2);
}
inline void tabs_begin(VwProc *p) {
    if (auto f = routine<SOOutTabsBeginRtn, SO_OUTTABSBEGIN>(p)) f(p->user1, p->user2);
}
inline void tabs_end(VwProc *p) {
    if (auto f = routine<SOOutTabsEndRtn, SO_OUTTABSEND>(p)) f(p->user1, p->user2);
}
inline void tab_stop(VwProc *p, const TabStopRec *stop) {
    if (auto f = routine<SOOutTabStopRtn, SO_OUTTABSTOP>(p)) f(stop, p->user1, p->user2);
}
inline void margins(VwProc *p, int32_t left, int32_t right) {
    if (auto f = routine<SOOutMarginsRtn, SO_OUTMARGINS>(p)) f(left, right, p->user1, p->user2);
}
// The host's answer; SODummy answers SO_BREAK_GO_ON.
inline int32_t brk(VwProc *p, int32_t kind) {
    // At a paragraph break, an answer of SO_BREAK_STOP makes VwStreamRead return VWREAD_STOPPED.
    if (auto f = routine<SOOutBreakRtn, SO_OUTBREAK>(p)) return f(kind, 0, p->user1, p->user2);
    return SO_BREAK_GO_ON;
}
inline void section_start(VwProc *p) {
    if (auto f = routine<SOOutSectionStartRtn, SO_OUTSECTIONSTART>(p)) f(0, p->user1, p->user2);
}
inline void type_size(VwProc *p, uint16_t size) {
    if (auto f = routine<SOOutTypeSizeRtn, SO_OUTTYPESIZE>(p)) f(size, p->user1, p->user2);
}
// call_start passes line height times spacing over 120, so 240 at spacing 60 arrives as 120.
inline void spacing(VwProc *p, int32_t value) {
    if (auto f = routine<SOOutSpacingRtn, SO_OUTSPACING>(p)) f(SO_SPACING_LINE_HEIGHT, value, 0, 0, p->user1, p->user2);
}

}  // namespace twf::out
