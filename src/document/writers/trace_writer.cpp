// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/trace_writer.h"

namespace twdoc {

void TraceWriter::out_char(int32_t ch) { line("SOOutChar", ch); }
void TraceWriter::out_char_kind(int32_t ch, int32_t kind) { line("SOOutCharKind", ch, kind); }
void TraceWriter::out_special(int32_t code, int32_t variant) { line("SOOutSpecial", code, variant); }
void TraceWriter::out_attr(int32_t code, int32_t state) { line("SOOutAttr", code, state); }
void TraceWriter::out_align(int32_t align) { line("SOOutAlign", align); }
void TraceWriter::out_indents(int32_t left, int32_t right, int32_t first) { line("SOOutIndents", left, right, first); }
void TraceWriter::out_tabs_begin() { line("SOOutTabsBegin"); }
void TraceWriter::out_tabs_end() { line("SOOutTabsEnd"); }
void TraceWriter::out_tab_stop(const TabStopRec &s) {
    line("SOOutTabStop", s.kind, s.align_char, s.reserved, s.position);
}
void TraceWriter::out_margins(int32_t left, int32_t right) { line("SOOutMargins", left, right); }
void TraceWriter::out_break(int32_t kind, int32_t zero) { line("SOOutBreak", kind, zero); }
void TraceWriter::out_section_start(int32_t zero) { line("SOOutSectionStart", zero); }
void TraceWriter::out_type_size(int32_t size) { line("SOOutTypeSize", static_cast<uint32_t>(size)); }
void TraceWriter::out_spacing(int32_t kind, int32_t spacing, int32_t zero1, int32_t zero2) {
    line("SOOutSpacing", kind, spacing, zero1, zero2);
}
void TraceWriter::read_done(int32_t result) { line("VwStreamRead ->", result); }

}  // namespace twdoc
