// The host's files as the filter reads them: a BlockFile over an open file
// descriptor and one over bytes in memory (standard input, which cannot seek).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <twfilter/twfilter.h>

namespace twview {

// The filter's BlockFile* points at a record whose routine table comes first
// and whose next word leads back to this object. The filter never opens other
// files for a TotalWord document; open() refuses.
class HostBlockFile {
public:
    virtual ~HostBlockFile() = default;
    BlockFile *handle() { return &record_.routines; }
    // The first failure of a read, seek or tell ("" if none): the filter takes
    // a failed read as the end of the data, so the host has to notice.
    const std::string &failure() const { return failure_; }

protected:
    HostBlockFile();
    virtual int32_t read(void *destination, uint32_t count, uint32_t *got) = 0;
    virtual int32_t seek(int32_t origin, uint32_t offset) = 0;
    virtual int32_t tell(uint32_t *position) = 0;
    void fail(const std::string &why) {
        if (failure_.empty()) failure_ = why;
    }

private:
    static HostBlockFile *self(BlockFile *file);
    static int32_t on_close(BlockFile *);
    static int32_t on_read(BlockFile *, void *, uint32_t, uint32_t *);
    static int32_t on_seek(BlockFile *, int32_t, uint32_t);
    static int32_t on_tell(BlockFile *, uint32_t *);
    static int32_t on_open(BlockFile **, int32_t, const void *, int32_t);

    struct Record {
        BlockFile routines;
        HostBlockFile *owner;
    };
    Record record_;
    std::string failure_;
};

// Keeps the position itself and reads ahead in large blocks, so the filter's
// 2048-byte reads, tells and seeks cost no system call of their own. The
// filter goes back and forth between the text and the layout area, so there
// are several windows, each at a place of its own; a read that none holds
// refills the one used longest ago. `size` is the file's size, fixed at open.
class FdBlockFile final : public HostBlockFile {
public:
    static constexpr size_t kWindow = 64 * 1024;
    static constexpr size_t kWindows = 4;

    FdBlockFile(int fd, uint64_t size);

private:
    struct Window {
        std::vector<uint8_t> bytes;
        uint64_t start = 0;
        size_t len = 0;
        uint64_t used = 0;  // when it last served a read
    };
    int32_t read(void *destination, uint32_t count, uint32_t *got) override;
    int32_t seek(int32_t origin, uint32_t offset) override;
    int32_t tell(uint32_t *position) override;
    Window *window_at(uint64_t at);  // one holding byte `at`, refilled if need be; null on failure
    int fd_;
    uint64_t size_;
    uint64_t pos_ = 0;
    uint64_t clock_ = 0;
    Window windows_[kWindows];
};

class MemoryBlockFile final : public HostBlockFile {
public:
    explicit MemoryBlockFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

private:
    int32_t read(void *destination, uint32_t count, uint32_t *got) override;
    int32_t seek(int32_t origin, uint32_t offset) override;
    int32_t tell(uint32_t *position) override;
    std::vector<uint8_t> bytes_;
    uint64_t pos_ = 0;
};

}  // namespace twview
