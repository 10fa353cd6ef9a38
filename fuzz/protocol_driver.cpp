#include "protocol_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <twfilter/twfilter.h>

#include "mem_block_file.h"
#include "protocol.h"
#include "view_block_file.h"

// Input layout:
//   byte 0, 1  answers to the kind-1 breaks, one bit each, cycling: a set bit
//              answers 1 (end the call), a clear one the go-on value
//   byte 2     bits 0-1 the go-on value (0, 2, -1, 0x10001); bits 2-5 the
//              mode bits of protocol_driver.h; bits 6-7 how many reads the
//              second instance makes before the restore
//   byte 3     reads before the save
//   byte 4     bits 0-5 reads after the save at which the first instance is
//              restored a first time (it is restored again at the end); bits
//              6-7 which routines the host registers: all, all but SOOutChar,
//              only SOOutChar and SOOutBreak, none
//   byte 5     faults: bits 0-1 and 3-4 two routines (read, seek, tell, none),
//              bits 2 and 5 whether each fault lasts
//   byte 6, 7  the call of each routine that fails (counted from 1)
//   the rest   the document
// Without faults, byte 7 is how many bytes the second instance's file hands
// out a read (0: all it is asked for). With a tampered save block, bytes 5
// to 7 choose two bytes of the block to alter.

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

// A handler of the project's one routine table: records every call and
// checks what the filter promises about its arguments.
struct Recorder : twdoc::protocol::Handler {
    std::vector<Event> trace;
    uint16_t answers = 0;
    int32_t go_on = 0;
    int kind1 = 0;  // kind-1 breaks since the last save or restore
    bool kind2 = false;

    int32_t add(int16_t id, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
        trace.push_back(Event{id, a, b, c, d});
        return 0;
    }
    void on_bad_user_words() { fail("user words did not come back unchanged"); }

    int32_t out_char(int32_t c) {
        if (c < 32 || c > 255) fail("SOOutChar outside 32-255");
        return add(SO_OUTCHAR, c);
    }
    int32_t out_char_kind(int32_t c, int32_t k) {
        if (k != SO_CHARKIND_COMMAND) fail("SOOutCharKind with a kind other than 6");
        return add(SO_OUTCHARKIND, c, k);
    }
    int32_t out_special(int32_t c, int32_t v) { return add(SO_OUTSPECIAL, c, v); }
    int32_t out_attr(int32_t c, int32_t s) {
        if (s != SO_ATTR_OFF && s != SO_ATTR_ON) fail("SOOutAttr with a state other than 0 or 1");
        return add(SO_OUTATTR, c, s);
    }
    int32_t out_align(int32_t a) { return add(SO_OUTALIGN, a); }
    int32_t out_indents(int32_t l, int32_t r, int32_t f) { return add(SO_OUTINDENTS, l, r, f); }
    int32_t out_tabs_begin() { return add(SO_OUTTABSBEGIN); }
    int32_t out_tabs_end() { return add(SO_OUTTABSEND); }
    int32_t out_tab_stop(const TabStopRec *t) {
        if (t == nullptr) fail("SOOutTabStop without a stop");
        return add(SO_OUTTABSTOP, t->kind, t->align_char, t->reserved, t->position);
    }
    int32_t out_margins(int32_t l, int32_t r) { return add(SO_OUTMARGINS, l, r); }
    int32_t out_break(int32_t kind, int32_t z) {
        if ((kind != SO_BREAK_PARAGRAPH && kind != SO_BREAK_END_OF_TEXT) || z != 0)
            fail("SOOutBreak with unknown arguments");
        add(SO_OUTBREAK, kind, z);
        if (kind == SO_BREAK_END_OF_TEXT) {
            kind2 = true;
            return 0;
        }
        const int n = kind1++;
        return (answers >> (n % 16)) & 1 ? SO_BREAK_STOP : go_on;
    }
    int32_t out_section_start(int32_t z) { return add(SO_OUTSECTIONSTART, z); }
    int32_t out_type_size(int32_t size) { return add(SO_OUTTYPESIZE, size); }
    int32_t out_spacing(int32_t a, int32_t b, int32_t c, int32_t d) { return add(SO_OUTSPACING, a, b, c, d); }
};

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
// chunk size, read through a twtest::ViewBlockFile that hands out at most
// that many bytes a read (the filter's output must not depend on it).
class Instance {
public:
    Instance(const std::vector<uint8_t> &doc, const Recorder &choices, bool section, int routines, uint32_t chunk = 0)
        : file_(doc), chunked_(chunk ? std::make_unique<twtest::ViewBlockFile>(file_.bytes(), chunk) : nullptr),
          instance_(filter(), handle()) {
        rec.answers = choices.answers;
        rec.go_on = choices.go_on;
        if (!instance_.proc()) fail("VwAllocProc failed");
        if (!instance_.char_file()) fail("VwLocalUp gave no CharFile");
        const twdoc::protocol::RoutineMask mask = registered(routines);
        instance_.attach(rec, mask);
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
        const int32_t r = instance_.read();
        if (r != VWREAD_STOPPED && r != VWREAD_END_OF_DATA) fail("VwStreamRead result other than 0 or -1");
        rec.add(0, r);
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

    twtest::MemBlockFile &file() { return file_; }
    BlockFile *handle() { return chunked_ ? chunked_->handle() : file_.handle(); }
    bool breaks_seen() const { return breaks_seen_; }
    Recorder rec;

private:
    twtest::MemBlockFile file_;
    std::unique_ptr<twtest::ViewBlockFile> chunked_;
    twdoc::protocol::Instance instance_;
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
// or none) and whether each fault lasts (bits 2 and 5).
void arm_faults(twtest::MemBlockFile &file, uint8_t choice, uint8_t nth1, uint8_t nth2) {
    constexpr twtest::Op kOps[3] = {twtest::Op::read, twtest::Op::seek, twtest::Op::tell};
    const int op1 = choice & 3;
    const int op2 = (choice >> 3) & 3;
    if (op1 < 3) file.fail(kOps[op1], nth1 + 1, (choice & 0x04) != 0);
    if (op2 < 3 && op2 != op1) file.fail(kOps[op2], nth2 + 1, (choice & 0x20) != 0);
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

    if (h[2] & kFaults) {
        Instance a(doc, choices, true, routines);
        arm_faults(a.file(), h[5], h[6], h[7]);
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
        block[h[6] % block.size()] ^= h[7];
        block[h[5] % block.size()] ^= h[6];
        Instance c(doc, choices, section, routines);
        for (int i = 0; i < pre_reads; ++i) c.read();
        c.restore(block);
        if (c.read_to_end(stop_at_kind2, limit) < 0) fail("reading does not end after a tampered restore");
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
}

}  // namespace twfuzz
