// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The host kit's BlockFiles over bytes in memory (twfilter::host; see
// twfilter/host/protocol.hpp). MemBlockFile owns its bytes and can be told to
// fail chosen calls, to test how a host and the filter take a failing file;
// ViewBlockFile reads bytes it does not own, so that many readings can share
// one copy. Each hands the filter a BlockFile (handle()) that keeps its
// routines' contract as twfilter.h gives it. Neither is safe to use from two
// threads at once; separate files are independent.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <twfilter/twfilter.h>

namespace twdoc::protocol {

// The routines of a BlockFile, as MemBlockFile counts them and fails them.
enum class BlockOp { close, read, seek, tell, open };

// An open that a MemBlockFile was asked for.
struct OpenRequest {
    int32_t kind;        // BLOCK_OPEN_NAME or BLOCK_OPEN_BESIDE
    std::string name;    // the name (BLOCK_OPEN_NAME) or the bare name (BLOCK_OPEN_BESIDE)
    BlockFile *related;  // BLOCK_OPEN_BESIDE only
};

// A BlockFile over its own copy of the bytes. It counts each routine's calls
// and fails the ones it is told to: read stores 0 and returns -1 (or, with
// reads_over_report, returns 0 with a count of 0xFFFFFFFF), seek, tell and
// close return -1, open fails. Seeks outside the data are allowed, as in a
// file: reads there give 0 bytes.
class MemBlockFile {
public:
    explicit MemBlockFile(std::vector<uint8_t> bytes = {}) : data_(std::move(bytes)) {
        handle_.rtns = BlockFile{&do_close, &do_read, nullptr, &do_seek, &do_tell, nullptr, &do_open};
        handle_.owner = this;
    }
    explicit MemBlockFile(const std::string &text) : MemBlockFile(std::vector<uint8_t>(text.begin(), text.end())) {}
    MemBlockFile(const MemBlockFile &) = delete;
    MemBlockFile &operator=(const MemBlockFile &) = delete;

    // What the filter is given; valid while the file lives.
    BlockFile *handle() { return &handle_.rtns; }
    // The file of a handle() (of a MemBlockFile only).
    static MemBlockFile *from(BlockFile *b) { return reinterpret_cast<Handle *>(b)->owner; }

    std::vector<uint8_t> &bytes() { return data_; }
    uint32_t position() const { return pos_; }
    void set_position(uint32_t p) { pos_ = p; }

    int calls(BlockOp op) const { return calls_[static_cast<int>(op)]; }
    // All routines together.
    int host_calls() const {
        int n = 0;
        for (int c : calls_) n += c;
        return n;
    }
    void reset_counts() { calls_.fill(0); }

    // The nth call (1-based, counted from now on) of op fails, and the
    // `times` - 1 calls after it; with `and_later` every call from the nth on.
    void fail(BlockOp op, int nth, bool and_later = false, int times = 1) {
        const int i = static_cast<int>(op);
        fail_at_[i] = calls_[i] + nth;
        fail_later_[i] = and_later;
        fail_times_[i] = times;
    }
    // A failing read reports success with a count of 0xFFFFFFFF and stores
    // nothing, as `*got = read(...)` does after a failed read(2).
    bool reads_over_report = false;
    // At most this many bytes a read (0: all that are asked for), as a pipe
    // or a slow device may hand out.
    uint32_t chunk = 0;
    // Bytes handed out by read since the file was made.
    uint64_t delivered() const { return delivered_; }

    // Files that an open can produce, by the name it is given, and the
    // requests seen. The open routine serves BLOCK_OPEN_BESIDE through the
    // related file; a BLOCK_OPEN_NAME open names no file to ask, so it fails
    // unless a host's own open routine hands it to open_request().
    std::map<std::string, std::vector<uint8_t>> openable;
    std::vector<OpenRequest> opens;
    std::vector<std::unique_ptr<MemBlockFile>> opened;  // each file an open produced
    bool closed = false;                                // close was called

    // One open asked of this file: counted, recorded, and served from
    // `openable` into a new file of `opened`. 0, or -1 when it fails.
    int32_t open_request(OpenRequest request, BlockFile **out) {
        opens.push_back(request);
        if (hit(BlockOp::open)) return -1;
        auto it = openable.find(request.name);
        if (it == openable.end()) return -1;
        opened.push_back(std::make_unique<MemBlockFile>(it->second));
        *out = opened.back()->handle();
        return 0;
    }

private:
    // Counts the call; true when it must fail.
    bool hit(BlockOp op) {
        const int i = static_cast<int>(op);
        const int n = ++calls_[i];
        if (fail_at_[i] == 0) return false;
        return n >= fail_at_[i] && (fail_later_[i] || n < fail_at_[i] + fail_times_[i]);
    }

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

