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

namespace twtest {

class RecordingHost {
public:
    static constexpr intptr_t kUser2 = 0x5eed;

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

private:
    static RecordingHost *self(intptr_t user1, intptr_t user2);
    void add(std::string line) { calls.push_back(std::move(line)); }

    static int32_t on_char(int32_t, intptr_t, intptr_t);
    static int32_t on_char_kind(int32_t, int32_t, intptr_t, intptr_t);
    static int32_t on_special(int32_t, int32_t, intptr_t, intptr_t);
    static int32_t on_attr(int32_t, int32_t, intptr_t, intptr_t);
    static int32_t on_align(int32_t, intptr_t, intptr_t);
    static int32_t on_indents(int32_t, int32_t, int32_t, intptr_t, intptr_t);
    static int32_t on_tabs_begin(intptr_t, intptr_t);
    static int32_t on_tabs_end(intptr_t, intptr_t);
    static int32_t on_tab_stop(const TabStopRec *, intptr_t, intptr_t);
    static int32_t on_margins(int32_t, int32_t, intptr_t, intptr_t);
    static int32_t on_break(int32_t, int32_t, intptr_t, intptr_t);
    static int32_t on_section_start(int32_t, intptr_t, intptr_t);
    static int32_t on_type_size(int32_t, intptr_t, intptr_t);
    static int32_t on_spacing(int32_t, int32_t, int32_t, int32_t, intptr_t, intptr_t);
};

// One document opened the way a host does it: VwAllocProc, VwLocalUp, the
// routines, VwStreamOpen and VwStreamSection. Closes everything on destruction.
class Session {
public:
    explicit Session(const std::string &document, bool section = true);
    explicit Session(std::vector<uint8_t> document, bool section = true);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int32_t read() { return VwStreamRead(cf, proc); }
    // Reads until a break of kind 2 (or `limit` calls); returns the last result.
    int32_t read_to_end(int limit = 100000);

    // Save and restore as the host protocol does it.
    std::vector<uint8_t> save();
    void restore(const std::vector<uint8_t> &block);

    MemBlockFile file;
    RecordingHost host;
    VwProc *proc = nullptr;
    CharFile *cf = nullptr;
};

// A line in the trace format, for building expected sequences.
std::string line(const char *routine, std::initializer_list<long long> args = {});
// The calls of the given text sent as SOOutChar, one line per byte.
std::vector<std::string> chars(const std::string &text);

}  // namespace twtest
