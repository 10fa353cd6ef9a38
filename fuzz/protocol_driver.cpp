// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "protocol_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <twfilter/twfilter.h>
#include <twfilter/host/memory_file.hpp>
#include <twfilter/host/protocol.hpp>

// Input layout:
//   byte 0, 1  answers to the kind-1 breaks, one bit each, cycling: a set bit
//              answers 1 (end the call), a clear one the go-on value
//   byte 2     bits 0-1 the go-on value (0, 2, -1, 0x10001); bits 2-5 the
//              mode bits of protocol_driver.h; bits 6-7 how many reads the
//              second instance makes before the restore
//   byte 3     reads before the save
//   byte 4     bits 0-5 reads after the save at which the first instance is
//              restored a first time (it is restored again at the end); with
//              faults or a changing host, the most bytes the file hands out a
//              read (0: all it is asked for); bits 6-7 which routines the host
//              registers: all, all but SOOutChar, only SOOutChar and
//              SOOutBreak, none
//   byte 5     faults: bits 0-1 and 3-4 two routines (read, seek, tell, none),
//              bits 2 and 5 whether each fault lasts, bit 6 a failing read
//              reports success with a count of 0xFFFFFFFF instead, bit 7 each
//              fault that does not last strikes two calls in a row
//   byte 6, 7  the call of each routine that fails (counted from 1)
//   the rest   the document
// Without faults, byte 7 is how many bytes the second instance's file hands
// out a read (0: all it is asked for). With a tampered save block, bytes 5
// to 7 choose two bytes of the block to alter. With a changing host (faults
// and tampering both chosen), byte 5 bits 0-1 choose the callback that makes
// the change (SOOutChar, SOOutBreak, SOOutAttr, any), bits 2-4 the change
// (SOOutChar to another routine, SOOutChar to null and back, other user
// words), byte 6 at which such callback it is made first (counted from 1)
// and byte 7 after how many more it is made again (0: once).

namespace twfuzz {

namespace {

constexpr int32_t kGoOn[4] = {0, 2, -1, 0x10001};

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "protocol driver: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// One output call, or (id 0) the result of a VwStreamRead call.
struct Event {
    int16_t id;
    int32_t a, b, c, d;
    bool operator==(const Event &) const = default;
};

enum class Trigger { kChar, kBreak, kAttr, kAny };
constexpr uint8_t kSwapCharRoutine = 0x04;
constexpr uint8_t kDropCharRoutine = 0x08;
constexpr uint8_t kSwapWords = 0x10;

// A handler of the host kit's one routine table: records every call and
// checks what the filter promises about its arguments. A changing host keeps
// a second one as other user words, which records into the first (`home`);
// calls must come with the words in force.
struct Recorder : twdoc::protocol::Recording<Recorder> {
    using Base = twdoc::protocol::Recording<Recorder>;

    Recorder *home = this;
    bool in_force = true;

    std::vector<Event> trace;
    uint16_t answers = 0;
    int32_t go_on = 0;
    int kind1 = 0;  // kind-1 breaks since the last save or restore
    bool kind2 = false;
    bool tampered = false;  // a save block was altered: it may name any alignment

    // For the position check in SOOutChar.
    const std::vector<uint8_t> *doc = nullptr;
    CharFile *cf = nullptr;
    uint32_t last_char_end = 0;  // VwCharTell at the last SOOutChar of this read

    // A changing host.
    VwProc *proc = nullptr;
    Recorder *other_words = nullptr;
    int char_routine = 0;  // 0: the table's, 1: other_char, 2: none
    bool changes = false;
    Trigger trigger = Trigger::kChar;
    uint8_t change = 0;
    int next_change = 0;  // callbacks of the trigger's kind until the next change
    int every = 0;