    static int32_t do_close(BlockFile *self) {
        MemBlockFile *f = from(self);
        f->closed = true;
        return f->hit(BlockOp::close) ? -1 : 0;
    }
    static int32_t do_read(BlockFile *self, void *dst, uint32_t count, uint32_t *got) {
        MemBlockFile *f = from(self);
        if (f->hit(BlockOp::read)) {
            if (f->reads_over_report) {
                *got = 0xFFFFFFFFu;
                return 0;
            }
            *got = 0;
            return -1;
        }
        uint32_t n = 0;
        if (f->pos_ < f->data_.size()) {
            n = static_cast<uint32_t>(std::min<size_t>(count, f->data_.size() - f->pos_));
            if (f->chunk) n = std::min(n, f->chunk);
            std::memcpy(dst, f->data_.data() + f->pos_, n);
        }
        f->pos_ += n;
        f->delivered_ += n;
        *got = n;
        return 0;
    }
    static int32_t do_seek(BlockFile *self, int32_t origin, uint32_t offset) {
        MemBlockFile *f = from(self);
        if (f->hit(BlockOp::seek)) return -1;
        if (origin == BLOCK_SEEK_START) {
            f->pos_ = offset;
        } else if (origin == BLOCK_SEEK_END) {
            f->pos_ = static_cast<uint32_t>(f->data_.size()) + offset;
        } else {
            return -1;
        }
        return 0;
    }
    static int32_t do_tell(BlockFile *self, uint32_t *position) {
        MemBlockFile *f = from(self);
        if (f->hit(BlockOp::tell)) return -1;
        *position = f->pos_;
        return 0;
    }
    static int32_t do_open(BlockFile **out, int32_t kind, const void *target, int32_t) {
        if (kind != BLOCK_OPEN_BESIDE) return -1;
        const auto *beside = static_cast<const BlockOpenSpec *>(target);
        return from(beside->related)->open_request({kind, beside->name, beside->related}, out);
    }
};

// A BlockFile over bytes it does not own (they must outlive it and stay
// unchanged): many files may share one read-only copy, each with its own
// position. With a chunk size it hands out at most that many bytes a read,
// as a pipe or a slow device may. It never fails and opens nothing.
class ViewBlockFile {
public:
    explicit ViewBlockFile(const std::vector<uint8_t> &bytes, uint32_t chunk = UINT32_MAX)
        : bytes_(bytes), chunk_(chunk) {
        h_.rtns = BlockFile{&do_close, &do_read, nullptr, &do_seek, &do_tell, nullptr, nullptr};
        h_.self = this;
    }
    ViewBlockFile(const ViewBlockFile &) = delete;
    ViewBlockFile &operator=(const ViewBlockFile &) = delete;

    // What the filter is given; valid while the file lives.
    BlockFile *handle() { return &h_.rtns; }
    // Bytes handed out by read.
    uint64_t delivered() const { return delivered_; }

private:
    struct Handle {
        BlockFile rtns;  // first: the filter sees the handle's address
        ViewBlockFile *self;
    };
    static ViewBlockFile *of(BlockFile *b) { return reinterpret_cast<Handle *>(b)->self; }
    static int32_t do_close(BlockFile *) { return 0; }
    static int32_t do_read(BlockFile *b, void *dst, uint32_t count, uint32_t *got) {
        ViewBlockFile *f = of(b);
        const size_t size = f->bytes_.size();
        uint32_t n = f->pos_ < size ? static_cast<uint32_t>(std::min<size_t>(count, size - f->pos_)) : 0;
        n = std::min(n, f->chunk_);
        if (n) std::memcpy(dst, f->bytes_.data() + f->pos_, n);
        f->pos_ += n;
        f->delivered_ += n;
        *got = n;
        return 0;
    }
    static int32_t do_seek(BlockFile *b, int32_t origin, uint32_t offset) {
        ViewBlockFile *f = of(b);
        if (origin != BLOCK_SEEK_START && origin != BLOCK_SEEK_END) return -1;
        f->pos_ = origin == BLOCK_SEEK_START ? offset : static_cast<uint32_t>(f->bytes_.size()) + offset;
        return 0;
    }
    static int32_t do_tell(BlockFile *b, uint32_t *position) {
        *position = of(b)->pos_;
        return 0;
    }

    Handle h_;
    const std::vector<uint8_t> &bytes_;
    uint32_t chunk_;
    uint32_t pos_ = 0;
    uint64_t delivered_ = 0;
};

}  // namespace twdoc::protocol
