// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The host kit: the host side of the filter's protocol for a C++ program
// that pulls documents through libtwfilter itself (twfilter.h), loaded with
// dlopen or linked. Header-only, C++20; CMake target twfilter::host. The
// document library (twfilter/document.hpp) is written on it, and so are the
// project's tests, fuzz driver and benchmarks.
//
// One table, TWDOC_OUTPUT_ROUTINES, lists every output routine the filter
// calls with its parameters; everything that lists the routines is made from
// it: the default Handler, the trampolines that turn the filter's C calls
// into a handler's method calls, Recording (each call as the trace format
// shows it), and CallSink and Forwarder (twfilter/host/call_sink.hpp).
// twfilter/host/memory_file.hpp has BlockFiles over bytes in memory.
//
// A host in a few lines (examples/consumer/trace_document.cpp is a whole one):
//
//     struct Text : twdoc::protocol::Handler {   // hides the routines it takes
//         std::string text;
//         bool ended = false;
//         int32_t out_char(int32_t ch) { text += char(ch); return 0; }
//         int32_t out_break(int32_t kind, int32_t) {
//             text += '\n';
//             if (kind == SO_BREAK_END_OF_TEXT) ended = true;
//             return SO_BREAK_GO_ON;
//         }
//     } host;
//     const twdoc::protocol::EntryPoints filter = twdoc::protocol::linked(&VwGetRtns);
//     twdoc::protocol::MemBlockFile file(bytes);  // or any BlockFile
//     twdoc::protocol::Instance doc(filter, file.handle());
//     if (doc.failure()) return;                  // out of memory
//     doc.attach(host);
//     doc.open();
//     while (!host.ended) doc.read();
//
// Everything here is a template or inline: no state outside the objects a
// host makes, no allocation on the character path, and the only indirect
// call per character is the filter's call of the trampoline.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <twfilter/twfilter.h>

// ---------------------------------------------------------------------------
// The tables

// The entry points a host calls, by their slot in the table VwGetRtns fills:
// X(slot, name, member of EntryPoints, type).
#define TWDOC_ENTRY_POINTS(X)                                                    \
    X(VWRTN_STREAMOPEN, "VwStreamOpen", stream_open, VwStreamOpenFn)             \
    X(VWRTN_STREAMSECTION, "VwStreamSection", stream_section, VwStreamSectionFn) \
    X(VWRTN_STREAMREAD, "VwStreamRead", stream_read, VwStreamReadFn)             \
    X(VWRTN_STREAMTELL, "VwStreamTell", stream_tell, VwStreamTellFn)             \
    X(VWRTN_STREAMSEEK, "VwStreamSeek", stream_seek, VwStreamSeekFn)             \
    X(VWRTN_GETINFO, "VwGetInfo", get_info, VwGetInfoFn)                         \
    X(VWRTN_GETDATA, "VwGetData", get_data, VwGetDataFn)                         \
    X(VWRTN_SETDATA, "VwSetData", set_data, VwSetDataFn)                         \
    X(VWRTN_LOCALUP, "VwLocalUp", local_up, VwLocalUpFn)                         \
    X(VWRTN_LOCALDOWN, "VwLocalDown", local_down, VwLocalDownFn)                 \
    X(VWRTN_ALLOCPROC, "VwAllocProc", alloc_proc, VwAllocProcFn)                 \
    X(VWRTN_FREEPROC, "VwFreeProc", free_proc, VwFreeProcFn)                     \
    X(VWRTN_SETUSER, "VwSetUser", set_user, VwSetUserFn)                         \
    X(VWRTN_SETSORTN, "VwSetSoRtn", set_so_rtn, VwSetSoRtnFn)                    \
    X(VWRTN_STREAMCLOSE, "VwStreamClose", stream_close, VwStreamCloseFn)

