/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Read-ahead windows for a Source whose own reads are dear (a system call, a
// call into Python), and where a Source's seek lands: what the library's own
// sources and the public WindowedSource are made of.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <twfilter/document.hpp>

namespace twdoc {

// Where a seek from `pos` in a source of `size` bytes lands; an Error before
// the start.
inline uint64_t seek_target(uint64_t pos, uint64_t size, int64_t offset, Source::Whence whence) {
    const int64_t base = whence == Source::Whence::start ? 0
                         : whence == Source::Whence::end ? static_cast<int64_t>(size)
                                                         : static_cast<int64_t>(pos);
    const int64_t where = base + offset;
    if (where < 0) throw Error(ErrorKind::other, "", "seek before the start");
    return static_cast<uint64_t>(where);
}

// Reads served from a few large windows, so the filter's 2048-byte reads,
// tells and seeks cost nothing of their own. The filter goes back and forth
// between the text and the layout area, so there are several windows, each
// at a place of its own; a read that none holds refills the one used
// longest ago.
class ReadWindows {
public:
    static constexpr size_t kWindow = 64 * 1024;
    static constexpr size_t kWindows = 4;

    // Up to `count` bytes at `pos` into `into`, `pos` moved past them; fewer
    // only at `size` or where the stream ends early. `fill(start, bytes,
    // capacity)` puts the stream's bytes from `start` into a window and
    // returns how many; what it throws leaves the window empty.
    template <typename Fill>
    size_t read(uint64_t &pos, uint64_t size, void *into, size_t count, Fill &&fill) {
        size_t got = 0;
        auto *out = static_cast<uint8_t *>(into);
        while (got < count && pos < size) {
            const Window &w = window_at(pos, fill);
            if (pos >= w.start + w.len) break;  // the stream ended early
            const size_t at = static_cast<size_t>(pos - w.start);
            const size_t n = std::min<size_t>(count - got, w.len - at);
            std::memcpy(out + got, w.bytes.data() + at, n);
            got += n;
            pos += n;
        }
        return got;
    }

private:
    struct Window {
        std::vector<uint8_t> bytes;
        uint64_t start = 0;
        size_t len = 0;
        uint64_t used = 0;  // when it last served a read
    };

    // One holding byte `at`, refilled if need be.
    template <typename Fill>
    Window &window_at(uint64_t at, Fill &fill) {
        Window *oldest = &windows_[0];
        for (auto &w : windows_) {
            if (w.len > 0 && at >= w.start && at < w.start + w.len) {
                w.used = ++clock_;
                return w;
            }
            if (w.used < oldest->used) oldest = &w;
        }
        Window &w = *oldest;
        if (w.bytes.empty()) w.bytes.resize(kWindow);
        // Windows start on block boundaries, so moving back a little within a
        // block finds the block again.
        w.start = at - at % kWindow;
        w.len = 0;
        w.used = ++clock_;
        w.len = fill(w.start, w.bytes.data(), kWindow);
        return w;
    }

    uint64_t clock_ = 0;
    Window windows_[kWindows];
};

}  // namespace twdoc
