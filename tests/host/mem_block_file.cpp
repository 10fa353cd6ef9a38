// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "mem_block_file.h"

#include <algorithm>
#include <cstring>

namespace twtest {

// Plays the host's side of BlockFile over a byte vector. handle() gives out a table of static
// routines, and from() leads each call back to its object. Calls that reach a file go through
// hit(), which counts them and applies the failures planned by fail(). Files made by do_open
// belong to the file that opened them, so their handles last only as long as it does.
thread_local MemBlockFile *MemBlockFile::opener_ = nullptr;

MemBlockFile::MemBlockFile(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {
    handle_.rtns = BlockFile{&do_close, &do_read, nullptr, &do_seek, &do_tell, nullptr, &do_open};
    handle_.owner = this;
}

MemBlockFile::MemBlockFile(const std::string &text) : MemBlockFile(std::vector<uint8_t>(text.begin(), text.end())) {}

int MemBlockFile::host_calls() const {
    int n = 0;
    for (int c : calls_) n += c;
    return n;
}

void MemBlockFile::fail(Op op, int nth, bool and_later, int times) {
    const int i = static_cast<int>(op);
    // Kept as an absolute call number: after 3 reads, fail(Op::read, 2) stores 5.
    fail_at_[i] = calls_[i] + nth;
    fail_later_[i] = and_later;
    fail_times_[i] = times;
}

bool MemBlockFile::hit(Op op) {
    const int i = static_cast<int>(op);
    const int n = ++calls_[i];
    if (fail_at_[i] == 0) return false;
    // With a start of 5 and times 2, calls 5 and 6 fail and call 7 works again.
    return n >= fail_at_[i] && (fail_later_[i] || n < fail_at_[i] + fail_times_[i]);
}

int32_t MemBlockFile::do_close(BlockFile *self) {
    MemBlockFile *f = from(self);
    f->closed = true;
    return f->hit(Op::close) ? -1 : 0;
}

int32_t MemBlockFile::do_read(BlockFile *self, void *dst, uint32_t count, uint32_t *got) {
    MemBlockFile *f = from(self);
    if (f->hit(Op::read)) {
        if (f->reads_over_report) {
            *got = 0xFFFFFFFFu;
            return 0;
        }
        *got = 0;
        return -1;
    }
    uint32_t n = 0;
    // A seek may leave pos_ past the end. Without this test the subtraction below would wrap
    // round.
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

int32_t MemBlockFile::do_seek(BlockFile *self, int32_t origin, uint32_t offset) {
    MemBlockFile *f = from(self);
    if (f->hit(Op::seek)) return -1;
    if (origin == 0) {
        f->pos_ = offset;
    } else if (origin == 2) {
        f->pos_ = static_cast<uint32_t>(f->data_.size()) + offset;
    } else {
        return -1;
    }
    return 0;
}

int32_t MemBlockFile::do_tell(BlockFile *self, uint32_t *position) {
    MemBlockFile *f = from(self);
    if (f->hit(Op::tell)) return -1;
    *position = f->pos_;
    return 0;
}

int32_t MemBlockFile::do_open(BlockFile **out, int32_t kind, const void *target, int32_t) {
    MemBlockFile *f = nullptr;
    OpenRequest req{kind, {}, nullptr};
    // Kind 9 brings its related file along; otherwise target is the name itself and the file comes
    // from OpenerScope.
    if (kind == 9) {
        const auto *named = static_cast<const BlockOpenSpec *>(target);
        f = from(named->related);
        req.name = named->name;
        req.related = named->related;
    } else {
        f = opener_;
        req.name = static_cast<const char *>(target);
    }
    if (!f) return -1;
    // Recorded before anything can fail, so refused opens are listed too.
    f->opens.push_back(req);
    if (f->hit(Op::open)) return -1;
    auto it = f->openable.find(req.name);
    if (it == f->openable.end()) return -1;
    // Each open gets its own copy of the bytes, and the unique_ptr keeps its address fixed while
    // the vector grows.
    f->opened.push_back(std::make_unique<MemBlockFile>(it->second));
    *out = f->opened.back()->handle();
    return 0;
}

}  // namespace twtest
