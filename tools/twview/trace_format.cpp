/*
 * Turns each callback into a single call of line(), passing a fixed label and then the values
 * received, so calls reach line() in the order the callbacks arrive. No method here checks or
 * drops a value: even arguments named zero or reserved are passed on as they came.
 */
#include "trace_format.h"

namespace twview {

void TraceFormat::out_char(int32_t ch) { line("SOOutChar", ch); }
void TraceFormat::out_char_kind(int32_t ch, int32_t kind) { line("SOOutCharKind", ch, kind); }
void TraceFormat::out_special(int32_t code, int32_t variant) { line("SOOutSpecial", code, variant); }
void TraceFormat::out_attr(int32_t code, int32_t state) { line("SOOutAttr", code, state); }
void TraceFormat::out_align(int32_t align) { line("SOOutAlign", align); }
void TraceFormat::out_indents(int32_t left, int32_t right, int32_t first) { line("SOOutIndents", left, right, first); }
void TraceFormat::out_tabs_begin() { line("SOOutTabsBegin"); }
void TraceFormat::out_tabs_end() { line("SOOutTabsEnd"); }
// The record is flattened into four values; their order here sets the order in which line() gets
// them.
void TraceFormat::out_tab_stop(const TabStopRec &s) {
    line("SOOutTabStop", s.kind, s.align_char, s.reserved, s.position);
}
void TraceFormat::out_margins(int32_t left, int32_t right) { line("SOOutMargins", left, right); }
void TraceFormat::out_break(int32_t kind, int32_t zero) { line("SOOutBreak", kind, zero); }
void TraceFormat::out_section_start(int32_t zero) { line("SOOutSectionStart", zero); }
// The cast hands the size over as unsigned, so -1 is passed as 4294967295.
void TraceFormat::out_type_size(int32_t size) { line("SOOutTypeSize", static_cast<uint32_t>(size)); }
void TraceFormat::out_spacing(int32_t three, int32_t spacing, int32_t zero1, int32_t zero2) {
    line("SOOutSpacing", three, spacing, zero1, zero2);
}
void TraceFormat::read_done(int32_t result) { line("VwStreamRead ->", result); }

}  // namespace twview
