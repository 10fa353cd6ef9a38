// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// CharFile creation, refill and positioning.
#include "io/char_file.h"

#include <cstdlib>

extern "C" {

CharFile *VwBlockToChar(BlockFile *file) {
    auto *cf = static_cast<CharFile *>(std::malloc(sizeof(CharFile)));
    if (!cf) return nullptr;
    cf->left = 0;
    cf->filled = 0;
    cf->start = 0;
    cf->next = cf->buffer;
    cf->block = file;
    cf->refills = 0;
    cf->faults = 0;
    return cf;
}

BlockFile *VwCharToBlock(CharFile *charFile) {
    BlockFile *block = charFile->block;
    std::free(charFile);
    return block;
}

// start + filled - left, which `next` gives even while a run of text keeps
// only `next` up to date.
uint32_t VwCharTell(CharFile *charFile) {
    return charFile->start + static_cast<uint32_t>(charFile->next - charFile->buffer);
}

int32_t vxfilbuf(CharFile *charFile) {
    BlockFile *block = charFile->block;
    charFile->start += charFile->filled;
    charFile->filled = 0;
    charFile->left = 0;
    charFile->next = charFile->buffer;
    ++charFile->refills;
    // Positions are 32-bit: the data ends where the next one would wrap.
    constexpr uint32_t kLastPosition = 0xFFFFFFFFu;
    if (charFile->start == kLastPosition) return -1;
    uint32_t position = 0;
    // Someone may have moved the host's position (a mode-2 seek, another
    // reader); a failed tell counts as moved. Bytes read after a failed seek
    // would come from wherever the host stands: this refill gets none, and
    // the next one seeks again.
    if (block->tell(block, &position) != 0 || position != charFile->start) {
        if (block->seek(block, BLOCK_SEEK_START, charFile->start) != 0) {
            ++charFile->faults;
            return -1;
        }
    }
    uint32_t got = 0;
    // A count larger than asked for is no count at all (a failed read's -1,
    // say): the buffer holds nothing the host vouched for.
    if (block->read(block, charFile->buffer, twf::kBufferSize, &got) != 0 || got > twf::kBufferSize) {
        ++charFile->faults;
        return -1;
    }
    const uint32_t room = kLastPosition - charFile->start;
    if (got > room) got = room;
    if (got == 0) return -1;
    charFile->filled = got;
    charFile->left = static_cast<int16_t>(got - 1);
    charFile->next = charFile->buffer + 1;
    return charFile->buffer[0];
}

int32_t VwCharSeek(CharFile *charFile, uint32_t offset, int32_t mode) {
    const int16_t mode16 = static_cast<int16_t>(mode);
    BlockFile *block = charFile->block;
    if (mode16 == CHAR_SEEK_RELATIVE) {
        offset += VwCharTell(charFile);
    } else if (mode16 == CHAR_SEEK_END) {
        uint32_t position = 0;
        if (block->seek(block, BLOCK_SEEK_END, offset) != 0 || block->tell(block, &position) != 0) return -1;
        offset = position;
    }
    if (offset >= charFile->start && offset - charFile->start < charFile->filled) {
        const uint32_t at = offset - charFile->start;
        charFile->left = static_cast<int16_t>(charFile->filled - at);
        charFile->next = charFile->buffer + at;
        return 0;
    }
    charFile->filled = 0;
    charFile->left = 0;
    charFile->next = charFile->buffer;
    charFile->start = offset;
    return block->seek(block, BLOCK_SEEK_START, offset) == 0 ? 0 : -1;
}

CharFile *VwCharBlockOpen(CharFile *charFile, const char *name, uint32_t third) {
    BlockFile *file = VwBlockOpen(charFile->block, name, third);
    if (file == VW_BLOCK_OPEN_FAILED) return VW_CHAR_OPEN_FAILED;
    CharFile *cf = VwBlockToChar(file);
    if (!cf) {
        VwBlockClose(file);
        return VW_CHAR_OPEN_FAILED;
    }
    return cf;
}

int32_t VwCharBlockClose(CharFile *charFile) { return VwBlockClose(VwCharToBlock(charFile)); }

}  // extern "C"
