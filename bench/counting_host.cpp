#include "counting_host.h"

namespace twbench {

namespace {

Counts &of(intptr_t user1) { return *reinterpret_cast<Counts *>(user1); }

template <typename Fn>
SoRoutine as_routine(Fn fn) {
    return reinterpret_cast<SoRoutine>(fn);
}

int32_t on_char_kind(int32_t, int32_t, intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }
int32_t on_two(int32_t, int32_t, intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }
int32_t on_one(int32_t, intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }
int32_t on_none(intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }
int32_t on_indents(int32_t, int32_t, int32_t, intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }
int32_t on_tab_stop(const TabStopRec *, intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }
int32_t on_spacing(int32_t, int32_t, int32_t, int32_t, intptr_t u1, intptr_t) { return ++of(u1).other_calls, 0; }

int32_t on_break(int32_t kind, int32_t, intptr_t u1, intptr_t) {
    Counts &c = of(u1);
    ++c.other_calls;
    if (kind == 2) {
        c.saw_kind2 = true;
        return 0;
    }
    ++c.kind1_breaks;
    return c.break_answer;
}

}  // namespace

extern "C" int32_t twbench_count_char(int32_t, intptr_t user1, intptr_t) {
    ++of(user1).chars;
    return 0;
}

void attach_counting_host(VwProc *proc, Counts &counts) {
    VwSetSoRtn(SO_OUTCHAR, as_routine(&twbench_count_char), proc);
    VwSetSoRtn(SO_OUTCHARKIND, as_routine(&on_char_kind), proc);
    VwSetSoRtn(SO_OUTSPECIAL, as_routine(&on_two), proc);
    VwSetSoRtn(SO_OUTATTR, as_routine(&on_two), proc);
    VwSetSoRtn(SO_OUTALIGN, as_routine(&on_one), proc);
    VwSetSoRtn(SO_OUTINDENTS, as_routine(&on_indents), proc);
    VwSetSoRtn(SO_OUTTABSBEGIN, as_routine(&on_none), proc);
    VwSetSoRtn(SO_OUTTABSEND, as_routine(&on_none), proc);
    VwSetSoRtn(SO_OUTTABSTOP, as_routine(&on_tab_stop), proc);
    VwSetSoRtn(SO_OUTMARGINS, as_routine(&on_two), proc);
    VwSetSoRtn(SO_OUTBREAK, as_routine(&on_break), proc);
    VwSetSoRtn(SO_OUTSECTIONSTART, as_routine(&on_one), proc);
    VwSetSoRtn(SO_OUTTYPESIZE, as_routine(&on_one), proc);
    VwSetSoRtn(SO_OUTSPACING, as_routine(&on_spacing), proc);
    VwSetUser(reinterpret_cast<intptr_t>(&counts), 0, proc);
}

void stream_document(BlockFile *file, Counts &counts) {
    VwProc *proc = VwAllocProc();
    CharFile *cf = nullptr;
    VwLocalUp(file, &cf, proc);
    attach_counting_host(proc, counts);
    alignas(4) char info[64] = {};
    VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
    VwStreamSection(0, proc);
    counts.saw_kind2 = false;
    while (!counts.saw_kind2) {
        VwStreamRead(cf, proc);
        ++counts.reads;
    }
    VwStreamClose(0, 0);
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, 0);
    VwFreeProc(proc);
}

}  // namespace twbench
