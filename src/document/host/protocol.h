/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The host side of the filter's protocol, once for every host in the
// project (the document library, the test host, the fuzz driver, the
// benchmarks' counting host): the entry points typed after their slots, one
// table of the output routines (id, name, typed trampoline) and one wrapper
// of an instance that reads any BlockFile in the calling order.
//
// A handler is any class with the methods of Handler below (derive from it
// and hide the ones wanted); the trampolines reach it through user word 1
// and check that user word 2 comes back as kUser2, calling
// handler.on_bad_user_words() when it does not (a null user word 1 aborts).
// Adding an output routine means: its row in TWDOC_OUTPUT_ROUTINES, its
// trampoline, its method in Handler, and the handlers that want it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <twfilter/twfilter.h>

namespace twdoc::protocol {

// The entry points a host calls, from the table that VwGetRtns fills.
struct EntryPoints {
    VwStreamOpenFn stream_open = nullptr;
    VwStreamSectionFn stream_section = nullptr;
    VwStreamReadFn stream_read = nullptr;
    VwStreamTellFn stream_tell = nullptr;
    VwStreamSeekFn stream_seek = nullptr;
    VwGetInfoFn get_info = nullptr;
    VwGetDataFn get_data = nullptr;
    VwSetDataFn set_data = nullptr;
    VwLocalUpFn local_up = nullptr;
    VwLocalDownFn local_down = nullptr;
    VwAllocProcFn alloc_proc = nullptr;
    VwFreeProcFn free_proc = nullptr;
    VwSetUserFn set_user = nullptr;
    VwSetSoRtnFn set_so_rtn = nullptr;
    VwStreamCloseFn stream_close = nullptr;

