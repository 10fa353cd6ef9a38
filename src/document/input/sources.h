/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Sources as the filter reads them: a BlockFile record over any Source, and
// the library's own sources (a file read through windows, bytes in memory).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <twfilter/document.hpp>

#include "input/read_windows.h"

namespace twdoc {

// The filter's BlockFile* points at a record whose routine table comes first
// and whose next word leads back to this object. A Source's exception stops
// at this boundary: the routine answers failure (the filter takes a failed
// read as the end of the data) and the exception object is kept for the
// caller, which rethrows it as it was once the filter has returned. The
// filter never opens other files for a TotalWord document; open() refuses.
class SourceBlockFile {
public:
    SourceBlockFile(Source &source, uint64_t size);
    SourceBlockFile(const SourceBlockFile &) = delete;
    SourceBlockFile &operator=(const SourceBlockFile &) = delete;

    BlockFile *handle() { return &record_.routines; }
    // What the source threw first; null if nothing.
    const std::exception_ptr &failure() const { return failure_; }
    // The source's size, fixed at open (seeks from the end count from it).
    uint64_t size() const { return size_; }

private:
    static SourceBlockFile *self(BlockFile *file);
    static int32_t on_close(BlockFile *);
    static int32_t on_read(BlockFile *, void *, uint32_t, uint32_t *);
    static int32_t on_seek(BlockFile *, int32_t, uint32_t);
    static int32_t on_tell(BlockFile *, uint32_t *);
    static int32_t on_open(BlockFile **, int32_t, const void *, int32_t);
    void fail(std::exception_ptr e);

    struct Record {
        BlockFile routines;
        SourceBlockFile *owner;
    };
    Record record_;
    Source &source_;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    std::exception_ptr failure_;
};

// Keeps the position itself and reads ahead through ReadWindows, so the
// filter's reads cost no system call of their own. `size` is the file's
// size, fixed at open.
class FdSource final : public Source {
public:
    // `own`: the descriptor is closed with the source.
    FdSource(int fd, uint64_t size, bool own);
    ~FdSource() override;

    size_t read(void *into, size_t size) override;
    uint64_t seek(int64_t offset, Whence whence) override;
    uint64_t tell() override { return pos_; }
    // The file read in place, if it is one (not an unnamed copy of a pipe).
    std::optional<FileId> file_id() const override { return id_; }
    void set_file_id(FileId id) { id_ = id; }

private:
    int fd_;
    uint64_t size_;
    bool own_;
    std::optional<FileId> id_;
    uint64_t pos_ = 0;
    ReadWindows windows_;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    size_t read(void *into, size_t size) override;
    uint64_t seek(int64_t offset, Whence whence) override;
    uint64_t tell() override { return pos_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t pos_ = 0;
};

// Reads `n` bytes at `at` of a source whose size was `size` at open, fewer
// only where they would go past `size`; returns how many. A source that ends
// before `size` was changed while it was read (a file cut short): Error("",
// changed_message()). Every reading of a document's bytes goes through here.
size_t read_at(Source &source, uint64_t at, void *into, size_t n, uint64_t size);
std::string changed_message();

// The filter's positions are unsigned 32-bit: a document must be smaller.
inline constexpr uint64_t kMaxDocumentSize = uint64_t{1} << 32;
// What an unseekable input may hold in memory before it goes to a file.
inline constexpr size_t kMemoryBound = size_t{8} << 20;
// Why a document of kMaxDocumentSize bytes or more is refused.
std::string too_large_message();

}  // namespace twdoc
