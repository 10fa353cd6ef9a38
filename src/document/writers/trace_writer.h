/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::trace: one line per output call, in call order, and
// "VwStreamRead -> R" after every read. Outside tools diff this format, so
// every byte of it is fixed: the routine's name, then its arguments (the user
// words left out) in decimal, separated by single blanks; every argument a
// signed 32-bit number except SOOutTypeSize's, which is unsigned.
#pragma once

#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/call_sink.h"
#include "writers/output.h"

namespace twdoc {

class TraceWriter final : public CallSink {
public:
    explicit TraceWriter(Output &out) : out_(out) {}

    void out_char(int32_t ch) override;
    void out_char_kind(int32_t ch, int32_t kind) override;
    void out_special(int32_t code, int32_t variant) override;
    void out_attr(int32_t code, int32_t state) override;
    void out_align(int32_t align) override;
    void out_indents(int32_t left, int32_t right, int32_t first) override;
    void out_tabs_begin() override;
    void out_tabs_end() override;
    void out_tab_stop(const TabStopRec &stop) override;
    void out_margins(int32_t left, int32_t right) override;
    void out_break(int32_t kind, int32_t zero) override;
    void out_section_start(int32_t zero) override;
    void out_type_size(int32_t size) override;
    void out_spacing(int32_t kind, int32_t spacing, int32_t zero1, int32_t zero2) override;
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
