// The 2048-byte read buffer in front of a host BlockFile, and the one-byte
// read rule that every reader of the document uses.
#pragma once

#include <cstdint>

#include <twfilter/twfilter.h>

struct CharFile {
    int16_t left;     // buffered bytes not yet read; decremented before the test
    uint32_t filled;  // valid bytes in buffer
    uint32_t start;   // file position of buffer[0]
    uint8_t buffer[2048];
    uint8_t *next;  // next byte to read; meaningful while left >= 0 before a read
    BlockFile *block;
};

namespace twf {

constexpr uint32_t kBufferSize = sizeof(CharFile::buffer);

// The next byte, 0..255, or -1 at the end of the data.
inline int16_t read_byte(CharFile *cf) {
    cf->left = static_cast<int16_t>(cf->left - 1);
    if (cf->left >= 0) return *cf->next++;
    return static_cast<int16_t>(vxfilbuf(cf));
}

// Puts the byte just read back; valid only right after a read that gave a byte.
inline void unread_byte(CharFile *cf) {
    cf->left = static_cast<int16_t>(cf->left + 1);
    --cf->next;
}

}  // namespace twf
