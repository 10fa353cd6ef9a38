// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Applying a layout: its ruler line (indents, tab stops) and item line
// (justification, line height, spacing, type size). A definition is parsed
// into its effect once; applying the effect is all that depends on the state.
#include <cstring>

#include "tw/so_out.h"
#include "tw/memo.h"
#include "tw/vs_tw.h"

namespace twf {

namespace {

// Turns a layout number into indents, tab stops, alignment, spacing and type size for the host.
// get_them_tabs looks the number up in the current index window, so that window has to be the
// right one before the call. parse_definition then reads the ruler line and the item line in file
// order into a LayoutEffect, which records only what the definition says. apply merges that into
// the saved state, where most values carry over from earlier layouts when the new one leaves them
// out, and sends the result. The reader ends at seek_pos on both ways out.
constexpr int16_t kCR = 13;
constexpr int32_t kColumn = TWFILTER_COLUMN_TWIPS;
constexpr uint32_t kPageWidth = SO_MARGIN_RIGHT;

// One upper-case hexadecimal digit: '7' gives 7 and 'A' (65) gives 10. The range is not checked,
// so code 0 gives -48.
int32_t digit_value(int16_t d) { return d >= 58 ? d - 55 : d - 48; }

// Column digits after a marker: up to three bytes, ending early at ';'; the
// third is consumed whatever it is. A missing digit counts as code 0.
int16_t marker_value(CharFile *cf) {
    int16_t digit[2] = {0, 0};
    int got = 0;
    for (int i = 0; i < 3; ++i) {
        const int16_t b = read_byte(cf);
        if (b == ';') break;
        if (got < 2) digit[got++] = b;
    }
    // "1A" is column 16 * 1 + 10 = 26. With one digit, "5;" gives 16 * 5 + (0 - 48) = 32.
    return static_cast<int16_t>((16 * digit_value(digit[0]) + digit_value(digit[1])) * kColumn);
}

// Skips an item through its ';', starting with the last byte this reader
// took. True when the data ends first. Once the first scan has shown that
// no ';' follows, the end is known without reading there again.
bool skip_item(CharFile *cf, int16_t last, const Memo *m) {
    while (last != ';') {
        if (last == -1) return true;
        // The position is that of the next unread byte, so a last ';' below it has already been
        // passed.
        if (m && m->end_known && (!m->any_semicolon || m->last_semicolon < VwCharTell(cf))) return true;
        const uint8_t *const begin = buffered_begin(cf);
        const uint8_t *const end = buffered_end(cf);
        const auto *hit = static_cast<const uint8_t *>(std::memchr(begin, ';', static_cast<size_t>(end - begin)));
        if (hit) {
            take_buffered(cf, hit + 1);
            return false;
        }
        take_buffered(cf, end);
        // This read refills the buffer. Its byte may itself be ';' or the end of the data, so it
        // goes back through the loop's tests.
        last = read_byte(cf);
    }
    return false;
}

struct TabKind {
    int16_t kind;
    int16_t align_char;
};

TabKind tab_kind(int16_t marker) {
    switch (marker) {
        case '<': return {SO_TAB_RIGHT, SO_TAB_ALIGN_NONE};
        case '!': return {SO_TAB_CENTER, SO_TAB_ALIGN_NONE};
        case ',': return {SO_TAB_CHAR, SO_TAB_ALIGN_COMMA};
        case '.': return {SO_TAB_CHAR, SO_TAB_ALIGN_POINT};
        // '+' lands here as well: a plain left tab.
        default: return {SO_TAB_LEFT, SO_TAB_ALIGN_NONE};
    }
}

void parse_ruler(CharFile *cf, LayoutEffect &e) {
    int stored = 0;
    for (;;) {
        const int16_t b = read_byte(cf);
        if (b == kCR || b == -1) break;
        // Tested after the line end, so a ruler with exactly this many values still ends normally;
        // what remains of a longer one is read by parse_items. The count grows in twos, so the
        // equality needs an even limit.
        if (stored == kMaxStopValues) break;  // the byte just read is dropped
        switch (b) {
            case '+':
            case '<':
            case '!':
            case ',':
            case '.': {
                const int16_t v = marker_value(cf);
                e.tabs[stored++] = v;
                e.tabs[stored++] = b;
                break;
            }
            case '#':
                e.first_indent = marker_value(cf);
                e.indents = true;
                break;
            case '\\':
                // One column is taken off, so a marker value of column 01 gives an indent of 0.
                e.left_indent = static_cast<uint32_t>(int32_t{marker_value(cf)} - kColumn);
                e.has_left = true;
                e.indents = true;
                break;
            case '/':
                e.right_edge = static_cast<uint32_t>(int32_t{marker_value(cf)});
                e.has_right = true;
                e.indents = true;
                break;
            // Read only to pass over its digits; the value is not used.
            case '@': marker_value(cf); break;
            default: break;
        }
    }
    e.stop_values = static_cast<uint8_t>(stored);
}

void note_justification(LayoutEffect &e, uint8_t letter, uint8_t &last_letter) {
    // Repeats are dropped, so the recorded letters strictly alternate and the first one plus the
    // count describe them all: t, t, f, t is kept as 't' and 3.
    if (letter == last_letter) return;
    if (e.fj_count == 0) e.fj_first = letter;
    ++e.fj_count;
    last_letter = letter;
}

void parse_items(CharFile *cf, VwProc *proc, LayoutEffect &e, const Memo *m) {
    int line_height_mode = -1;  // set by "FD": 1 for "t", else 0
    uint8_t last_letter = 0;
    for (;;) {
        const int16_t b = read_byte(cf);
        if (b == kCR || b == -1) break;
        // Has to follow each byte read below: skip_item must see a ';' that was already taken, or
        // it would run on through the next item.
        int16_t last = b;
        switch (b) {
            case 'F': {
                const int16_t b2 = read_byte(cf);
                if (b2 == 'J') {
                    e.fj_seen = true;
                    last = read_byte(cf);
                    if (last == 't' || last == 'f') note_justification(e, static_cast<uint8_t>(last), last_letter);
                } else if (b2 == 'D') {
                    last = read_byte(cf);
                    line_height_mode = last == 't' ? 1 : 0;
                } else {
                    continue;  // second byte dropped; no skip
                }
                break;
            }
            case 'L':
            case 'B': {
                last = read_byte(cf);
                // Without an "FD" item the mode is -1 and both forms count; after one, only the
                // matching form does.
                const bool ld = b == 'L' && last == 'D' && line_height_mode != 1;
                const bool bl = b == 'B' && last == 'L' && line_height_mode != 0;
                if (ld || bl) {
                    const int32_t number = static_cast<int32_t>(GetNum(cf, proc));
                    if (number != 0) {  // nothing to divide by: the item is ignored
                        // The number is in hundredths: LD6 gives 144000 / 600 = 240, and BL12
                        // gives 288000 / 1200 = 240.
                        e.line_height = static_cast<uint32_t>((ld ? 144000 : 288000) / number);
                        e.has_line_height = true;
                    }
                }
                break;
            }
            case 'T':
                last = read_byte(cf);
                if (last == 'S') {
                    const int32_t number = static_cast<int32_t>(GetNum(cf, proc));
                    // Hundredths are cut off, not rounded: 12.5 arrives as 1250 and gives 12.
                    e.type_size = static_cast<uint16_t>(number / 100);
                    e.has_type_size = true;
                }
                break;
            case 'R':
                last = read_byte(cf);
                if (last == 'P') {
                    const uint32_t number = GetNum(cf, proc);
                    if (number < 2000) {
                        // 120 stands for single height: RP0 gives 120, and RP0.5 gives 150 * 12 /
                        // 10 = 180. Values from 20.00 up are ignored.
                        e.spacing = (number + 100u) * 12u / 10u;
                        e.has_spacing = true;
                    }
                }
                break;
            default: break;
        }
        if (skip_item(cf, last, m)) break;
    }
}

// The definition at `pos`, read from the file.
void parse_definition(CharFile *cf, VwProc *proc, uint32_t pos, LayoutEffect &e) {
    std::memset(&e, 0, sizeof e);
    e.pos = pos;
    seek_to(cf, pos);
    parse_ruler(cf, e);
    parse_items(cf, proc, e, proc->memo);
}

void apply(const LayoutEffect &e, VwProc *proc) {
    TwData &d = proc->data;
    TwSave &s = d.save;
    d.first_indent = e.first_indent;
    if (e.has_left) s.left_indent = e.left_indent;
    if (e.has_right) s.right_edge = e.right_edge;
    if (e.indents) {
        // All three are sent even if the ruler set just one. The right indent is measured back
        // from the page width, and the first line is the left indent plus its own offset.
        out::indents(proc, static_cast<int32_t>(s.left_indent), static_cast<int32_t>(kPageWidth - s.right_edge),
                     static_cast<int32_t>(s.left_indent + static_cast<uint32_t>(int32_t{d.first_indent})));
    }

    uint8_t letter = e.fj_first;
    // Replays the alternating letters, since each change may send an alignment depending on the
    // state it meets.
    for (uint32_t i = 0; i < e.fj_count; ++i) {
        if (letter == 't' && s.justify == 0) {
            if (s.align != SO_ALIGN_JUSTIFY) out::align(proc, SO_ALIGN_JUSTIFY);
            s.justify = 1;
            s.align = SO_ALIGN_JUSTIFY;
        } else if (letter == 'f' && s.justify != 0) {
            s.justify = 0;
            if (s.align != SO_ALIGN_LEFT) out::align(proc, SO_ALIGN_LEFT);
            s.align = SO_ALIGN_LEFT;
        }
        letter = letter == 't' ? 'f' : 't';
    }
    if (e.has_line_height) s.line_height = e.line_height;
    if (e.has_type_size) s.type_size = e.type_size;
    if (e.has_spacing) s.spacing = e.spacing;

    if (e.has_type_size) out::type_size(proc, s.type_size);
    // Needs the state updated above, because a layout may give only one of the two factors: height
    // 240 with spacing 180 gives 360.
    if (e.has_line_height || e.has_spacing) out::spacing(proc, static_cast<int32_t>(s.line_height * s.spacing / 120u));
    // A layout without any "FJ" item ends justification; one whose letter is neither 't' nor 'f'
    // leaves it alone.
    if (!e.fj_seen && s.justify != 0) {
        s.justify = 0;
        out::align(proc, SO_ALIGN_LEFT);
        s.align = SO_ALIGN_LEFT;
    }
    std::memcpy(d.tab_list, e.tabs, e.stop_values * sizeof e.tabs[0]);
    // The loop below stops at this pair, so tab_list needs room for two values beyond the stops.
    d.tab_list[e.stop_values] = -1;
    d.tab_list[e.stop_values + 1] = -1;

    out::tabs_begin(proc);
    for (int i = 0; i < kTabValues && d.tab_list[i] != -1; i += 2) {
        const TabKind k = tab_kind(d.tab_list[i + 1]);
        const TabStopRec stop{k.kind, k.align_char, 0, d.tab_list[i]};
        out::tab_stop(proc, &stop);
    }
    out::tabs_end(proc);
}

}  // namespace

void get_them_tabs(int32_t layout, CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    TwSave &s = d.save;
    // Layout 1 with base 0 is entry 0.
    const int32_t entry = static_cast<int16_t>(layout) - d.layout_base - 1;
    if (entry < 0 || entry >= kLayoutEntries) {
        // No such layout: nothing is announced, and nothing of an earlier
        // layout stays in force that a save block could not bring back.
        d.first_indent = 0;
        d.tab_list[0] = -1;
        d.tab_list[1] = -1;
        seek_to(cf, s.seek_pos);
        return;
    }

    const int k = window_of(d.layout_base);
    const uint32_t pos = d.layout_pos[entry];
    const LayoutEffect *effect = find_effect(proc, k, entry, pos);
    // Declared out here because `effect` may point to it until apply has run.
    LayoutEffect parsed;
    if (!effect) {
        const uint32_t faults = fault_count(cf);
        parse_definition(cf, proc, pos, parsed);
        // A definition read while a fault occurred is applied once but not kept, so the next use
        // parses it again.
        effect = fault_count(cf) == faults ? keep_effect(proc, k, entry, parsed) : nullptr;
        if (!effect) effect = &parsed;
    }
    apply(*effect, proc);
    seek_to(cf, s.seek_pos);
}

}  // namespace twf
