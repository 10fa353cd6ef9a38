/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The 2048-byte read buffer in front of a host BlockFile, and the one-byte
// read rule that every reader of the document uses. The reader reaches the
// buffer only through the accessors below.
#pragma once

#include <cstdint>

#include <twfilter/twfilter.h>

struct CharFile {
    int16_t left;     // buffered bytes not yet read; decremented before the test
    uint32_t filled;  // valid bytes in buffer
    uint32_t start;   // file position of buffer[0]
    uint8_t buffer[2048];
    // The next byte to read; always buffer + filled - left outside a read,
    // so that it alone gives the position.
    uint8_t *next;
    BlockFile *block;
    // Counted by every refill, and by every refill that got no data because
    // the host failed (a failed seek or read, or a count larger than asked):
    // what was read while the second count moved is not the file's content.
    uint32_t refills;
    uint32_t faults;
};

namespace twf {

constexpr uint32_t kBufferSize = sizeof(CharFile::buffer);

// The next byte, 0..255, or -1 at the end of the data.
inline int16_t read_byte(CharFile *cf) {
    cf->left = static_cast<int16_t>(cf->left - 1);
    if (cf->left >= 0) return *cf->next++;
    return static_cast<int16_t>(vxfilbuf(cf));
}

// The bytes the read rule gives next without a refill: [buffered_begin,
// buffered_end).
inline const uint8_t *buffered_begin(const CharFile *cf) { return cf->next; }
inline const uint8_t *buffered_end(const CharFile *cf) { return cf->next + (cf->left > 0 ? cf->left : 0); }

// Takes the buffered bytes up to `upto` (at most buffered_end) as reading
// them one by one would.
inline void take_buffered(CharFile *cf, const uint8_t *upto) {
    cf->left = static_cast<int16_t>(cf->left - (upto - cf->next));
    cf->next = const_cast<uint8_t *>(upto);
}

// The same for a run over [buffered_begin, end) taken byte by byte: `end` is
// the buffered_end the run began with, so no field is read back.
inline void take_run(CharFile *cf, const uint8_t *upto, const uint8_t *end) {
    cf->next = const_cast<uint8_t *>(upto);
    cf->left = static_cast<int16_t>(end - upto);
}

// Inside such a run, one store per byte keeps VwCharTell exact: the
// position follows `next` alone, and take_run puts `left` right when the
// run ends, before anything reads another byte.
inline void take_in_run(CharFile *cf, const uint8_t *upto) { cf->next = const_cast<uint8_t *>(upto); }

// Puts the byte just read back; valid only right after a read that gave a byte.
inline void unread_byte(CharFile *cf) {
    cf->left = static_cast<int16_t>(cf->left + 1);
    --cf->next;
}

inline uint32_t refill_count(const CharFile *cf) { return cf->refills; }
inline uint32_t fault_count(const CharFile *cf) { return cf->faults; }

// The whole buffer as the last refill or seek left it: `size` bytes of the
// file from position `start`.
struct BufferView {
    const uint8_t *bytes;
    uint32_t size;
    uint32_t start;
};
inline BufferView buffer_view(const CharFile *cf) { return {cf->buffer, cf->filled, cf->start}; }

}  // namespace twf
