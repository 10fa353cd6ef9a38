/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Where Document::convert writes besides a FileSink (document.hpp): a
// std::ostream, or a string.
#pragma once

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

}  // namespace twdoc
