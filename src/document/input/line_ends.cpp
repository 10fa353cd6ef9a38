// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "input/line_ends.h"

#include <algorithm>
#include <cstring>

#include "input/sources.h"

namespace twdoc {

MendedSource::MendedSource(std::unique_ptr<Source> inner) : inner_(std::move(inner)), buf_(kBlock) {
    inner_size_ = inner_->seek(0, Whence::end);
    uint64_t added = 0;
    bool cr = false;
    for (uint64_t at = 0; at < inner_size_; at += kBlock) {
        added_before_.push_back(added);
        after_cr_.push_back(cr);
        const size_t n = read_inner(at, kBlock);
        if (n == 0) break;  // the stream ended before its size
        const uint8_t *p = buf_.data(), *end = p + n;
        for (const uint8_t *lf; (lf = static_cast<const uint8_t *>(std::memchr(p, '\n', static_cast<size_t>(end - p))));
             p = lf + 1)
            if (lf == buf_.data() ? !cr : lf[-1] != '\r') ++added;
        cr = buf_[n - 1] == '\r';
    }
    if (inner_size_ + added >= kMaxDocumentSize) throw Error(ErrorKind::not_a_document, "", too_large_message());
    set_size(inner_size_ + added);
    inner_->seek(0, Whence::start);
}

size_t MendedSource::read_inner(uint64_t at, size_t n) {
    inner_->seek(static_cast<int64_t>(at), Whence::start);
    size_t got = 0;
    while (got < n) {
        const size_t r = inner_->read(buf_.data() + got, n - got);
        if (r == 0) break;
        got += r;
    }
    return got;
}

size_t MendedSource::fill(uint64_t start, uint8_t *bytes, size_t capacity) {
    // The last block that begins at or before `start`, as the mended stream
    // has it.
    if (added_before_.empty()) return 0;
    size_t block = 0;
    {
        size_t lo = 0, hi = added_before_.size();
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (mid * uint64_t{kBlock} + added_before_[mid] <= start)
                lo = mid;
            else
                hi = mid;
        }
        block = lo;
    }
    size_t out = 0;
    uint64_t at = block * uint64_t{kBlock};    // in inner
    uint64_t pos = at + added_before_[block];  // the same place, mended
    bool cr = after_cr_[block];                // the byte before `at` is a CR
    // Puts `len` mended bytes at `pos`, as far as they fall within the
    // window asked for.
    const auto put = [&](const uint8_t *from, size_t len) {
        if (pos + len > start) {
            const size_t skip = pos < start ? static_cast<size_t>(start - pos) : 0;
            const size_t n = std::min(len - skip, capacity - out);
            std::memcpy(bytes + out, from + skip, n);
            out += n;
        }
        pos += len;
    };
    static constexpr uint8_t kCr = '\r';
    while (out < capacity && at < inner_size_) {
        const size_t n = read_inner(at, kBlock);
        if (n == 0) break;
        const uint8_t *p = buf_.data(), *const end = p + n;
        while (p < end && out < capacity) {
            const auto *lf = static_cast<const uint8_t *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!lf) {
                put(p, static_cast<size_t>(end - p));
                cr = end[-1] == '\r';
                break;
            }
            const bool has_cr = lf == p ? cr : lf[-1] == '\r';
            put(p, static_cast<size_t>(lf - p));
            if (!has_cr) put(&kCr, 1);
            put(lf, 1);
            cr = false;
            p = lf + 1;
        }
        at += n;
    }
    return out;
}

}  // namespace twdoc
