// Applying a layout: its ruler line (indents, tab stops) and item line
// (justification, line height, spacing, type size).
#include "filter/so_out.h"
#include "tw/vs_tw.h"

namespace twf {

namespace {

constexpr int16_t kCR = 13;
constexpr int kMaxStopValues = 60;  // 30 stops
constexpr int32_t kColumn = 144;    // twips per ruler column
constexpr uint32_t kPageWidth = 12240;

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
    return static_cast<int16_t>((16 * digit_value(digit[0]) + digit_value(digit[1])) * kColumn);
}

// Skips an item through its ';', starting with the last byte this reader took.
void skip_item(CharFile *cf, int16_t last) {
    while (last != ';' && last != -1) last = read_byte(cf);
}

struct TabKind {
    int16_t kind;
    int16_t align_char;
};

TabKind tab_kind(int16_t marker) {
    switch (marker) {
        case '<': return {2, 0};
        case '!': return {3, 0};
        case ',': return {4, 44};
        case '.': return {4, 46};
        default: return {1, 0};
    }
}

}  // namespace

void get_them_tabs(int32_t layout, CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    TwSave &s = d.save;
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

    d.first_indent = 0;
    seek_to(cf, d.layout_pos[entry]);

    // Ruler line.
    int stored = 0;
    bool indents = false;
    for (;;) {
        const int16_t b = read_byte(cf);
        if (b == kCR || b == -1) break;
        if (stored == kMaxStopValues) break;  // the byte just read is dropped
        switch (b) {
            case '+':
            case '<':
            case '!':
            case ',':
            case '.': {
                const int16_t v = marker_value(cf);
                d.tab_list[stored++] = v;
                d.tab_list[stored++] = b;
                break;
            }
            case '#':
                d.first_indent = marker_value(cf);
                indents = true;
                break;
            case '\\':
                s.left_indent = static_cast<uint32_t>(int32_t{marker_value(cf)} - kColumn);
                indents = true;
                break;
            case '/':
                s.right_edge = static_cast<uint32_t>(int32_t{marker_value(cf)});
                indents = true;
                break;
            case '@': marker_value(cf); break;
            default: break;
        }
    }
    if (indents) {
        out::indents(proc, static_cast<int32_t>(s.left_indent), static_cast<int32_t>(kPageWidth - s.right_edge),
                     static_cast<int32_t>(s.left_indent + static_cast<uint32_t>(int32_t{d.first_indent})));
    }

    // Item line.
    bool type_size_set = false;
    bool spacing_set = false;
    bool fj_seen = false;
    int line_height_mode = -1;  // set by "FD": 1 for "t", else 0
    for (;;) {
        const int16_t b = read_byte(cf);
        if (b == kCR || b == -1) break;
        int16_t last = b;
        switch (b) {
            case 'F': {
                const int16_t b2 = read_byte(cf);
                if (b2 == 'J') {
                    fj_seen = true;
                    last = read_byte(cf);
                    if (last == 't' && s.justify == 0) {
                        if (s.align != 4) out::align(proc, 4);
                        s.justify = 1;
                        s.align = 4;
                    } else if (last == 'f' && s.justify != 0) {
                        s.justify = 0;
                        if (s.align != 1) out::align(proc, 1);
                        s.align = 1;
                    }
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
                const bool ld = b == 'L' && last == 'D' && line_height_mode != 1;
                const bool bl = b == 'B' && last == 'L' && line_height_mode != 0;
                if (ld || bl) {
                    const int32_t number = static_cast<int32_t>(GetNum(cf, proc));
                    if (number != 0) {  // nothing to divide by: the item is ignored
                        s.line_height = static_cast<uint32_t>((ld ? 144000 : 288000) / number);
                        spacing_set = true;
                    }
                }
                break;
            }
            case 'T':
                last = read_byte(cf);
                if (last == 'S') {
                    const int32_t number = static_cast<int32_t>(GetNum(cf, proc));
                    s.type_size = static_cast<uint16_t>(number / 100);
                    type_size_set = true;
                }
                break;
            case 'R':
                last = read_byte(cf);
                if (last == 'P') {
                    const uint32_t number = GetNum(cf, proc);
                    if (number < 2000) {
                        s.spacing = (number + 100u) * 12u / 10u;
                        spacing_set = true;
                    }
                }
                break;
            default: break;
        }
        skip_item(cf, last);
    }

    if (type_size_set) out::type_size(proc, s.type_size);
    if (spacing_set) out::spacing(proc, static_cast<int32_t>(s.line_height * s.spacing / 120u));
    if (!fj_seen && s.justify != 0) {
        s.justify = 0;
        out::align(proc, 1);
        s.align = 1;
    }
    d.tab_list[stored] = -1;
    d.tab_list[stored + 1] = -1;

    out::tabs_begin(proc);
    for (int i = 0; i < kTabValues && d.tab_list[i] != -1; i += 2) {
        const TabKind k = tab_kind(d.tab_list[i + 1]);
        const TabStopRec stop{k.kind, k.align_char, 0, d.tab_list[i]};
        out::tab_stop(proc, &stop);
    }
    out::tabs_end(proc);
    seek_to(cf, s.seek_pos);
}

}  // namespace twf
