/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// An in-memory BlockFile for tests: counts each routine's calls and can be
// told to fail chosen calls.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <twfilter/twfilter.h>

namespace twtest {

enum class Op { close, read, seek, tell, open };

struct OpenRequest {
    int32_t kind;
    std::string name;    // kind 1: the name; kind 9: the bare name
    BlockFile *related;  // kind 9 only
};

class MemBlockFile {
public:
    explicit MemBlockFile(std::vector<uint8_t> bytes = {});
    MemBlockFile(const MemBlockFile &) = delete;
    MemBlockFile &operator=(const MemBlockFile &) = delete;
    explicit MemBlockFile(const std::string &text);

    BlockFile *handle() { return &handle_.rtns; }
    static MemBlockFile *from(BlockFile *b) { return reinterpret_cast<Handle *>(b)->owner; }

    std::vector<uint8_t> &bytes() { return data_; }
    uint32_t position() const { return pos_; }
    void set_position(uint32_t p) { pos_ = p; }

    int calls(Op op) const { return calls_[static_cast<int>(op)]; }
    int host_calls() const;  // all routines together
    void reset_counts() { calls_.fill(0); }

    // The nth call (1-based, counted from now on) of op fails, and the
    // `times` - 1 calls after it; with `and_later` every call from the nth on.
    void fail(Op op, int nth, bool and_later = false, int times = 1);
    // A failing read reports success with a count of 0xFFFFFFFF and stores
    // nothing, as `*got = read(...)` does after a failed read(2).
    bool reads_over_report = false;
    // At most this many bytes a read (0: all that are asked for), as a pipe
    // or a slow device may hand out.
    uint32_t chunk = 0;
    // Bytes handed out by read since the file was made.
    uint64_t delivered() const { return delivered_; }

    // Files that `open` can produce, by the name it is given (kind 1 name or
    // kind 9 bare name), and the requests it has seen.
    std::map<std::string, std::vector<uint8_t>> openable;
    std::vector<OpenRequest> opens;
    std::vector<std::unique_ptr<MemBlockFile>> opened;
    bool closed = false;

private:
    bool hit(Op op);  // counts the call; true when it must fail

    struct Handle {
        BlockFile rtns;  // first: the filter sees the handle's address
        MemBlockFile *owner;
    };
    Handle handle_;
    std::vector<uint8_t> data_;
    uint32_t pos_ = 0;
    uint64_t delivered_ = 0;
    std::array<int, 5> calls_{};
    std::array<int, 5> fail_at_{};
    std::array<bool, 5> fail_later_{};
    std::array<int, 5> fail_times_{};

    static int32_t do_close(BlockFile *self);
    static int32_t do_read(BlockFile *self, void *dst, uint32_t count, uint32_t *got);
    static int32_t do_seek(BlockFile *self, int32_t origin, uint32_t offset);
    static int32_t do_tell(BlockFile *self, uint32_t *position);
    static int32_t do_open(BlockFile **out, int32_t kind, const void *target, int32_t one);
    static thread_local MemBlockFile *opener_;  // kind 1 carries no related file
    friend class OpenerScope;
};

// Routes kind-1 opens on this thread to `file` while alive.
class OpenerScope {
public:
    explicit OpenerScope(MemBlockFile &file) : prev_(MemBlockFile::opener_) { MemBlockFile::opener_ = &file; }
    ~OpenerScope() { MemBlockFile::opener_ = prev_; }

private:
    MemBlockFile *prev_;
};

}  // namespace twtest
