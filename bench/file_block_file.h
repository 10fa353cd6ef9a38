/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// A BlockFile over a file on disk, read with plain POSIX calls and no buffer
// of its own: what a host streaming a document from disk hands the filter.
#pragma once

#include <cstdint>

#include <twfilter/twfilter.h>

namespace twbench {

struct FileBlockFile {
    BlockFile rtns;  // first: the filter sees this address
    int fd;
    uint64_t size;       // of the file when opened
    uint64_t delivered;  // bytes handed out by read
};

// Opens `path` for reading; returns false when it cannot.
bool open_file_block(FileBlockFile &f, const char *path);
void close_file_block(FileBlockFile &f);

}  // namespace twbench