// The output routines the filter calls, in the one order used throughout:
//   X(id, name, method, type, (parameters), (arguments), (fields))
// id and type as twfilter.h gives them; name as the trace format writes it;
// the method a handler, a CallSink and a Forwarder have for it; its
// parameters and the arguments that pass them on, the user words left out;
// and its fields: the arguments as the trace format shows them, each an
// integer printed in decimal (a tab stop as its four members, the type size
// unsigned).
//
// What the filter sends through each (twfilter.h names the codes). Every
// routine answers 0 but SOOutBreak, and the filter reads no other answer.
//   out_char(ch)             a character of the text, 32 to 255, in the
//                            document's own code (VwCharTell inside it: the
//                            position just after the character)
//   out_char_kind(ch, kind)  a byte of a command echo in the low 8 bits of
//                            ch, or -1 where an echo met the end of the file;
//                            kind is SO_CHARKIND_COMMAND
//   out_special(code, variant)  a SoSpecialCode with its one SoSpecialVariant
//   out_attr(code, state)    a SoAttrCode set to a SoAttrState: the new
//                            state, never a toggle
//   out_align(align)         the SoAlign of the paragraphs that follow (after
//                            a ..HEAD or ..FOOT echo, of that running text)
//   out_indents(left, right, first)  twips: left and first from the left
//                            margin, right back from SO_MARGIN_RIGHT; one
//                            inside a paragraph's text is a hanging indent
//   out_tabs_begin()         a new list of tab stops begins (it may be empty)
//   out_tab_stop(stop)       one stop of the list, never null, valid only
//                            during the call: kind SoTabKind, align_char
//                            SoTabAlignChar, reserved 0, position in twips
//   out_tabs_end()           the list is complete and replaces the last one
//   out_margins(left, right) SO_MARGIN_LEFT and SO_MARGIN_RIGHT, once after
//                            VwStreamOpen, before any text
//   out_break(kind, zero)    a SoBreakKind, zero 0. The answer to
//                            SO_BREAK_PARAGRAPH is a SoBreakAnswer
//                            (SO_BREAK_STOP ends the read); after
//                            SO_BREAK_END_OF_TEXT the host reads no further
//   out_section_start(zero)  from VwStreamSection; zero 0
//   out_type_size(size)      points, 0 to 65535 (0: the document gives none)
//   out_spacing(kind, spacing, zero1, zero2)  SO_SPACING_LINE_HEIGHT, the
//                            twips from one line to the next, 0, 0
// Every read starts by announcing the state in force again (twfilter.h).
#define TWDOC_OUTPUT_ROUTINES(X)                                                                                     \
    X(SO_OUTCHAR, "SOOutChar", out_char, SOOutCharRtn, (int32_t ch), (ch), (ch))                                     \
    X(SO_OUTCHARKIND, "SOOutCharKind", out_char_kind, SOOutCharKindRtn, (int32_t ch, int32_t kind), (ch, kind),      \
      (ch, kind))                                                                                                    \
    X(SO_OUTSPECIAL, "SOOutSpecial", out_special, SOOutSpecialRtn, (int32_t code, int32_t variant), (code, variant), \
      (code, variant))                                                                                               \
    X(SO_OUTATTR, "SOOutAttr", out_attr, SOOutAttrRtn, (int32_t code, int32_t state), (code, state), (code, state))  \
    X(SO_OUTALIGN, "SOOutAlign", out_align, SOOutAlignRtn, (int32_t align), (align), (align))                        \
    X(SO_OUTINDENTS, "SOOutIndents", out_indents, SOOutIndentsRtn, (int32_t left, int32_t right, int32_t first),     \
      (left, right, first), (left, right, first))                                                                    \
    X(SO_OUTTABSBEGIN, "SOOutTabsBegin", out_tabs_begin, SOOutTabsBeginRtn, (), (), ())                              \
    X(SO_OUTTABSEND, "SOOutTabsEnd", out_tabs_end, SOOutTabsEndRtn, (), (), ())                                      \
    X(SO_OUTTABSTOP, "SOOutTabStop", out_tab_stop, SOOutTabStopRtn, (const TabStopRec *stop), (stop),                \
      (stop->kind, stop->align_char, stop->reserved, stop->position))                                                \
    X(SO_OUTMARGINS, "SOOutMargins", out_margins, SOOutMarginsRtn, (int32_t left, int32_t right), (left, right),     \
      (left, right))                                                                                                 \
    X(SO_OUTBREAK, "SOOutBreak", out_break, SOOutBreakRtn, (int32_t kind, int32_t zero), (kind, zero), (kind, zero)) \
    X(SO_OUTSECTIONSTART, "SOOutSectionStart", out_section_start, SOOutSectionStartRtn, (int32_t zero), (zero),      \
      (zero))                                                                                                        \
    X(SO_OUTTYPESIZE, "SOOutTypeSize", out_type_size, SOOutTypeSizeRtn, (int32_t size), (size),                      \
      (static_cast<uint32_t>(size)))                                                                                 \
    X(SO_OUTSPACING, "SOOutSpacing", out_spacing, SOOutSpacingRtn,                                                   \
      (int32_t kind, int32_t spacing, int32_t zero1, int32_t zero2), (kind, spacing, zero1, zero2),                  \
      (kind, spacing, zero1, zero2))

