// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// VwStreamRead: the call start, the read loop with its line starts, and the
// in-line control codes.
#include <cstring>

#include "tw/so_out.h"
#include "tw/text_run.h"
#include "tw/vs_tw.h"

namespace twf {

namespace {

constexpr int16_t kEnd = -1;
constexpr int16_t kLF = 10;
constexpr int16_t kBlank = 32;
constexpr int16_t kTextMode = 16;                   // ordinary bytes go out through SOOutChar
constexpr int16_t kKindMode = SO_CHARKIND_COMMAND;  // ... through SOOutCharKind
constexpr int16_t kBlankWidth = TWFILTER_COLUMN_TWIPS;
constexpr uint32_t kPageWidth = SO_MARGIN_RIGHT;

// attr_on flags in record order, and the order byte 20 switches them off in.
constexpr int32_t kAttrCode[6] = {SO_ATTR_BOLD,        SO_ATTR_UNDERLINE, SO_ATTR_ITALIC,
                                  SO_ATTR_SUPERSCRIPT, SO_ATTR_SUBSCRIPT, SO_ATTR_DOUBLE_UNDERLINE};
constexpr int kOffOrder[6] = {3, 4, 2, 5, 0, 1};

// Every read re-announces the layout in force; the first one after open also
// builds the layout index and announces the margins.
void call_start(CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    TwSave &s = d.save;
    if (s.first_read) {
        // The index is the document's: its layout area is looked for from
        // the start of the file, as the text is read from there, wherever
        // the file stands (moved by the host, read to its end before an
        // open, or sent by a restored block to a position of its own),
        // since the index outlasts this read and serves every later block.
        seek_to(cf, 0);
        get_ruler_info(cf, proc);
        out::margins(proc, SO_MARGIN_LEFT, SO_MARGIN_RIGHT);
        s.first_read = 0;
        s.seek_pos = 0;
        seek_to(cf, 0);
        get_them_tabs(s.layout_num, cf, proc);
        out::align(proc, SO_ALIGN_LEFT);
        s.align = SO_ALIGN_LEFT;
        out::type_size(proc, s.type_size);
        out::spacing(proc, static_cast<int32_t>(s.line_height * s.spacing / 120u));
    } else {
        s.seek_pos = VwCharTell(cf);
        out::type_size(proc, s.type_size);
        ensure_index(cf, proc);
        window_check(cf, proc);  // a restored block may name another window
        get_them_tabs(s.layout_num, cf, proc);
    }
}

enum class LineKind { kOther, kSelection, kTextEnd };

// Looks for a layout keyword at the line start in `cur`; on no match the
// position returns to just after `cur`.
LineKind keyword_test(CharFile *cf, VwProc *proc, int16_t cur, char (&cand)[9]) {
    const TwKeyword *kw = proc->data.init_table;
    const uint32_t noted = VwCharTell(cf);
    cand[0] = static_cast<char>(cur & 0xFF);
    for (int i = 1; i < 8; ++i) cand[i] = static_cast<char>(read_byte(cf) & 0xFF);
    cand[8] = '\0';
    if (std::strcmp(cand, kw[kw::kLayout]) == 0 || std::strcmp(cand, kw[kw::kTwFmt]) == 0) {
        return LineKind::kSelection;
    }
    char prefix[7];
    std::memcpy(prefix, cand, 6);
    prefix[6] = '\0';
    if (std::strcmp(cand, kw[kw::kLytPlus]) == 0 || std::strcmp(prefix, kw[kw::kLyt]) == 0) {
        out::brk(proc, SO_BREAK_END_OF_TEXT);
        return LineKind::kTextEnd;
    }
    seek_to(cf, noted);
    return LineKind::kOther;
}

// "..LAYOUTnnn" or "..TWFMT nnn": selects layout nnn and breaks the
// paragraph. Returns true when the host ends the call at that break; else
// `cur` holds the first byte of the next line.
bool selection_line(CharFile *cf, VwProc *proc, const char (&cand)[9], int16_t &cur) {
    TwSave &s = proc->data.save;
    for (int i = 0; i < 8; ++i) out::char_kind(proc, static_cast<uint8_t>(cand[i]), kKindMode);
    char digits[4];
    for (int i = 0; i < 3; ++i) digits[i] = static_cast<char>(read_byte(cf) & 0xFF);
    digits[3] = '\0';
    for (int i = 0; i < 3 && digits[i] != '\0'; ++i) {
        out::char_kind(proc, static_cast<uint16_t>(static_cast<int8_t>(digits[i])), kKindMode);
    }
    s.layout_num = static_cast<int16_t>(field_number(digits));
    int16_t b;
    do {
        b = read_byte(cf);
    } while (b != kLF && b != kEnd);
    s.seek_pos = VwCharTell(cf);
    window_check(cf, proc);
    if (out::brk(proc, SO_BREAK_PARAGRAPH) == SO_BREAK_STOP) return true;
    get_them_tabs(s.layout_num, cf, proc);
    cur = read_byte(cf);
    return false;
}

// A line starting with ".." is a dot command; its answer 1 sends the rest of
// the line as kind-6 characters.
void dot_test(CharFile *cf, VwProc *proc, int16_t &cur, int16_t &char_mode) {
    const uint32_t noted = VwCharTell(cf);
    const char pair[3] = {static_cast<char>(cur & 0xFF), static_cast<char>(read_byte(cf) & 0xFF), '\0'};
    if (std::strcmp(pair, proc->data.init_table[kw::kDots]) == 0) {
        if (dot_command(cf, proc) != 0) char_mode = kKindMode;
        cur = read_byte(cf);
    } else {
        seek_to(cf, noted);
    }
}

// Keyword and dot tests of a line start. Returns true when the call ends.
// Only a dot can begin either, so other lines cost no look-ahead.
bool line_tests(CharFile *cf, VwProc *proc, int16_t &cur, int16_t &char_mode) {
    if (cur != '.') return false;
    char cand[9];
    switch (keyword_test(cf, proc, cur, cand)) {
        case LineKind::kTextEnd: return true;
        case LineKind::kSelection:
            if (selection_line(cf, proc, cand, cur)) return true;
            break;
        case LineKind::kOther: break;
    }
    if (cur == '.') dot_test(cf, proc, cur, char_mode);
    return false;
}

// Position of stop number `n` (the first is 1), or 0 when there is no such stop.
int32_t stop_position(const TwData &d, int16_t n) {
    if (n < 1) return 0;
    for (int i = 0, k = 1; i < kTabValues && d.tab_list[i] != -1; i += 2, ++k) {
        if (k == n) return d.tab_list[i];
    }
    return 0;
}

void toggle(VwProc *proc, int flag) {
    uint8_t &on = proc->data.save.attr_on[flag];
    on = on == SO_ATTR_OFF ? SO_ATTR_ON : SO_ATTR_OFF;
    out::attr(proc, kAttrCode[flag], on);
}

// Bytes 24 and 25 share codes 11 and 10: each first ends the other's code.
void exclusive_toggle(VwProc *proc, int own, int other) {
    uint8_t &o = proc->data.save.attr_on[other];
    if (o == SO_ATTR_ON) {
        o = SO_ATTR_OFF;
        out::attr(proc, kAttrCode[other], SO_ATTR_OFF);
    } else {
        toggle(proc, own);
    }
}

}  // namespace

}  // namespace twf

