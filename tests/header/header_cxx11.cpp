// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The public header in C++11, included first: the entry points have exactly
// the types of their slot typedefs, and a document read through the library
// gives the host the named codes with the meanings the header gives them.
#include <twfilter/twfilter.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Each typedef is the entry point's own type, not merely convertible to it.
static_assert(std::is_same<decltype(&VwGetRtns), VwGetRtnsFn>::value, "VwGetRtnsFn");
static_assert(std::is_same<decltype(&VwStreamOpen), VwStreamOpenFn>::value, "VwStreamOpenFn");
static_assert(std::is_same<decltype(&VwStreamSection), VwStreamSectionFn>::value, "VwStreamSectionFn");
static_assert(std::is_same<decltype(&VwStreamRead), VwStreamReadFn>::value, "VwStreamReadFn");
static_assert(std::is_same<decltype(&VwStreamTell), VwStreamTellFn>::value, "VwStreamTellFn");
static_assert(std::is_same<decltype(&VwStreamSeek), VwStreamSeekFn>::value, "VwStreamSeekFn");
static_assert(std::is_same<decltype(&VwGetInfo), VwGetInfoFn>::value, "VwGetInfoFn");
static_assert(std::is_same<decltype(&VwGetData), VwGetDataFn>::value, "VwGetDataFn");
static_assert(std::is_same<decltype(&VwSetData), VwSetDataFn>::value, "VwSetDataFn");
static_assert(std::is_same<decltype(&VwLocalUp), VwLocalUpFn>::value, "VwLocalUpFn");
static_assert(std::is_same<decltype(&VwLocalDown), VwLocalDownFn>::value, "VwLocalDownFn");
static_assert(std::is_same<decltype(&VwAllocProc), VwAllocProcFn>::value, "VwAllocProcFn");
static_assert(std::is_same<decltype(&VwFreeProc), VwFreeProcFn>::value, "VwFreeProcFn");
static_assert(std::is_same<decltype(&VwSetUser), VwSetUserFn>::value, "VwSetUserFn");
static_assert(std::is_same<decltype(&VwSetSoRtn), VwSetSoRtnFn>::value, "VwSetSoRtnFn");
static_assert(std::is_same<decltype(&VwStreamClose), VwStreamCloseFn>::value, "VwStreamCloseFn");
static_assert(std::is_same<decltype(&VwStreamReadRecord), VwStreamReadRecordFn>::value, "VwStreamReadRecordFn");
static_assert(std::is_same<decltype(&VwDoSpecial), VwDoSpecialFn>::value, "VwDoSpecialFn");
// VwStreamOpen fills a FileInfo that the host declares, and tab stops arrive as pointers to
// TabStopRec. Different padding on either side would shift the fields without a compile error.
static_assert(sizeof(FileInfo) == 14 && offsetof(FileInfo, name) == 4, "FileInfo");
static_assert(sizeof(TabStopRec) == 12 && offsetof(TabStopRec, position) == 8, "TabStopRec");