    int32_t add(int16_t id, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
        if (!in_force) fail("a call with user words that a callback had replaced");
        home->trace.push_back(Event{id, a, b, c, d});
        return 0;
    }
    void on_bad_user_words() { fail("user words did not come back unchanged"); }
    void callback(Trigger kind);
    int32_t char_through(int32_t c, int routine);

    // Every routine: its event, then the callback of its kind. The ones the
    // filter makes promises about check them first.
    template <class... Fields>
    int32_t record(SoRtnId id, Fields... fields) {
        add(static_cast<int16_t>(id), fields...);
        callback(id == SO_OUTBREAK ? Trigger::kBreak : id == SO_OUTATTR ? Trigger::kAttr : Trigger::kAny);
        return 0;
    }
    int32_t out_char(int32_t c) { return char_through(c, 0); }
    int32_t out_char_kind(int32_t c, int32_t k) {
        if (k != SO_CHARKIND_COMMAND) fail("SOOutCharKind with a kind other than 6");
        return Base::out_char_kind(c, k);
    }
    int32_t out_special(int32_t c, int32_t v) {
        const bool known = (c == SO_SPECIAL_TAB && v == SO_SPECIAL_TAB_VARIANT) ||
                           (c == SO_SPECIAL_HYPHEN && v == SO_SPECIAL_HYPHEN_VARIANT) ||
                           (c == SO_SPECIAL_PAGE_BREAK && v == SO_SPECIAL_PAGE_BREAK_VARIANT) ||
                           (c == SO_SPECIAL_HARD_SPACE && v == SO_SPECIAL_HARD_SPACE_VARIANT);
        if (!known) fail("SOOutSpecial with an unknown code and variant");
        return Base::out_special(c, v);
    }
    int32_t out_attr(int32_t c, int32_t s) {
        if (s != SO_ATTR_OFF && s != SO_ATTR_ON) fail("SOOutAttr with a state other than 0 or 1");
        if (c != SO_ATTR_BOLD && c != SO_ATTR_ITALIC && c != SO_ATTR_DOUBLE_UNDERLINE && c != SO_ATTR_SUBSCRIPT &&
            c != SO_ATTR_SUPERSCRIPT && c != SO_ATTR_UNDERLINE) {
            fail("SOOutAttr with an unknown code");
        }
        return Base::out_attr(c, s);
    }
    int32_t out_align(int32_t a) {
        if ((a < SO_ALIGN_LEFT || a > SO_ALIGN_JUSTIFY) && !home->tampered) fail("SOOutAlign outside 1-4");
        return Base::out_align(a);
    }
    int32_t out_tab_stop(const TabStopRec *t) {
        if (t == nullptr) fail("SOOutTabStop without a stop");
        if (t->kind < SO_TAB_LEFT || t->kind > SO_TAB_CHAR) fail("SOOutTabStop with a kind outside 1-4");
        const bool char_ok = t->kind == SO_TAB_CHAR
                                 ? (t->align_char == SO_TAB_ALIGN_COMMA || t->align_char == SO_TAB_ALIGN_POINT)
                                 : t->align_char == SO_TAB_ALIGN_NONE;
        if (!char_ok || t->reserved != 0) fail("SOOutTabStop with an alignment character that does not fit its kind");
        return Base::out_tab_stop(t);
    }
    int32_t out_break(int32_t kind, int32_t z) {
        if ((kind != SO_BREAK_PARAGRAPH && kind != SO_BREAK_END_OF_TEXT) || z != 0)
            fail("SOOutBreak with unknown arguments");
        Base::out_break(kind, z);
        Recorder &h = *home;
        if (kind == SO_BREAK_END_OF_TEXT) {
            h.kind2 = true;
            return SO_BREAK_GO_ON;
        }
        const int n = h.kind1++;
        return (h.answers >> (n % 16)) & 1 ? SO_BREAK_STOP : h.go_on;
    }
    int32_t out_type_size(int32_t size) {
        if (size < 0 || size > 65535) fail("SOOutTypeSize outside 0-65535");
        return Base::out_type_size(size);
    }
    int32_t out_spacing(int32_t a, int32_t b, int32_t c, int32_t d) {
        if (a != SO_SPACING_LINE_HEIGHT || c != 0 || d != 0) fail("SOOutSpacing with unknown arguments");
        return Base::out_spacing(a, b, c, d);
    }
};

using Trampolines = twdoc::protocol::Trampolines<Recorder>;

// The second SOOutChar routine a changing host registers.
int32_t other_char(int32_t c, intptr_t u1, intptr_t u2) { return Trampolines::self(u1, u2).char_through(c, 1); }

SoRoutine char_routine_of(int which) {
    const SOOutCharRtn fn = which == 0 ? &Trampolines::out_char : &other_char;
    return reinterpret_cast<SoRoutine>(fn);
}

void Recorder::callback(Trigger kind) {
    Recorder &h = *home;
    if (!h.changes || (h.trigger != Trigger::kAny && h.trigger != kind)) return;
    if (--h.next_change > 0) return;
    h.next_change = h.every > 0 ? h.every : 1 << 30;
    if (h.change & kSwapCharRoutine) {
        h.char_routine = h.char_routine == 0 ? 1 : 0;
        VwSetSoRtn(SO_OUTCHAR, char_routine_of(h.char_routine), h.proc);
    }
    if (h.change & kDropCharRoutine) {
        h.char_routine = h.char_routine == 2 ? 0 : 2;
        VwSetSoRtn(SO_OUTCHAR, h.char_routine == 2 ? nullptr : char_routine_of(0), h.proc);
    }
    if (h.change & kSwapWords) {
        Recorder &now = h.in_force ? h : *h.other_words;
        Recorder &then = h.in_force ? *h.other_words : h;
        now.in_force = false;
        then.in_force = true;
        VwSetUser(reinterpret_cast<intptr_t>(&then), twdoc::protocol::kUser2, h.proc);
    }
}

// The character just sent stands just before the reader's position: the
// byte itself, or for a blank, a blank or the line feed it replaces. Within
// one read the positions only grow.
int32_t Recorder::char_through(int32_t c, int routine) {
    Recorder &h = *home;
    if (c < 32 || c > 255) fail("SOOutChar outside 32-255");
    if (routine != h.char_routine) fail("SOOutChar through a routine that a callback had replaced");
    const uint32_t at = VwCharTell(h.cf);
    if (at == 0 || at > h.doc->size()) fail("VwCharTell in SOOutChar outside the document");
    const uint8_t b = (*h.doc)[at - 1];
    if (b != c && !(c == ' ' && b == '\n')) fail("VwCharTell in SOOutChar is not just after the character sent");
    if (at <= h.last_char_end) fail("VwCharTell in SOOutChar did not advance");
    h.last_char_end = at;
    add(SO_OUTCHAR, c);
    callback(Trigger::kChar);
    return 0;
}

const twdoc::protocol::EntryPoints &filter() {
    static const twdoc::protocol::EntryPoints f = twdoc::protocol::linked(&VwGetRtns);
    return f;
}

// Which routines the host registers (header byte 4, bits 6-7).
twdoc::protocol::RoutineMask registered(int routines) {
    using twdoc::protocol::routine_bit;
    switch (routines) {
        case 0: return twdoc::protocol::kAllRoutines;
        case 1: return twdoc::protocol::kAllRoutines & ~routine_bit(SO_OUTCHAR);
        case 2: return routine_bit(SO_OUTCHAR) | routine_bit(SO_OUTBREAK);
        default: return 0;
    }
}

// One document opened by a host, with its own copy of the bytes; with a
// chunk size, read through a twdoc::protocol::ViewBlockFile that hands out at most
// that many bytes a read (the filter's output must not depend on it).
class Instance {
public:
    Instance(const std::vector<uint8_t> &doc, const Recorder &choices, bool section, int routines, uint32_t chunk = 0)
        : file_(doc),
          chunked_(chunk ? std::make_unique<twdoc::protocol::ViewBlockFile>(file_.bytes(), chunk) : nullptr),
          instance_(filter(), handle()) {
        rec.answers = choices.answers;
        rec.go_on = choices.go_on;
        if (!instance_.proc()) fail("VwAllocProc failed");
        if (!instance_.char_file()) fail("VwLocalUp gave no CharFile");
        rec.doc = &file_.bytes();
        rec.cf = instance_.char_file();
        rec.proc = instance_.proc();
        rec.other_words = &other_;
        other_.home = &rec;
        other_.in_force = false;
        const twdoc::protocol::RoutineMask mask = registered(routines);
        instance_.attach(rec, mask);
        rec.char_routine = (mask & twdoc::protocol::routine_bit(SO_OUTCHAR)) ? 0 : 2;
        breaks_seen_ = (mask & twdoc::protocol::routine_bit(SO_OUTBREAK)) != 0;
        if (instance_.open(section) != 0) fail("VwStreamOpen failed");
        if (std::strcmp(instance_.info().name, TWFILTER_FORMAT_NAME) != 0) fail("FileInfo without the format name");
    }
    ~Instance() {
        if (instance_.close() != handle()) fail("VwLocalDown gave back another BlockFile");
    }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    int32_t read() {
        rec.last_char_end = 0;
        const int32_t r = instance_.read();
        if (r != VWREAD_STOPPED && r != VWREAD_END_OF_DATA) fail("VwStreamRead result other than 0 or -1");
        rec.trace.push_back(Event{0, r, 0, 0, 0});  // whichever user words are in force
        return r;
    }

