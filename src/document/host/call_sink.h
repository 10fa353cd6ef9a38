/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What the trace writer and the document builder receive from the host
// driver: the filter's output calls with their arguments (user words
// stripped), in call order, and the result of every VwStreamRead.
#pragma once

#include <cstdint>

#include <twfilter/twfilter.h>

namespace twdoc {

class CallSink {
public:
    virtual ~CallSink() = default;
    virtual void out_char(int32_t ch) = 0;
    virtual void out_char_kind(int32_t ch, int32_t kind) = 0;
    virtual void out_special(int32_t code, int32_t variant) = 0;
    virtual void out_attr(int32_t code, int32_t state) = 0;
    virtual void out_align(int32_t align) = 0;
    virtual void out_indents(int32_t left, int32_t right, int32_t first) = 0;
    virtual void out_tabs_begin() = 0;
    virtual void out_tabs_end() = 0;
    virtual void out_tab_stop(const TabStopRec &stop) = 0;
    virtual void out_margins(int32_t left, int32_t right) = 0;
    virtual void out_break(int32_t kind, int32_t zero) = 0;
    virtual void out_section_start(int32_t zero) = 0;
    virtual void out_type_size(int32_t size) = 0;
    virtual void out_spacing(int32_t kind, int32_t spacing, int32_t zero1, int32_t zero2) = 0;
    virtual void read_done(int32_t result) = 0;
};

}  // namespace twdoc
