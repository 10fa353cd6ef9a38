/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::trace: one line per output call, in call order, and
// "VwStreamRead -> R" after every read. Outside tools diff this format, so
// every byte of it is fixed: the routine's name, then its fields (its
// arguments as the host kit's routine table shows them, the user words left
// out) in decimal, separated by single blanks; every field a signed 32-bit
// number except SOOutTypeSize's, which is unsigned.
#pragma once

#include <algorithm>
#include <charconv>
#include <string_view>

#include <twfilter/host/call_sink.hpp>

#include "writers/output.h"

namespace twdoc {

class TraceWriter final : public protocol::CallSink {
public:
    explicit TraceWriter(Output &out) : out_(out) {}

#define TWDOC_TRACE_METHOD(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) void METHOD(TWDOC_LIST PARAMS) override;
    TWDOC_OUTPUT_ROUTINES(TWDOC_TRACE_METHOD)
#undef TWDOC_TRACE_METHOD
    void read_done(int32_t result) override;

private:
    // One line straight into the output's buffer.
    template <typename... Args>
    void line(std::string_view name, Args... args) {
        char *p = out_.room(name.size() + sizeof...(args) * 12 + 1);
        p = std::copy(name.begin(), name.end(), p);
        ((*p++ = ' ', p = std::to_chars(p, p + 11, args).ptr), ...);
        *p++ = '\n';
        out_.advance(p);
    }
    Output &out_;
};

}  // namespace twdoc