    // Reads until the host's end (result -1, or a kind-2 break for a host that
    // stops there) or `limit` calls; returns the number of calls, or -1 when
    // the end did not come.
    int read_to_end(bool stop_at_kind2, int limit) {
        rec.kind2 = false;
        for (int n = 1; n <= limit; ++n) {
            const int32_t r = read();
            if (r == VWREAD_END_OF_DATA && breaks_seen_ && !rec.kind2) fail("result -1 without a kind-2 break");
            if (r == VWREAD_END_OF_DATA || (stop_at_kind2 && rec.kind2)) return n;
            rec.kind2 = false;
        }
        return -1;
    }

    std::vector<uint8_t> save() {
        uint16_t size = 0;
        if (VwGetInfo(&size, VWINFO_SAVE_SIZE, 0) != 1 || size != VW_SAVE_SIZE) fail("save block size is not 44");
        const auto block = instance_.save();
        rec.kind1 = 0;
        return std::vector<uint8_t>(block.begin(), block.end());
    }

    void restore(const std::vector<uint8_t> &block) {
        instance_.restore(block.data());
        rec.kind1 = 0;
        rec.trace.clear();
    }

    twdoc::protocol::MemBlockFile &file() { return file_; }
    BlockFile *handle() { return chunked_ ? chunked_->handle() : file_.handle(); }
    uint64_t delivered() const { return chunked_ ? chunked_->delivered() : file_.delivered(); }
    bool breaks_seen() const { return breaks_seen_; }
    Recorder rec;

private:
    twdoc::protocol::MemBlockFile file_;
    std::unique_ptr<twdoc::protocol::ViewBlockFile> chunked_;
    twdoc::protocol::Instance instance_;
    Recorder other_;            // the other user words of a changing host
    bool breaks_seen_ = false;  // the host registered SOOutBreak
};

// Trace positions just after each VwStreamRead result.
std::vector<size_t> call_ends(const std::vector<Event> &trace) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].id == 0) ends.push_back(i + 1);
    }
    return ends;
}