namespace {

// CHECK adds to this and carries on; main turns it into the exit status.
int failures = 0;

#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

// A document in memory, read through the host's routines.
struct MemoryFile {
    // Must stay the first member. The library is given the address of routines and passes it back
    // to each call, where self_of turns it into the MemoryFile around it.
    BlockFile routines;
    const char *data;
    uint32_t size;
    uint32_t at;
};

MemoryFile &self_of(BlockFile *f) { return *reinterpret_cast<MemoryFile *>(f); }

int32_t mem_close(BlockFile *) { return 0; }
int32_t mem_read(BlockFile *f, void *to, uint32_t count, uint32_t *got) {
    MemoryFile &m = self_of(f);
    // Compares count with what is left instead of adding it to `at`, so a huge count cannot
    // overflow. With size 6 and `at` 4, a request for 10 bytes gets 2 and the next one gets 0. A
    // read at or past the end succeeds with no bytes.
    const uint32_t n = m.at >= m.size ? 0 : (count < m.size - m.at ? count : m.size - m.at);
    std::memcpy(to, m.data + m.at, n);
    m.at += n;
    *got = n;
    return 0;
}
int32_t mem_seek(BlockFile *f, int32_t origin, uint32_t offset) {
    MemoryFile &m = self_of(f);
    m.at = origin == BLOCK_SEEK_END ? m.size + offset : offset;  // modulo 2^32: a signed distance
    return 0;
}
int32_t mem_tell(BlockFile *f, uint32_t *position) {
    *position = self_of(f).at;
    return 0;
}
// Every open fails, so the documents here have to be readable on their own.
int32_t mem_open(BlockFile **, int32_t, const void *, int32_t) { return -1; }

// One output call: its routine id and up to three arguments.
struct Call {
    // Arguments a routine does not have stay 0 through the defaults of add(), so whole calls can
    // be compared with ==.
    int id, a, b, c;
    bool operator==(const Call &o) const { return id == o.id && a == o.a && b == o.b && c == o.c; }
};

struct Recorder {
    std::vector<Call> calls;
    // What on_break returns at a paragraph break. It is set before reading starts and decides
    // whether a read goes on past the paragraph.
    int32_t break_answer;
};

// user1 holds the Recorder's address, which read_all passes to VwSetUser. The Recorder must
// outlive every read made with that instance.
Recorder &rec(intptr_t user1) { return *reinterpret_cast<Recorder *>(user1); }
void add(intptr_t u, int id, int a = 0, int b = 0, int c = 0) {
    Call call = {id, a, b, c};
    rec(u).calls.push_back(call);
}

// The comma operator records the call and then yields 0, the answer given to the library. The
// handlers below do the same, except for on_break.
int32_t on_char(int32_t ch, intptr_t u, intptr_t) { return add(u, SO_OUTCHAR, ch), 0; }
int32_t on_char_kind(int32_t ch, int32_t kind, intptr_t u, intptr_t) { return add(u, SO_OUTCHARKIND, ch, kind), 0; }
int32_t on_special(int32_t code, int32_t variant, intptr_t u, intptr_t) {
    return add(u, SO_OUTSPECIAL, code, variant), 0;
}
int32_t on_attr(int32_t code, int32_t state, intptr_t u, intptr_t) { return add(u, SO_OUTATTR, code, state), 0; }
int32_t on_align(int32_t align, intptr_t u, intptr_t) { return add(u, SO_OUTALIGN, align), 0; }
int32_t on_indents(int32_t left, int32_t right, int32_t first, intptr_t u, intptr_t) {
    return add(u, SO_OUTINDENTS, left, right, first), 0;
}
int32_t on_tabs_begin(intptr_t u, intptr_t) { return add(u, SO_OUTTABSBEGIN), 0; }
int32_t on_tabs_end(intptr_t u, intptr_t) { return add(u, SO_OUTTABSEND), 0; }
// Copies the three fields during the call, so the recording does not depend on how long the record
// stays valid.
int32_t on_tab_stop(const TabStopRec *s, intptr_t u, intptr_t) {
    return add(u, SO_OUTTABSTOP, s->kind, s->align_char, s->position), 0;
}
int32_t on_margins(int32_t left, int32_t right, intptr_t u, intptr_t) { return add(u, SO_OUTMARGINS, left, right), 0; }
int32_t on_break(int32_t kind, int32_t zero, intptr_t u, intptr_t) {
    add(u, SO_OUTBREAK, kind, zero);
    // Only paragraph breaks get the answer under test. Other kinds, the end of the text among
    // them, are told to go on.
    return kind == SO_BREAK_PARAGRAPH ? rec(u).break_answer : SO_BREAK_GO_ON;
}
int32_t on_type_size(int32_t size, intptr_t u, intptr_t) { return add(u, SO_OUTTYPESIZE, size), 0; }
int32_t on_spacing(int32_t kind, int32_t spacing, int32_t z1, int32_t z2, intptr_t u, intptr_t) {
    // Folds the last two arguments into one number, which is 0 only when both are 0.
    return add(u, SO_OUTSPACING, kind, spacing, z1 | z2), 0;
}

// Casts a handler of any signature to the table's general type. The compiler can no longer check
// the match, so each handler must have the parameters that its routine id is called with.
template <typename Fn>
SoRoutine so(Fn fn) {
    return reinterpret_cast<SoRoutine>(fn);
}

// Reads `doc` to the end of its text; returns the results of the reads.
std::vector<int32_t> read_all(const char *doc, uint32_t size, Recorder &r) {
    // The routines stand in BlockFile's member order: close, read, an empty slot, seek, tell,
    // another empty slot, open.
    MemoryFile file = {{mem_close, mem_read, nullptr, mem_seek, mem_tell, nullptr, mem_open}, doc, size, 0};
    VwProc *proc = VwAllocProc();
    CharFile *cf = nullptr;
    // Must come before the registrations: VwLocalUp sets every entry back to SODummy, so handlers
    // registered earlier would be lost.
    VwLocalUp(&file.routines, &cf, proc);
    VwSetSoRtn(SO_OUTCHAR, so(on_char), proc);
    VwSetSoRtn(SO_OUTCHARKIND, so(on_char_kind), proc);
    VwSetSoRtn(SO_OUTSPECIAL, so(on_special), proc);
    VwSetSoRtn(SO_OUTATTR, so(on_attr), proc);
    VwSetSoRtn(SO_OUTALIGN, so(on_align), proc);
    VwSetSoRtn(SO_OUTINDENTS, so(on_indents), proc);
    VwSetSoRtn(SO_OUTTABSBEGIN, so(on_tabs_begin), proc);
    VwSetSoRtn(SO_OUTTABSEND, so(on_tabs_end), proc);
    VwSetSoRtn(SO_OUTTABSTOP, so(on_tab_stop), proc);
    VwSetSoRtn(SO_OUTMARGINS, so(on_margins), proc);
    VwSetSoRtn(SO_OUTBREAK, so(on_break), proc);
    VwSetSoRtn(SO_OUTTYPESIZE, so(on_type_size), proc);
    VwSetSoRtn(SO_OUTSPACING, so(on_spacing), proc);
    VwSetUser(reinterpret_cast<intptr_t>(&r), 0, proc);
    FileInfo info;
    VwStreamOpen(0, 0, 0, &info, proc);
    VwStreamSection(0, proc);
    std::vector<int32_t> results;
    const Call end = {SO_OUTBREAK, SO_BREAK_END_OF_TEXT, 0, 0};
    // One read may stop before the text ends, so reading repeats until the last recorded call is
    // the end-of-text break. calls.empty() guards back() before the first call is recorded. The
    // limit of 100 reads ends the loop for a document that never gets there, and the caller's
    // check on the number of results then fails.
    while (results.size() < 100 && (r.calls.empty() || !(r.calls.back() == end)))
        results.push_back(VwStreamRead(cf, proc));
    // Undone in reverse order of the setup: the stream, then the character file, then the
    // instance.
    VwStreamClose(0, 0);
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, 0);
    VwFreeProc(proc);
    return results;
}

