/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// A BlockFile over bytes it does not own: many files may share one read-only
// copy, each with its own position. With a chunk size it hands out at most
// that many bytes a read, as a pipe or a slow device may.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <twfilter/twfilter.h>

namespace twtest {

class ViewBlockFile {
public:
    explicit ViewBlockFile(const std::vector<uint8_t> &bytes, uint32_t chunk = UINT32_MAX)
        : bytes_(bytes), chunk_(chunk) {
        h_.rtns = BlockFile{&do_close, &do_read, nullptr, &do_seek, &do_tell, nullptr, nullptr};
        h_.self = this;
    }
    ViewBlockFile(const ViewBlockFile &) = delete;
    ViewBlockFile &operator=(const ViewBlockFile &) = delete;

    BlockFile *handle() { return &h_.rtns; }
    uint64_t delivered() const { return delivered_; }  // bytes handed out by read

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
        if (origin != 0 && origin != 2) return -1;
        f->pos_ = origin == 0 ? offset : static_cast<uint32_t>(f->bytes_.size()) + offset;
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

}  // namespace twtest
