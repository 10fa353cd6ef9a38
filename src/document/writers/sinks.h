/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Where Document::convert writes: a std::ostream, a string, or a file that
// appears under its name only once complete.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include <twfilter/document.hpp>

namespace twdoc {

class OstreamSink final : public ByteSink {
public:
    explicit OstreamSink(std::ostream &os) : os_(os) {}
    void write(std::string_view bytes) override;

private:
    std::ostream &os_;
};

class StringSink final : public ByteSink {
public:
    void write(std::string_view bytes) override { text += bytes; }
    std::string text;
};

// A file that appears under its name only once complete: a temporary beside
// it, renamed over it by commit(); dropped if the sink goes without one. An
// existing FIFO or device is written into instead.
class FileSink final : public ByteSink {
public:
    explicit FileSink(const std::filesystem::path &path);
    ~FileSink() override;
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;
    void write(std::string_view bytes) override;
    void commit();

private:
    [[noreturn]] void fail();
    std::filesystem::path path_;
    std::filesystem::path final_;  // path_ with a symbolic link resolved
    std::string temp_;
    int fd_ = -1;
};

}  // namespace twdoc