// True when `want` occurs in `calls` in this order, other calls between.
bool in_order(const std::vector<Call> &calls, const std::vector<Call> &want) {
    // k moves on only at a match, so each wanted call takes its earliest possible place and the
    // order is kept. For calls A X B, wanting A B brings k to 2 and succeeds; wanting B A stops at
    // k = 1 and reports A as missing. An empty want is always found.
    size_t k = 0;
    for (size_t i = 0; i < calls.size() && k < want.size(); ++i)
        if (calls[i] == want[k]) ++k;
    if (k < want.size())
        std::fprintf(stderr, "missing call %zu: id %d (%d, %d, %d)\n", k, want[k].id, want[k].a, want[k].b, want[k].c);
    return k == want.size();
}

// Every attribute byte, the special bytes, a running header, a page break and
// a layout with every kind of tab stop.
const char kDocument[] =
    "\x12"
    "b\x12 \x1F"
    "i\x1F \x1D"
    "d\x1D \x1C"
    "u\x1C \x19"
    "s\x19 \x18"
    "S\x18\x14\r\n"
    "a\tb\x16"
    "c\x00"
    "d\x14\r\n"
    "..HEAD1EC Title\r\n"
    "..PAGE\r\n"
    "After.\x14\r\n"
    "..LYT ++\r\n"
    "+++LIFETREE\r\n"
    "LYT 001;MR\\02;+0A;<14;!1E;,28;.32;/41;\rFJt;LD6;TS12;\r\n";