void print_event(const char *label, const std::vector<Event> &trace, size_t i) {
    if (i >= trace.size()) {
        std::fprintf(stderr, "  %s: (nothing)\n", label);
        return;
    }
    const Event &e = trace[i];
    if (e.id == 0) {
        std::fprintf(stderr, "  %s: result %d\n", label, e.a);
    } else {
        std::fprintf(stderr, "  %s: routine %d (%d, %d, %d, %d)\n", label, e.id, e.a, e.b, e.c, e.d);
    }
}

// True when the traces agree; otherwise reports the first difference and
// aborts.
bool same(const std::vector<Event> &want, const std::vector<Event> &got, size_t count, const char *what) {
    if (got.size() == count && std::equal(got.begin(), got.end(), want.begin())) return true;
    size_t i = 0;
    while (i < got.size() && i < count && got[i] == want[i]) ++i;
    size_t call = 0;
    for (size_t k = 0; k < i; ++k) call += want[k].id == 0;
    std::fprintf(stderr, "protocol driver: output call %zu (in read %zu after the restore) differs:\n", i, call + 1);
    print_event("first reading", want, i);
    print_event("after restore", got, i);
    fail(what);
}

// `choice` names up to two routines (bits 0-1 and 3-4: read, seek, tell,
// or none), whether each fault lasts (bits 2 and 5), whether a failing read
// over-reports (bit 6) and whether a fault that does not last strikes twice
// (bit 7).
void arm_faults(twdoc::protocol::MemBlockFile &file, uint8_t choice, uint8_t nth1, uint8_t nth2) {
    using twdoc::protocol::BlockOp;
    constexpr BlockOp kOps[3] = {BlockOp::read, BlockOp::seek, BlockOp::tell};
    const int op1 = choice & 3;
    const int op2 = (choice >> 3) & 3;
    const int times = (choice & 0x80) ? 2 : 1;
    file.reads_over_report = (choice & 0x40) != 0;
    if (op1 < 3) file.fail(kOps[op1], nth1 + 1, (choice & 0x04) != 0, times);
    if (op2 < 3 && op2 != op1) file.fail(kOps[op2], nth2 + 1, (choice & 0x20) != 0, times);
}