// For the table's parenthesised lists: TWDOC_LIST (a, b) is `a, b`;
// TWDOC_LIST_COMMA (a, b) is `a, b,` and TWDOC_COMMA_LIST (a, b) `, a, b`,
// both nothing for ().
#define TWDOC_LIST(...) __VA_ARGS__
#define TWDOC_LIST_COMMA(...) __VA_ARGS__ __VA_OPT__(, )
#define TWDOC_COMMA_LIST(...) __VA_OPT__(, ) __VA_ARGS__

namespace twdoc::protocol {

namespace detail {
template <class... A>
constexpr void unused(const A &...) {}
}  // namespace detail

// ---------------------------------------------------------------------------
// Entry points

// The entry points a host calls, from the table that VwGetRtns fills (one
// member per row of TWDOC_ENTRY_POINTS).
struct EntryPoints {
#define TWDOC_ENTRY_MEMBER(SLOT, NAME, MEMBER, TYPE) TYPE MEMBER = nullptr;
    TWDOC_ENTRY_POINTS(TWDOC_ENTRY_MEMBER)
#undef TWDOC_ENTRY_MEMBER

    struct Missing {
        int slot;
        const char *name;
    };
    // Fills every member from VwGetRtns; the first slot left null, or
    // {-1, nullptr} when all are there.
    Missing take(VwGetRtnsFn get_rtns) {
        VwRoutine table[VWRTN_COUNT] = {};
        get_rtns(table, VWRTN_COUNT);
        Missing missing{-1, nullptr};
#define TWDOC_ENTRY_TAKE(SLOT, NAME, MEMBER, TYPE) \
    MEMBER = reinterpret_cast<TYPE>(table[SLOT]);  \
    if (!MEMBER && !missing.name) missing = {SLOT, NAME};
        TWDOC_ENTRY_POINTS(TWDOC_ENTRY_TAKE)
#undef TWDOC_ENTRY_TAKE
        return missing;
    }
};

// The entry points of a filter linked into the program: linked(&VwGetRtns).
// Aborts when a slot is null, which a linked filter never leaves.
inline EntryPoints linked(VwGetRtnsFn get_rtns) {
    EntryPoints f;
    if (f.take(get_rtns).name) std::abort();
    return f;
}

// ---------------------------------------------------------------------------
// Output routines

struct RoutineRow {
    SoRtnId id;
    const char *name;
};
#define TWDOC_ROUTINE_ROW(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) {ID, NAME},
// Id and name of every output routine, in the table's order.
inline constexpr RoutineRow kRoutines[] = {TWDOC_OUTPUT_ROUTINES(TWDOC_ROUTINE_ROW)};
#undef TWDOC_ROUTINE_ROW
inline constexpr size_t kRoutineCount = sizeof kRoutines / sizeof kRoutines[0];

// Routine<id>::Fn: the type the filter calls routine `id` through.
template <int Id>
struct Routine;
#define TWDOC_ROUTINE_TYPE(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    template <>                                                          \
    struct Routine<ID> {                                                 \
        using Fn = TYPE;                                                 \
    };
TWDOC_OUTPUT_ROUTINES(TWDOC_ROUTINE_TYPE)
#undef TWDOC_ROUTINE_TYPE

// The routine's name for its id; null for an id the filter does not call.
inline const char *routine_name(int32_t id) {
    for (const RoutineRow &r : kRoutines)
        if (r.id == id) return r.name;
    return nullptr;
}

// What every call brings back as user word 2.
inline constexpr intptr_t kUser2 = 0x7477;  // "tw"

// Every routine a handler may take, each doing nothing and answering 0
// (SO_BREAK_GO_ON to a break). A handler is any class with these methods:
// derive from Handler and hide the ones wanted. The trampolines reach it
// through user word 1 and call on_bad_user_words() when user word 2 does not
// come back as kUser2 (a null user word 1 aborts).
struct Handler {
#define TWDOC_HANDLER_METHOD(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    int32_t METHOD(TWDOC_LIST PARAMS) {                                    \
        detail::unused ARGS;                                               \
        return 0;                                                          \
    }
    TWDOC_OUTPUT_ROUTINES(TWDOC_HANDLER_METHOD)
#undef TWDOC_HANDLER_METHOD
    // User word 2 did not come back as kUser2.
    void on_bad_user_words() {}
};