extern "C" int32_t VwStreamRead(CharFile *charFile, VwProc *proc) {
    using namespace twf;
    CharFile *const cf = charFile;
    TwData &d = proc->data;
    TwSave &s = d.save;

    int16_t char_mode = kTextMode;
    bool line_start = true;
    int16_t tab_count = 0;
    int16_t line_chars = 0;
    bool reuse_byte = false;

    // An instance that was never opened has no document to read.
    if (!d.init_table) {
        out::brk(proc, SO_BREAK_END_OF_TEXT);
        return VWREAD_END_OF_DATA;
    }
    call_start(cf, proc);
    for (int i = 0; i < 6; ++i) {
        if (s.attr_on[i] == SO_ATTR_ON) out::attr(proc, kAttrCode[i], SO_ATTR_ON);
    }
    out::align(proc, s.align);
    int16_t cur_byte = read_byte(cf);

    for (;;) {
        if (line_start) {
            line_start = false;
            if (cur_byte == kBlank) {
                // The first blank never counts; later ones stand 144 twips
                // apart and are sent only beyond both indents.
                int16_t at = 0;
                for (;;) {
                    cur_byte = read_byte(cf);
                    if (cur_byte != kBlank) break;
                    at = static_cast<int16_t>(at + kBlankWidth);
                    if (static_cast<uint32_t>(int32_t{at}) > s.left_indent && at > d.first_indent) {
                        out::ch(proc, kBlank);
                    }
                }
            }
            if (line_tests(cf, proc, cur_byte, char_mode)) return VWREAD_STOPPED;
        }

        switch (cur_byte) {
            case kEnd: out::brk(proc, SO_BREAK_END_OF_TEXT); return VWREAD_END_OF_DATA;

            case kLF:
                tab_count = 0;
                if (line_chars > 0) {
                    out::ch(proc, kBlank);
                } else {
                    if (out::brk(proc, SO_BREAK_PARAGRAPH) == SO_BREAK_STOP) return VWREAD_STOPPED;
                    line_start = true;
                    line_chars = 0;
                }
                do {
                    cur_byte = read_byte(cf);
                } while (cur_byte == kBlank);
                reuse_byte = true;
                if (line_tests(cf, proc, cur_byte, char_mode)) return VWREAD_STOPPED;
                break;

            case 0: out::special(proc, SO_SPECIAL_HARD_SPACE, SO_SPECIAL_HARD_SPACE_VARIANT); break;
            case 7: break;

            case 8: {  // format sequence, closed by the next 8
                const int16_t code = read_byte(cf);
                if (code == 4) {
                    if (read_byte(cf) == 3) {
                        const uint32_t p = static_cast<uint32_t>(stop_position(d, tab_count));
                        out::indents(
                            proc, static_cast<int32_t>(s.left_indent + p),
                            static_cast<int32_t>(kPageWidth - s.right_edge),
                            static_cast<int32_t>(s.left_indent + static_cast<uint32_t>(int32_t{d.first_indent})));
                    }
                } else if (code == 5) {
                    if (read_byte(cf) == 2) {
                        const int16_t size = read_byte(cf);
                        if (read_byte(cf) == 5) {
                            s.type_size = static_cast<uint16_t>(size);
                            out::type_size(proc, s.type_size);
                        }
                    }
                }
                int16_t b;
                do {
                    b = read_byte(cf);
                } while (b != 8 && b != kEnd);
                break;
            }

            case 9:
                tab_count = static_cast<int16_t>(tab_count + 1);
                out::special(proc, SO_SPECIAL_TAB, SO_SPECIAL_TAB_VARIANT);
                break;

            case 13: char_mode = kTextMode; break;
            case 18: toggle(proc, 0); break;

            case 20:
                tab_count = 0;
                line_start = true;
                line_chars = 0;
                char_mode = kTextMode;
                read_byte(cf);
                read_byte(cf);
                for (const int flag : kOffOrder) {
                    if (s.attr_on[flag] == SO_ATTR_ON) {
                        s.attr_on[flag] = SO_ATTR_OFF;
                        out::attr(proc, kAttrCode[flag], SO_ATTR_OFF);
                    }
                }
                s.dot_seen = 0;
                if (out::brk(proc, SO_BREAK_PARAGRAPH) == SO_BREAK_STOP) return VWREAD_STOPPED;
                break;

            case 22: out::special(proc, SO_SPECIAL_HYPHEN, SO_SPECIAL_HYPHEN_VARIANT); break;
            case 24: exclusive_toggle(proc, 3, 4); break;
            case 25: exclusive_toggle(proc, 4, 3); break;
            case 28: toggle(proc, 1); break;
            case 29: toggle(proc, 5); break;
            case 31: toggle(proc, 2); break;

            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 11:
            case 12:
            case 14:
            case 15:
            case 16:
            case 17:
            case 19:
            case 21:
            case 23:
            case 26:
            case 27:
            case 30: break;  // dropped

            default:  // 32 to 255
                if (char_mode != kTextMode) {
                    out::char_kind(proc, cur_byte, kKindMode);
                    line_chars = static_cast<int16_t>(line_chars + 1);
                    break;
                }
                // Ordinary text goes out in runs, the read rule applied to a
                // whole run of buffered bytes at once.
                out::ch(proc, cur_byte);
                {
                    const TextRun run = send_text(proc, cf, line_chars + 1);
                    line_chars = static_cast<int16_t>(run.sent);
                    if (run.joined) tab_count = 0;
                }
                break;
        }

        if (!reuse_byte) cur_byte = read_byte(cf);
        reuse_byte = false;
    }
}
