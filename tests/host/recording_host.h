/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Recording output routines for tests: every call is kept, in order, as a
// line in the trace format twview prints ("SOOutChar 65", "SOOutBreak 1 0").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <twfilter/twfilter.h>

#include "mem_block_file.h"
#include "protocol.h"

namespace twtest {

// A handler of the project's one routine table (protocol.h): every output
// routine adds its trace line.
class RecordingHost : public twdoc::protocol::Handler {
public:
    static constexpr intptr_t kUser2 = twdoc::protocol::kUser2;

    // Registers all 14 routines and the user words (this, kUser2) on proc.
    void attach(VwProc *proc);

    std::vector<std::string> calls;
    // Answer to SOOutBreak kind 1; `break_answerer`, when set, decides instead
    // (argument: how many kind-1 breaks came before this one).
    int32_t break_answer = 0;
    std::function<int32_t(int)> break_answerer;
    int kind1_breaks = 0;
    bool saw_kind2 = false;
    int bad_user_words = 0;  // calls whose user words did not come back unchanged

    void clear() { calls.clear(); }
    std::string joined(const char *sep = "\n") const;

    int32_t out_char(int32_t c) { return add(SO_OUTCHAR, {c}); }
    int32_t out_char_kind(int32_t c, int32_t k) { return add(SO_OUTCHARKIND, {c, k}); }
    int32_t out_special(int32_t c, int32_t v) { return add(SO_OUTSPECIAL, {c, v}); }
    int32_t out_attr(int32_t c, int32_t s) { return add(SO_OUTATTR, {c, s}); }
    int32_t out_align(int32_t a) { return add(SO_OUTALIGN, {a}); }
    int32_t out_indents(int32_t l, int32_t r, int32_t f) { return add(SO_OUTINDENTS, {l, r, f}); }
    int32_t out_tabs_begin() { return add(SO_OUTTABSBEGIN, {}); }
    int32_t out_tabs_end() { return add(SO_OUTTABSEND, {}); }
    int32_t out_tab_stop(const TabStopRec *t) {
        return add(SO_OUTTABSTOP, {t->kind, t->align_char, t->reserved, t->position});
    }
    int32_t out_margins(int32_t l, int32_t r) { return add(SO_OUTMARGINS, {l, r}); }
    int32_t out_break(int32_t kind, int32_t zero);
    int32_t out_section_start(int32_t z) { return add(SO_OUTSECTIONSTART, {z}); }
    int32_t out_type_size(int32_t size) { return add(SO_OUTTYPESIZE, {static_cast<uint32_t>(size)}); }
    int32_t out_spacing(int32_t a, int32_t b, int32_t c, int32_t d) { return add(SO_OUTSPACING, {a, b, c, d}); }
    void on_bad_user_words() { ++bad_user_words; }

private:
    int32_t add(SoRtnId id, std::initializer_list<long long> args);
};

// One document opened the way a host does it: VwAllocProc, VwLocalUp, the
// routines, VwStreamOpen and VwStreamSection. Closes everything on destruction.
class Session {
public:
    explicit Session(const std::string &document, bool section = true);
    explicit Session(std::vector<uint8_t> document, bool section = true);
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int32_t read() { return instance.read(); }
    // Reads until a break of kind 2 (or `limit` calls); returns the last result.
    int32_t read_to_end(int limit = 100000);

    // Save and restore as the host protocol does it.
    std::vector<uint8_t> save();
    void restore(const std::vector<uint8_t> &block);

    MemBlockFile file;
    RecordingHost host;
    twdoc::protocol::Instance instance;
    VwProc *proc = nullptr;
    CharFile *cf = nullptr;
};

// The entry points of the linked filter, for protocol::Instance.
const twdoc::protocol::EntryPoints &linked_filter();

// A line in the trace format, for building expected sequences.
std::string line(const char *routine, std::initializer_list<long long> args = {});
// The calls of the given text sent as SOOutChar, one line per byte.
std::vector<std::string> chars(const std::string &text);

}  // namespace twtest
