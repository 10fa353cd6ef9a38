/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Recording output routines for tests: every call is kept, in order, as a
// line in the trace format twview prints ("SOOutChar 65", "SOOutBreak 1 0").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <twfilter/twfilter.h>
#include <twfilter/host/memory_file.hpp>
#include <twfilter/host/protocol.hpp>

namespace twtest {

// The host kit's memory files, under the tests' names.
using twdoc::protocol::MemBlockFile;
using twdoc::protocol::OpenRequest;
using twdoc::protocol::ViewBlockFile;
using Op = twdoc::protocol::BlockOp;

// Routes the BLOCK_OPEN_NAME opens of `file`, which name no file to ask, to
// `file` while alive, on this thread: its open routine is replaced by one
// that knows it.
class OpenerScope {
public:
    explicit OpenerScope(MemBlockFile &file)
        : file_(file), routine_(file.handle()->open), outer_(std::exchange(opener(), &file)) {
        file.handle()->open = &route;
    }
    ~OpenerScope() {
        file_.handle()->open = routine_;
        opener() = outer_;
    }
    OpenerScope(const OpenerScope &) = delete;
    OpenerScope &operator=(const OpenerScope &) = delete;

private:
    static MemBlockFile *&opener() {
        static thread_local MemBlockFile *file = nullptr;
        return file;
    }
    static int32_t route(BlockFile **out, int32_t kind, const void *target, int32_t) {
        if (kind == BLOCK_OPEN_BESIDE) {
            const auto *beside = static_cast<const BlockOpenSpec *>(target);
            return MemBlockFile::from(beside->related)->open_request({kind, beside->name, beside->related}, out);
        }
        return opener()->open_request({kind, static_cast<const char *>(target), nullptr}, out);
    }
    MemBlockFile &file_;
    decltype(BlockFile::open) routine_;
    MemBlockFile *outer_;
};

// A handler of the host kit's one routine table: every output routine adds
// its trace line.
class RecordingHost : public twdoc::protocol::Recording<RecordingHost> {
public:
    static constexpr intptr_t kUser2 = twdoc::protocol::kUser2;

    // Registers every routine and the user words (this, kUser2) on proc.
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

    // Every routine but SOOutBreak: its line, answered with 0.
    template <class... Fields>
    int32_t record(SoRtnId id, Fields... fields) {
        return add(id, {fields...});
    }
    int32_t out_break(int32_t kind, int32_t zero);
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
