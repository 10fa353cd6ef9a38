/*
 * Runs one document through the filter and turns the filter's callbacks into calls on an
 * OutputSink. drive creates an instance, registers the callbacks, opens the stream and reads until
 * the end-of-text break or the bound of reads, then tears the instance down. The callbacks reach
 * the sink through a Context whose address travels as the first user word. That Context also
 * brings back what they learn: that the text ended, or that a user word came back changed.
 */
#include "host_driver.h"

namespace twview {

namespace {

using detail::Context;
using detail::ctx;
using detail::kUser2;

int32_t on_char_kind(int32_t ch, int32_t kind, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_char_kind(ch, kind);
    return 0;
}
int32_t on_special(int32_t code, int32_t variant, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_special(code, variant);
    return 0;
}
int32_t on_attr(int32_t code, int32_t state, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_attr(code, state);
    return 0;
}
int32_t on_align(int32_t align, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_align(align);
    return 0;
}
int32_t on_indents(int32_t left, int32_t right, int32_t first, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_indents(left, right, first);
    return 0;
}
int32_t on_tabs_begin(intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_tabs_begin();
    return 0;
}
int32_t on_tabs_end(intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_tabs_end();
    return 0;
}
int32_t on_tab_stop(const TabStopRec *stop, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_tab_stop(*stop);
    return 0;
}
int32_t on_margins(int32_t left, int32_t right, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_margins(left, right);
    return 0;
}
// The sink gets the break before the filter gets its answer. Only a paragraph break is answered
// with the configured value; other kinds, the end of the text included, get SO_BREAK_GO_ON.
// Setting saw_end does not interrupt the read in progress; it stops the loop in drive afterwards.
int32_t on_break(int32_t kind, int32_t zero, intptr_t u1, intptr_t u2) {
    Context &c = ctx(u1, u2);
    c.sink->out_break(kind, zero);
    if (kind == SO_BREAK_END_OF_TEXT) c.saw_end = true;
    return kind == SO_BREAK_PARAGRAPH ? c.break_answer : SO_BREAK_GO_ON;
}
int32_t on_section_start(int32_t zero, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_section_start(zero);
    return 0;
}
int32_t on_type_size(int32_t size, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_type_size(size);
    return 0;
}
int32_t on_spacing(int32_t three, int32_t spacing, int32_t z1, int32_t z2, intptr_t u1, intptr_t u2) {
    ctx(u1, u2).sink->out_spacing(three, spacing, z1, z2);
    return 0;
}

// Erases the callback's signature for registration. The compiler no longer checks it, so a
// callback's parameters must match what the filter passes for the slot it is registered under.
template <typename Fn>
SoRoutine routine(Fn fn) {
    return reinterpret_cast<SoRoutine>(fn);
}

}  // namespace

DriveResult drive(const FilterEntryPoints &f, HostBlockFile &file, OutputSink &sink, const DriveSettings &settings,
                  SoRoutine char_routine) {
    // On this early return and the next, `ended` keeps its default of true, so a caller has to
    // look at `error` first.
    VwProc *proc = f.alloc_proc();
    if (!proc) return {"the filter could not allocate an instance"};
    CharFile *cf = nullptr;
    f.local_up(file.handle(), &cf, proc);
    if (!cf) {
        f.free_proc(proc);
        return {"the filter could not allocate its read buffer"};
    }
    // VwLocalUp has reset every routine; register ours only now.
    f.set_so_rtn(SO_OUTCHAR, char_routine, proc);
    f.set_so_rtn(SO_OUTCHARKIND, routine(&on_char_kind), proc);
    f.set_so_rtn(SO_OUTSPECIAL, routine(&on_special), proc);
    f.set_so_rtn(SO_OUTATTR, routine(&on_attr), proc);
    f.set_so_rtn(SO_OUTALIGN, routine(&on_align), proc);
    f.set_so_rtn(SO_OUTINDENTS, routine(&on_indents), proc);
    f.set_so_rtn(SO_OUTTABSBEGIN, routine(&on_tabs_begin), proc);
    f.set_so_rtn(SO_OUTTABSEND, routine(&on_tabs_end), proc);
    f.set_so_rtn(SO_OUTTABSTOP, routine(&on_tab_stop), proc);
    f.set_so_rtn(SO_OUTMARGINS, routine(&on_margins), proc);
    f.set_so_rtn(SO_OUTBREAK, routine(&on_break), proc);
    f.set_so_rtn(SO_OUTSECTIONSTART, routine(&on_section_start), proc);
    f.set_so_rtn(SO_OUTTYPESIZE, routine(&on_type_size), proc);
    f.set_so_rtn(SO_OUTSPACING, routine(&on_spacing), proc);
    // The Context lives on this stack frame, so the filter may call back only while drive runs. It
    // is set before stream_open because the callbacks dereference the first user word without a
    // null check.
    Context c{&sink, settings.break_answer};
    f.set_user(reinterpret_cast<intptr_t>(&c), kUser2, proc);

    alignas(8) char info[64] = {};  // FileInfo: the filter writes 14 bytes
    f.stream_open(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
    f.stream_section(0, proc);
    uint64_t reads = 0;
    // The read that delivers the end still completes and is reported to the sink. With max_reads 3
    // and no end in sight, three reads are made and `ended` comes out false while `error` can stay
    // empty.
    while (!c.saw_end && reads < settings.max_reads) {
        const int32_t r = f.stream_read(cf, proc);
        ++reads;
        sink.read_done(r);
    }

    // Teardown is the same for both ways out of the loop. The instance goes last, after the read
    // buffer obtained through it.
    f.stream_close(0, 0);
    BlockFile *back = nullptr;
    f.local_down(cf, &back, 0);
    f.free_proc(proc);

    DriveResult result;
    result.ended = c.saw_end;
    // A failure to read the file takes precedence over changed user words. Either can be set even
    // though the end of the text was seen.
    if (!file.failure().empty())
        result.error = "cannot read: " + file.failure();
    else if (c.bad_user_word)
        result.error = "the filter passed back user words it was not given";
    return result;
}

}  // namespace twview
