/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Where a conversion writes: standard output, or a file by the document
// library's rule for outputs (twdoc::FileSink: written unnamed, or through a
// temporary registered with temporaries.h so that a signal removes it, and
// put into place by finish(); an existing FIFO or device written into).
//
// It is the document library's ByteSink. A failed write is remembered and
// later writes are dropped; finish() reports it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <twfilter/document.hpp>

namespace twview {

class OutputStream final : public twdoc::ByteSink {
public:
    // `path` "" is standard output.
    explicit OutputStream(const std::string &path);
    ~OutputStream() override = default;  // a stream not finished is discarded
    OutputStream(const OutputStream &) = delete;
    OutputStream &operator=(const OutputStream &) = delete;

    // Never writes onto this file (the input), whatever name or link the
    // output has: finish() reports it.
    void protect(twdoc::FileId input) { sink_->protect(input); }
    void write(std::string_view bytes) override;

    // Writes what is left and, for a file, renames it into place. Returns ""
    // or the reason (strerror text) of the first failure.
    std::string finish();
    // Drops the output: a file target is left untouched.
    void discard();

private:
    std::optional<twdoc::FileSink> sink_;
    std::string error_;
};

}  // namespace twview