    struct Missing {
        int slot;
        const char *name;
    };
    // Fills every slot from VwGetRtns; the first slot left null, or
    // {-1, nullptr} when all are there.
    Missing take(VwGetRtnsFn get_rtns) {
        VwRoutine table[VWRTN_COUNT] = {};
        get_rtns(table, VWRTN_COUNT);
        struct Slot {
            int slot;
            const char *name;
            void *target;
        };
        const Slot slots[] = {
            {VWRTN_STREAMOPEN, "VwStreamOpen", &stream_open},
            {VWRTN_STREAMSECTION, "VwStreamSection", &stream_section},
            {VWRTN_STREAMREAD, "VwStreamRead", &stream_read},
            {VWRTN_STREAMTELL, "VwStreamTell", &stream_tell},
            {VWRTN_STREAMSEEK, "VwStreamSeek", &stream_seek},
            {VWRTN_GETINFO, "VwGetInfo", &get_info},
            {VWRTN_GETDATA, "VwGetData", &get_data},
            {VWRTN_SETDATA, "VwSetData", &set_data},
            {VWRTN_LOCALUP, "VwLocalUp", &local_up},
            {VWRTN_LOCALDOWN, "VwLocalDown", &local_down},
            {VWRTN_ALLOCPROC, "VwAllocProc", &alloc_proc},
            {VWRTN_FREEPROC, "VwFreeProc", &free_proc},
            {VWRTN_SETUSER, "VwSetUser", &set_user},
            {VWRTN_SETSORTN, "VwSetSoRtn", &set_so_rtn},
            {VWRTN_STREAMCLOSE, "VwStreamClose", &stream_close},
        };
        Missing missing{-1, nullptr};
        for (const Slot &s : slots) {
            // Every slot type is a function pointer of one size.
            std::memcpy(s.target, &table[s.slot], sizeof(VwRoutine));
            if (!table[s.slot] && !missing.name) missing = {s.slot, s.name};
        }
        return missing;
    }
};

// The output routines the filter calls, in one order used throughout: id,
// name (as the trace format writes it), the handler's method and the type the
// filter calls it through.
#define TWDOC_OUTPUT_ROUTINES(X)                                           \
    X(SO_OUTCHAR, "SOOutChar", out_char, SOOutCharRtn)                     \
    X(SO_OUTCHARKIND, "SOOutCharKind", out_char_kind, SOOutCharKindRtn)     \
    X(SO_OUTSPECIAL, "SOOutSpecial", out_special, SOOutSpecialRtn)          \
    X(SO_OUTATTR, "SOOutAttr", out_attr, SOOutAttrRtn)                      \
    X(SO_OUTALIGN, "SOOutAlign", out_align, SOOutAlignRtn)                  \
    X(SO_OUTINDENTS, "SOOutIndents", out_indents, SOOutIndentsRtn)          \
    X(SO_OUTTABSBEGIN, "SOOutTabsBegin", out_tabs_begin, SOOutTabsBeginRtn) \
    X(SO_OUTTABSEND, "SOOutTabsEnd", out_tabs_end, SOOutTabsEndRtn)         \
    X(SO_OUTTABSTOP, "SOOutTabStop", out_tab_stop, SOOutTabStopRtn)         \
    X(SO_OUTMARGINS, "SOOutMargins", out_margins, SOOutMarginsRtn)          \
    X(SO_OUTBREAK, "SOOutBreak", out_break, SOOutBreakRtn)                  \
    X(SO_OUTSECTIONSTART, "SOOutSectionStart", out_section_start, SOOutSectionStartRtn) \
    X(SO_OUTTYPESIZE, "SOOutTypeSize", out_type_size, SOOutTypeSizeRtn)     \
    X(SO_OUTSPACING, "SOOutSpacing", out_spacing, SOOutSpacingRtn)

struct RoutineRow {
    SoRtnId id;
    const char *name;
};
#define TWDOC_ROUTINE_ROW(id, name, method, type) {id, name},
inline constexpr RoutineRow kRoutines[] = {TWDOC_OUTPUT_ROUTINES(TWDOC_ROUTINE_ROW)};
#undef TWDOC_ROUTINE_ROW
inline constexpr size_t kRoutineCount = sizeof kRoutines / sizeof kRoutines[0];

// Routine<id>::Fn: the type the filter calls routine `id` through.
template <int Id>
struct Routine;
#define TWDOC_ROUTINE_TYPE(id, name, method, type) \
    template <>                                    \
    struct Routine<id> {                           \
        using Fn = type;                           \
    };
TWDOC_OUTPUT_ROUTINES(TWDOC_ROUTINE_TYPE)
#undef TWDOC_ROUTINE_TYPE

// The routine's name for its id; null for an id the filter does not call.
inline const char *routine_name(int32_t id) {
    for (const RoutineRow &r : kRoutines)
        if (r.id == id) return r.name;
    return nullptr;
}

// Every routine a handler may take: each does nothing and answers 0
// (SO_BREAK_GO_ON to a break).
struct Handler {
    int32_t out_char(int32_t) { return 0; }
    int32_t out_char_kind(int32_t, int32_t) { return 0; }
    int32_t out_special(int32_t, int32_t) { return 0; }
    int32_t out_attr(int32_t, int32_t) { return 0; }
    int32_t out_align(int32_t) { return 0; }
    int32_t out_indents(int32_t, int32_t, int32_t) { return 0; }
    int32_t out_tabs_begin() { return 0; }
    int32_t out_tabs_end() { return 0; }
    int32_t out_tab_stop(const TabStopRec *) { return 0; }
    int32_t out_margins(int32_t, int32_t) { return 0; }
    int32_t out_break(int32_t, int32_t) { return 0; }
    int32_t out_section_start(int32_t) { return 0; }
    int32_t out_type_size(int32_t) { return 0; }
    int32_t out_spacing(int32_t, int32_t, int32_t, int32_t) { return 0; }
    // User word 2 did not come back as kUser2.
    void on_bad_user_words() {}
};

// What every call brings back as user word 2.
inline constexpr intptr_t kUser2 = 0x7477;  // "tw"

template <class H>
struct Trampolines {
    static H &self(intptr_t u1, intptr_t u2) {
        if (u1 == 0) std::abort();
        H &h = *reinterpret_cast<H *>(u1);
        if (u2 != kUser2) h.on_bad_user_words();
        return h;
    }
    static int32_t out_char(int32_t ch, intptr_t u1, intptr_t u2) { return self(u1, u2).out_char(ch); }
    static int32_t out_char_kind(int32_t ch, int32_t kind, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_char_kind(ch, kind);
    }
    static int32_t out_special(int32_t code, int32_t variant, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_special(code, variant);
    }
    static int32_t out_attr(int32_t code, int32_t state, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_attr(code, state);
    }
    static int32_t out_align(int32_t align, intptr_t u1, intptr_t u2) { return self(u1, u2).out_align(align); }
    static int32_t out_indents(int32_t left, int32_t right, int32_t first, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_indents(left, right, first);
    }
    static int32_t out_tabs_begin(intptr_t u1, intptr_t u2) { return self(u1, u2).out_tabs_begin(); }
    static int32_t out_tabs_end(intptr_t u1, intptr_t u2) { return self(u1, u2).out_tabs_end(); }
    static int32_t out_tab_stop(const TabStopRec *stop, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_tab_stop(stop);
    }
    static int32_t out_margins(int32_t left, int32_t right, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_margins(left, right);
    }
    static int32_t out_break(int32_t kind, int32_t zero, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_break(kind, zero);
    }
    static int32_t out_section_start(int32_t zero, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_section_start(zero);
    }
    static int32_t out_type_size(int32_t size, intptr_t u1, intptr_t u2) { return self(u1, u2).out_type_size(size); }
    static int32_t out_spacing(int32_t kind, int32_t spacing, int32_t z1, int32_t z2, intptr_t u1, intptr_t u2) {
        return self(u1, u2).out_spacing(kind, spacing, z1, z2);
    }

