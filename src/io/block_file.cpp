// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Status-returning wrappers over the host's BlockFile routines.
#include <cstring>

#include <twfilter/twfilter.h>

namespace {

// The text after the last '\\', '/' or ':', or all of name.
const char *bare_name(const char *name) {
    const char *bare = name;
    for (const char *p = name; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') bare = p + 1;
    }
    return bare;
}

}  // namespace

extern "C" {

BlockFile *VwBlockOpen(BlockFile *file, const char *name, uint32_t) {
    if (name[0] == '\0') return VW_BLOCK_OPEN_FAILED;
    BlockFile *handle = nullptr;
    if (file->open(&handle, BLOCK_OPEN_NAME, name, 1) == 0) return handle;

    const char *bare = bare_name(name);
    const size_t len = std::strlen(bare);
    BlockOpenSpec request{};
    // A longer name would have to be cut, and could then open another file.
    if (len >= sizeof request.name) return VW_BLOCK_OPEN_FAILED;
    request.related = file;
    std::memcpy(request.name, bare, len + 1);
    handle = nullptr;
    if (file->open(&handle, BLOCK_OPEN_BESIDE, &request, 1) == 0) return handle;
    return VW_BLOCK_OPEN_FAILED;
}

int32_t VwBlockRead(BlockFile *file, void *destination, uint32_t size, uint16_t *count) {
    uint32_t got = 0;
    const uint16_t asked = static_cast<uint16_t>(size);
    const int32_t status = file->read(file, destination, asked, &got);
    // More than was asked for is no count the caller could trust.
    if (got > asked) {
        *count = 0;
        return -1;
    }
    *count = static_cast<uint16_t>(got);
    return status == 0 ? 0 : -1;
}

int32_t VwBlockSeek(BlockFile *file, uint32_t offset, uint32_t origin) {
    return file->seek(file, static_cast<uint16_t>(origin), offset) == 0 ? 0 : -1;
}

uint32_t VwBlockTell(BlockFile *file) {
    uint32_t position = 0;
    if (file->tell(file, &position) != 0) return VW_BLOCK_TELL_FAILED;
    return position;
}

int32_t VwBlockClose(BlockFile *file) {
    file->close(file);
    return 0;
}

}  // extern "C"