size_t occurrences(const std::vector<uint8_t> &doc, const char *word) {
    const size_t n = std::strlen(word);
    size_t count = 0;
    for (size_t i = 0; i + n <= doc.size(); ++i) count += std::memcmp(doc.data() + i, word, n) == 0;
    return count;
}

// The reading's work bound: the host hands out each pass over the text once,
// the first read's scan once, and each layout definition once when it is first
// applied (its parse may read as far as the end of the data), with a buffer's
// worth more for each positioning. What is repeated at every call, selection
// line or window switch must not show here.
void check_work(const Instance &in, const std::vector<uint8_t> &doc, int passes, int restores) {
    const uint64_t size = doc.size();
    const uint64_t definitions = occurrences(doc, "LYT") + 1;
    const uint64_t bound = (passes + 1 + definitions) * (size + 4096) + (restores + 4) * 4096;
    if (in.delivered() > bound) {
        std::fprintf(stderr, "protocol driver: the host delivered %llu bytes for %llu bytes of document (bound %llu)\n",
                     static_cast<unsigned long long>(in.delivered()), static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(bound));
        fail("the host delivered more than the reading needs");
    }
}

}  // namespace

void run_protocol(const uint8_t *data, size_t size) {
    uint8_t h[kHeaderSize] = {};
    std::memcpy(h, data, size < kHeaderSize ? size : kHeaderSize);
    const std::vector<uint8_t> doc(data + (size < kHeaderSize ? size : kHeaderSize), data + size);

    Recorder choices;
    choices.answers = static_cast<uint16_t>(h[0] | h[1] << 8);
    choices.go_on = kGoOn[h[2] & 3];
    const bool stop_at_kind2 = (h[2] & kStopAtKind2) != 0;
    const bool section = (h[2] & kSection) != 0;
    const int pre_reads = h[2] >> 6;
    const int save_at = h[3];
    const int restore_at = h[4] & 0x3F;
    const int routines = h[4] >> 6;

    // Every call that does not end the data reads on by at least one byte.
    const int limit = static_cast<int>(doc.size()) + 2;

    if ((h[2] & kChanging) == kChanging) {
        Instance a(doc, choices, true, routines);
        a.file().chunk = h[4] & 0x3F;
        a.rec.changes = true;
        a.rec.trigger = static_cast<Trigger>(h[5] & 3);
        a.rec.change = h[5] & (kSwapCharRoutine | kDropCharRoutine | kSwapWords);
        a.rec.next_change = h[6] + 1;
        a.rec.every = h[7];
        if (a.read_to_end(true, limit) < 0) fail("reading does not end for a host that changes its routines");
        check_work(a, doc, 1, 0);
        return;
    }

    if (h[2] & kFaults) {
        Instance a(doc, choices, true, routines);
        arm_faults(a.file(), h[5], h[6], h[7]);
        a.file().chunk = h[4] & 0x3F;
        // A failing host may cost extra calls, never an endless read.
        if (a.read_to_end(true, 4 * limit + 16) < 0) fail("reading does not end under host faults");
        return;
    }

    Instance a(doc, choices, true, routines);
    for (int i = 0; i < save_at; ++i) {
        if (a.read() == -1) break;
    }
    std::vector<uint8_t> block = a.save();

    if (h[2] & kTampered) {
        // What the block gives when it is handed back unchanged.
        a.rec.trace.clear();
        const int calls = a.read_to_end(stop_at_kind2, limit);
        if (calls < 0) fail("reading does not end");
        const std::vector<Event> ref = a.rec.trace;
        std::vector<uint8_t> altered = block;
        altered[h[6] % altered.size()] ^= h[7];
        altered[h[5] % altered.size()] ^= h[6];
        Instance c(doc, choices, section, routines);
        c.rec.tampered = true;
        for (int i = 0; i < pre_reads; ++i) c.read();
        c.restore(altered);
        if (c.read_to_end(stop_at_kind2, limit) < 0) fail("reading does not end after a tampered restore");
        // The altered block leaves nothing behind: the block itself reads
        // as in the first reading.
        c.rec.tampered = false;
        c.restore(block);
        for (int i = 0; i < calls; ++i) c.read();
        same(ref, c.rec.trace, ref.size(), "restore after a tampered restore differs");
        return;
    }

    a.rec.trace.clear();
    const int calls = a.read_to_end(stop_at_kind2, limit);
    if (calls < 0) fail("reading does not end");
    const std::vector<Event> ref = a.rec.trace;
    const std::vector<size_t> ends = call_ends(ref);

    // Restored into the instance that saved it, partway and after reading on.
    a.restore(block);
    const int part = restore_at < calls ? restore_at : calls;
    for (int i = 0; i < part; ++i) a.read();
    if (!same(ref, a.rec.trace, part ? ends[part - 1] : 0, "restore into the same instance partway differs")) {
        return;
    }
    a.restore(block);
    for (int i = 0; i < calls; ++i) a.read();
    if (!same(ref, a.rec.trace, ref.size(), "restore into the same instance differs")) return;

    // Restored into a second instance over the same bytes, read in chunks
    // of h[7] bytes when that is not 0.
    Instance c(doc, choices, section, routines, h[7]);
    for (int i = 0; i < pre_reads; ++i) c.read();
    c.restore(block);
    for (int i = 0; i < calls; ++i) c.read();
    if (!same(ref, c.rec.trace, ref.size(), "restore into a second instance differs")) return;

    // Past the end of the data every call ends at once.
    if (ref.back().a == -1) {
        a.rec.kind2 = false;
        if (a.read() != -1 || (a.breaks_seen() && !a.rec.kind2)) fail("a read after the end does not end again");
    }
    check_work(a, doc, 3, 2);
    check_work(c, doc, 2, 1);
}

}  // namespace twfuzz