    template <typename Fn>
    static SoRoutine as_routine(Fn fn) {
        return reinterpret_cast<SoRoutine>(fn);
    }
    // In the order of kRoutines, each typed after its id's SOOut...Rtn.
    static std::array<SoRoutine, kRoutineCount> table() {
        static_assert(kRoutineCount == 14, "one trampoline per row of kRoutines");
        SOOutCharRtn c = &out_char;
        SOOutCharKindRtn ck = &out_char_kind;
        SOOutSpecialRtn sp = &out_special;
        SOOutAttrRtn at = &out_attr;
        SOOutAlignRtn al = &out_align;
        SOOutIndentsRtn in = &out_indents;
        SOOutTabsBeginRtn tb = &out_tabs_begin;
        SOOutTabsEndRtn te = &out_tabs_end;
        SOOutTabStopRtn ts = &out_tab_stop;
        SOOutMarginsRtn ma = &out_margins;
        SOOutBreakRtn br = &out_break;
        SOOutSectionStartRtn ss = &out_section_start;
        SOOutTypeSizeRtn ty = &out_type_size;
        SOOutSpacingRtn spc = &out_spacing;
        return {as_routine(c),  as_routine(ck), as_routine(sp), as_routine(at), as_routine(al),
                as_routine(in), as_routine(tb), as_routine(te), as_routine(ts), as_routine(ma),
                as_routine(br), as_routine(ss), as_routine(ty), as_routine(spc)};
    }
};

// Which routines attach() registers: bit id of SoRtnId.
using RoutineMask = uint64_t;
inline constexpr RoutineMask kAllRoutines = ~RoutineMask{0};
constexpr RoutineMask routine_bit(SoRtnId id) { return RoutineMask{1} << id; }

// Registers the routines of `mask` with `handler` as user word 1 through
// the given VwSetSoRtn and VwSetUser (a host that links the filter passes
// &VwSetSoRtn and &VwSetUser); `char_routine`, when given, takes SOOutChar
// instead of the trampoline.
template <class H>
void register_routines(VwSetSoRtnFn set_so_rtn, VwSetUserFn set_user, VwProc *proc, H &handler,
                       RoutineMask mask = kAllRoutines, SoRoutine char_routine = nullptr) {
    const auto table = Trampolines<H>::table();
    for (size_t i = 0; i < kRoutineCount; ++i) {
        const SoRtnId id = kRoutines[i].id;
        if (!(mask & routine_bit(id))) continue;
        set_so_rtn(id, id == SO_OUTCHAR && char_routine ? char_routine : table[i], proc);
    }
    set_user(reinterpret_cast<intptr_t>(&handler), kUser2, proc);
}

// The entry points of a filter linked into the program: linked(&VwGetRtns).
inline EntryPoints linked(VwGetRtnsFn get_rtns) {
    EntryPoints f;
    if (f.take(get_rtns).name) std::abort();
    return f;
}

// One filter instance over a BlockFile: VwAllocProc and VwLocalUp on
// construction, VwStreamClose, VwLocalDown and VwFreeProc on destruction.
class Instance {
public:
    Instance(const EntryPoints &f, BlockFile *file) : f_(f) {
        proc_ = f_.alloc_proc();
        if (!proc_) {
            failure_ = "the filter could not allocate an instance";
            return;
        }
        f_.local_up(file, &cf_, proc_);
        if (!cf_) failure_ = "the filter could not allocate its read buffer";
    }
    ~Instance() { close(); }
    // VwStreamClose, VwLocalDown and VwFreeProc; the BlockFile that
    // VwLocalDown gave back. Nothing is left to do after it.
    BlockFile *close() {
        if (opened_) f_.stream_close(0, 0);
        opened_ = false;
        BlockFile *back = nullptr;
        if (cf_) f_.local_down(cf_, &back, 0);
        cf_ = nullptr;
        if (proc_) f_.free_proc(proc_);
        proc_ = nullptr;
        return back;
    }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    // Null, or why the instance could not be made.
    const char *failure() const { return failure_; }