// kDocument breaks its literals after escapes such as \x12 because a hex digit right behind, like
// the b that follows, would be read as part of the escape.
void check_codes() {
    Recorder r = {{}, SO_BREAK_GO_ON};
    // The document contains a null byte, so its length comes from the array and not from strlen.
    // The 1 taken off is the literal's own terminator.
    const std::vector<int32_t> results = read_all(kDocument, sizeof kDocument - 1, r);
    CHECK(results.size() == 1 && results[0] == VWREAD_STOPPED);  // the layout area begins
    const int on = SO_ATTR_ON, off = SO_ATTR_OFF;
    // The layout's calls are expected ahead of the text, although its lines stand at the end of
    // kDocument. Its columns are hexadecimal: +0A is column 10, which equals one inch, <14 is a
    // right stop at column 20, and /41 puts the right edge at column 65. The lists below name only
    // the calls that matter, since in_order skips the others.
    const Call want[] = {
        {SO_OUTMARGINS, SO_MARGIN_LEFT, SO_MARGIN_RIGHT, 0},
        // The layout: indents, justified, 6 lines per inch, 12 points, five stops.
        {SO_OUTINDENTS, 1 * TWFILTER_COLUMN_TWIPS, SO_MARGIN_RIGHT - 0x41 * TWFILTER_COLUMN_TWIPS,
         1 * TWFILTER_COLUMN_TWIPS},
        {SO_OUTALIGN, SO_ALIGN_JUSTIFY, 0, 0},
        {SO_OUTTYPESIZE, 12, 0, 0},
        {SO_OUTSPACING, SO_SPACING_LINE_HEIGHT, TWFILTER_TWIPS_PER_INCH / 6, 0},
        {SO_OUTTABSBEGIN, 0, 0, 0},
        {SO_OUTTABSTOP, SO_TAB_LEFT, SO_TAB_ALIGN_NONE, TWFILTER_TWIPS_PER_INCH},
        {SO_OUTTABSTOP, SO_TAB_RIGHT, SO_TAB_ALIGN_NONE, 0x14 * TWFILTER_COLUMN_TWIPS},
        {SO_OUTTABSTOP, SO_TAB_CENTER, SO_TAB_ALIGN_NONE, 0x1E * TWFILTER_COLUMN_TWIPS},
        {SO_OUTTABSTOP, SO_TAB_CHAR, SO_TAB_ALIGN_COMMA, 0x28 * TWFILTER_COLUMN_TWIPS},
        {SO_OUTTABSTOP, SO_TAB_CHAR, SO_TAB_ALIGN_POINT, 0x32 * TWFILTER_COLUMN_TWIPS},
        {SO_OUTTABSEND, 0, 0, 0},
        // The text.
        {SO_OUTATTR, SO_ATTR_BOLD, on, 0},
        {SO_OUTCHAR, 'b', 0, 0},
        {SO_OUTATTR, SO_ATTR_BOLD, off, 0},
        {SO_OUTATTR, SO_ATTR_ITALIC, on, 0},
        {SO_OUTATTR, SO_ATTR_ITALIC, off, 0},
        {SO_OUTATTR, SO_ATTR_DOUBLE_UNDERLINE, on, 0},
        {SO_OUTATTR, SO_ATTR_DOUBLE_UNDERLINE, off, 0},
        {SO_OUTATTR, SO_ATTR_UNDERLINE, on, 0},
        {SO_OUTATTR, SO_ATTR_UNDERLINE, off, 0},
        {SO_OUTATTR, SO_ATTR_SUBSCRIPT, on, 0},
        {SO_OUTATTR, SO_ATTR_SUBSCRIPT, off, 0},
        {SO_OUTATTR, SO_ATTR_SUPERSCRIPT, on, 0},
        {SO_OUTATTR, SO_ATTR_SUPERSCRIPT, off, 0},
        {SO_OUTBREAK, SO_BREAK_PARAGRAPH, 0, 0},
        {SO_OUTSPECIAL, SO_SPECIAL_TAB, SO_SPECIAL_TAB_VARIANT, 0},
        {SO_OUTSPECIAL, SO_SPECIAL_HYPHEN, SO_SPECIAL_HYPHEN_VARIANT, 0},
        {SO_OUTSPECIAL, SO_SPECIAL_HARD_SPACE, SO_SPECIAL_HARD_SPACE_VARIANT, 0},
        {SO_OUTBREAK, SO_BREAK_PARAGRAPH, 0, 0},
        // The running header: its echo, its alignment, its text as characters.
        {SO_OUTCHARKIND, '.', SO_CHARKIND_COMMAND, 0},
        {SO_OUTCHARKIND, 'H', SO_CHARKIND_COMMAND, 0},
        {SO_OUTCHARKIND, 'C', SO_CHARKIND_COMMAND, 0},
        {SO_OUTALIGN, SO_ALIGN_CENTER, 0, 0},
        {SO_OUTCHAR, 'T', 0, 0},
        // The page break after its echo.
        {SO_OUTCHARKIND, 'P', SO_CHARKIND_COMMAND, 0},
        {SO_OUTCHARKIND, 'E', SO_CHARKIND_COMMAND, 0},
        {SO_OUTSPECIAL, SO_SPECIAL_PAGE_BREAK, SO_SPECIAL_PAGE_BREAK_VARIANT, 0},
        {SO_OUTCHAR, 'A', 0, 0},
        {SO_OUTBREAK, SO_BREAK_PARAGRAPH, 0, 0},
        {SO_OUTBREAK, SO_BREAK_END_OF_TEXT, 0, 0},
    };
    CHECK(in_order(r.calls, std::vector<Call>(want, want + sizeof want / sizeof want[0])));
    // The layout's, the first read's and the read start's, then the header's:
    // nothing after the header's alignment sets the body's again.
    int aligns = 0;
    // Each comparison adds 0 or 1. The count is needed because in_order accepts extra calls and
    // would not notice a fifth alignment.
    for (size_t i = 0; i < r.calls.size(); ++i) aligns += r.calls[i].id == SO_OUTALIGN;
    CHECK(aligns == 4);
}