// A handler that hands every call to Derived::record(id, fields...): the
// routine's id and its fields (the arguments as the trace format shows
// them), answering what record answers. Derived hides the methods it treats
// otherwise (out_break, to give its own answer).
template <class Derived>
struct Recording : Handler {
#define TWDOC_RECORDING_METHOD(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    int32_t METHOD(TWDOC_LIST PARAMS) { return static_cast<Derived &>(*this).record(ID TWDOC_COMMA_LIST FIELDS); }
    TWDOC_OUTPUT_ROUTINES(TWDOC_RECORDING_METHOD)
#undef TWDOC_RECORDING_METHOD
};

// The C routines the filter calls, one per row, each reaching handler H
// through user word 1.
template <class H>
struct Trampolines {
    static H &self(intptr_t u1, intptr_t u2) {
        if (u1 == 0) std::abort();
        H &h = *reinterpret_cast<H *>(u1);
        if (u2 != kUser2) h.on_bad_user_words();
        return h;
    }
#define TWDOC_TRAMPOLINE(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    static int32_t METHOD(TWDOC_LIST_COMMA PARAMS intptr_t u1, intptr_t u2) { return self(u1, u2).METHOD ARGS; }
    TWDOC_OUTPUT_ROUTINES(TWDOC_TRAMPOLINE)
#undef TWDOC_TRAMPOLINE

    // In the order of kRoutines; each checked against its id's SOOut...Rtn.
    static std::array<SoRoutine, kRoutineCount> table() {
#define TWDOC_TRAMPOLINE_ENTRY(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    reinterpret_cast<SoRoutine>(static_cast<TYPE>(&METHOD)),
        return {TWDOC_OUTPUT_ROUTINES(TWDOC_TRAMPOLINE_ENTRY)};
#undef TWDOC_TRAMPOLINE_ENTRY
    }
};

// Which routines attach() registers: bit id of SoRtnId.
using RoutineMask = uint64_t;
inline constexpr RoutineMask kAllRoutines = ~RoutineMask{0};
constexpr RoutineMask routine_bit(SoRtnId id) { return RoutineMask{1} << id; }

// Registers the routines of `mask` with `handler` as user word 1 and kUser2
// as user word 2, through the given VwSetSoRtn and VwSetUser (a host that
// links the filter passes &VwSetSoRtn and &VwSetUser); `char_routine`, when
// given, takes SOOutChar instead of the trampoline. Register after
// VwLocalUp, which resets every routine.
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

// ---------------------------------------------------------------------------
// An instance

// One filter instance over a BlockFile, each step in the calling order
// twfilter.h gives: VwAllocProc and VwLocalUp on construction; VwStreamClose,
// VwLocalDown and VwFreeProc on close() or destruction. The entry points and
// the file must outlive it. Reading: attach a handler, open(), then read()
// until the handler has seen SO_BREAK_END_OF_TEXT (VwStreamRead's result
// alone does not say the text is over).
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

    // Null, or why the instance could not be made (then nothing else may be
    // called but close()).
    const char *failure() const { return failure_; }

    // Registers the routines of `mask` with `handler` as user word 1 (see
    // register_routines); `char_routine`, when given, takes SOOutChar
    // instead of the trampoline. The handler must outlive the reading.
    template <class H>
    void attach(H &handler, RoutineMask mask = kAllRoutines, SoRoutine char_routine = nullptr) {
        register_routines(f_.set_so_rtn, f_.set_user, proc_, handler, mask, char_routine);
    }
    void set_user(intptr_t user1, intptr_t user2) { f_.set_user(user1, user2, proc_); }

    // VwStreamOpen, then VwStreamSection unless told not to; VwStreamOpen's
    // result (0). Opening again starts the document over.
    int32_t open(bool section = true) {
        const int32_t r = f_.stream_open(0, 0, 0, &info_, proc_);
        opened_ = true;
        if (section) f_.stream_section(0, proc_);
        return r;
    }
    // What VwStreamOpen filled in.
    const FileInfo &info() const { return info_; }
    // VwStreamRead: VWREAD_STOPPED or VWREAD_END_OF_DATA.
    int32_t read() { return f_.stream_read(cf_, proc_); }

    using Block = std::array<uint8_t, VW_SAVE_SIZE>;
    // The position between two reads: VwStreamTell, then VwGetData. The
    // block is valid for the same document through any instance.
    Block save() {
        Block block{};
        f_.stream_tell(cf_, proc_);
        f_.get_data(block.data(), proc_);
        return block;
    }
    // Back to a saved position: VwSetData, then VwStreamSeek. The next read
    // goes on from there.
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