    // Registers the routines of `mask` (after VwLocalUp, which reset them
    // all) with `handler` as user word 1; `char_routine`, when given, takes
    // SOOutChar instead of the trampoline.
    template <class H>
    void attach(H &handler, RoutineMask mask = kAllRoutines, SoRoutine char_routine = nullptr) {
        register_routines(f_.set_so_rtn, f_.set_user, proc_, handler, mask, char_routine);
    }
    void set_user(intptr_t user1, intptr_t user2) { f_.set_user(user1, user2, proc_); }

    // VwStreamOpen, then VwStreamSection unless told not to; VwStreamOpen's
    // result.
    int32_t open(bool section = true) {
        const int32_t r = f_.stream_open(0, 0, 0, &info_, proc_);
        opened_ = true;
        if (section) f_.stream_section(0, proc_);
        return r;
    }
    const FileInfo &info() const { return info_; }
    int32_t read() { return f_.stream_read(cf_, proc_); }

    using Block = std::array<uint8_t, VW_SAVE_SIZE>;
    // VwStreamTell, then VwGetData.
    Block save() {
        Block block{};
        f_.stream_tell(cf_, proc_);
        f_.get_data(block.data(), proc_);
        return block;
    }
    // VwSetData, then VwStreamSeek.
    void restore(const void *block) {
        f_.set_data(block, proc_);
        f_.stream_seek(cf_, proc_);
    }

    VwProc *proc() const { return proc_; }
    CharFile *char_file() const { return cf_; }
    const EntryPoints &entry() const { return f_; }

private:
    const EntryPoints &f_;
    VwProc *proc_ = nullptr;
    CharFile *cf_ = nullptr;
    bool opened_ = false;
    FileInfo info_{};
    const char *failure_ = nullptr;
};

}  // namespace twdoc::protocol