// SO_BREAK_STOP ends each read at its paragraph break; the next read goes on.
void check_stop_answer() {
    const char doc[] = "One\x14\r\nTwo\x14\r\nThree";
    Recorder r = {{}, SO_BREAK_STOP};
    const std::vector<int32_t> results = read_all(doc, sizeof doc - 1, r);
    // Two paragraph breaks end the first two reads, and the third runs out of data after "Three".
    CHECK(results.size() == 3);
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number if there were
    // no results.
    for (size_t i = 0; i + 1 < results.size(); ++i) CHECK(results[i] == VWREAD_STOPPED);
    CHECK(!results.empty() && results.back() == VWREAD_END_OF_DATA);
    std::vector<int> text;
    for (size_t i = 0; i < r.calls.size(); ++i)
        if (r.calls[i].id == SO_OUTCHAR) text.push_back(r.calls[i].a);
    // The characters are joined over all three reads, so one lost or repeated where a read stopped
    // would show.
    CHECK(std::string(text.begin(), text.end()) == "OneTwoThree");
}

// CHAR_SEEK_END hands the host's seek a signed distance from the end, and
// the position it reaches is the one told back.
void check_seek_from_end() {
    static const char doc[] = "abcdef";
    MemoryFile file = {{mem_close, mem_read, nullptr, mem_seek, mem_tell, nullptr, mem_open}, doc, 6, 0};
    VwProc *proc = VwAllocProc();
    // Only the character file is under test, so no handlers are registered and no stream is
    // opened.
    CharFile *cf = nullptr;
    VwLocalUp(&file.routines, &cf, proc);
    // As a uint32_t, -3 is 0xFFFFFFFD. mem_seek adds it to the size of 6 and the sum wraps round
    // to 3.
    CHECK(VwCharSeek(cf, static_cast<uint32_t>(-3), CHAR_SEEK_END) == 0);
    CHECK(VwCharTell(cf) == 3);
    // Relative to the position 3 reached above. && makes sure the position is asked for only after
    // the seek has succeeded.
    CHECK(VwCharSeek(cf, 1, CHAR_SEEK_RELATIVE) == 0 && VwCharTell(cf) == 4);
    CHECK(VwCharSeek(cf, 0, CHAR_SEEK_START) == 0 && VwCharTell(cf) == 0);
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, 0);
    VwFreeProc(proc);
}

}  // namespace

int main() {
    check_codes();
    check_stop_answer();
    check_seek_from_end();
    std::printf("%s: header codes as the library sends them\n", failures ? "FAIL" : "ok");
    return failures == 0 ? 0 : 1;
}
