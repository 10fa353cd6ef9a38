// Opens a document for the filter. A seekable regular file is read in place;
// anything else (standard input, a pipe, a FIFO, /dev/stdin, a process
// substitution, a device) is read to its end first, since the filter seeks:
// into memory up to a bound, the rest into an unnamed temporary file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "block_files.h"

namespace twview {

class InputFile {
public:
    // The filter's positions are unsigned 32-bit: a document must be smaller.
    static constexpr uint64_t kMaxSize = uint64_t{1} << 32;
    // What an unseekable input may hold in memory before it goes to a file.
    static constexpr size_t kMemoryBound = size_t{8} << 20;

    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // `path` "-" is standard input. Returns "" or the reason, without the
    // file name.
    std::string open(const std::string &path);

    HostBlockFile &file() { return *file_; }
    uint64_t size() const { return size_; }

private:
    std::string read_through(int fd);

    std::unique_ptr<HostBlockFile> file_;
    uint64_t size_ = 0;
    int fd_ = -1;        // the document, or the temporary file holding it
    bool own_fd_ = false;
};

// Why a document of kMaxSize bytes or more is refused.
std::string too_large_message();

}  // namespace twview
