// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The layout position index: where each layout definition's ruler line
// starts. One scan of the layout area gives every window at once, since a
// layout number belongs to exactly one window and the scan stops at the same
// place whatever the window.
#include <cstring>

#include "tw/memo.h"
#include "tw/vs_tw.h"

namespace twf {

namespace {

using WindowTable = uint32_t[kWindows][kLayoutEntries];

// Follows every refill of a scan and notes the last ';' of each new buffer.
class ScanReader {
public:
    explicit ScanReader(const CharFile *cf) : seen_(refill_count(cf)) { note_buffer(cf); }

    int16_t read(CharFile *cf) {
        const int16_t b = read_byte(cf);
        if (refill_count(cf) != seen_) {
            seen_ = refill_count(cf);
            note_buffer(cf);
        }
        return b;
    }
    // Low 8 bits of `count` bytes, zero-terminated; the end of the data is 255.
    void field(CharFile *cf, char *out, int count) {
        for (int i = 0; i < count; ++i) out[i] = static_cast<char>(read(cf) & 0xFF);
        out[count] = '\0';
    }

    bool any_semicolon = false;
    uint32_t last_semicolon = 0;

private:
    // Later buffers lie further on, so the last one seen is the last so far.
    void note_buffer(const CharFile *cf) {
        const BufferView v = buffer_view(cf);
        const uint8_t *const end = v.bytes + v.size;
        for (const uint8_t *p = v.bytes;; ++p) {
            p = static_cast<const uint8_t *>(std::memchr(p, ';', static_cast<size_t>(end - p)));
            if (!p) return;
            any_semicolon = true;
            last_semicolon = v.start + static_cast<uint32_t>(p - v.bytes);
        }
    }
    uint32_t seen_;
};

// Passes over the buffered bytes before the next `c`: none of them is of
// interest to the search.
void skip_to(CharFile *cf, uint8_t c) {
    const uint8_t *const begin = buffered_begin(cf);
    const uint8_t *const end = buffered_end(cf);
    const auto *hit = static_cast<const uint8_t *>(std::memchr(begin, c, static_cast<size_t>(end - begin)));
    take_buffered(cf, hit ? hit : end);
}

// Indexes every window, scanning from the current position. True when the
// scan ended at the end of the data.
bool scan_windows(CharFile *cf, VwProc *proc, ScanReader &in, WindowTable &all) {
    std::memset(all, 0, sizeof all);
    const char *ruler_mark = proc->data.init_table[kw::kRulerMark];
    for (;;) {
        const int16_t b = in.read(cf);
        if (b == 'L') {
            if (in.read(cf) != 'Y' || in.read(cf) != 'T') continue;
            in.read(cf);
            char digits[4];
            char mark[4];
            in.field(cf, digits, 3);
            in.field(cf, mark, 3);
            const int32_t n = field_number(digits);
            if (n > 996) return false;
            if (n < 1) continue;
            // Numbers base + 1 .. base + 199 are recorded; base + 200 only
            // ever gets a copy of the window's first entry.
            const int32_t base = (n - 1) / kLayoutEntries * kLayoutEntries;
            uint32_t *const pos = all[(n - 1) / kLayoutEntries];
            if (n < base + kLayoutEntries && std::strcmp(mark, ruler_mark) == 0) {
                pos[n - base - 1] = VwCharTell(cf);
            } else if (pos[n - base - 1] == 0) {
                pos[n - base - 1] = pos[0];
            }
        } else if (b == 26 || b == -1) {
            return b == -1;
        }
    }
}

void use_window(TwData &d, const WindowTable &all) {
    std::memcpy(d.layout_pos, all[window_of(d.layout_base)], sizeof d.layout_pos);
}

void keep_windows(Memo *m, uint32_t from, const WindowTable &all) {
    m->windows_known = true;
    m->windows_from = from;
    std::memcpy(m->windows, all, sizeof all);
}

}  // namespace

void get_ruler_info(CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    const uint32_t from = VwCharTell(cf);
    if (const Memo *m = proc->memo;
        m && m->area_known && m->area_from == from && m->windows_known && m->windows_from == m->area) {
        for (uint32_t &w : d.window_pos) w = m->area;
        use_window(d, m->windows);
        d.index_built = 1;
        return;
    }

    const uint32_t faults = fault_count(cf);
    ScanReader in(cf);
    const char *marker = d.init_table[kw::kAreaStart];
    for (;;) {
        skip_to(cf, '+');
        int16_t b = in.read(cf);
        if (b == '+' && (b = in.read(cf)) == '+' && (b = in.read(cf)) == '+') {
            char word[9];
            for (int i = 0; i < 8; ++i) word[i] = static_cast<char>((b = in.read(cf)) & 0xFF);
            word[8] = '\0';
            if (std::strcmp(word, marker) == 0) break;
        }
        if (b == -1) break;
    }
    // Every window scans from the start of the layout area.
    const uint32_t area = VwCharTell(cf);
    for (uint32_t &w : d.window_pos) w = area;
    WindowTable all;
    const bool to_end = scan_windows(cf, proc, in, all);
    use_window(d, all);
    d.index_built = 1;

    if (fault_count(cf) != faults) return;  // not the file's content: read it again next time
    Memo *m = memo_for(proc);
    if (!m) return;
    m->area_known = true;
    m->area_from = from;
    m->area = area;
    keep_windows(m, area, all);
    if (from == 0 && to_end) {
        m->end_known = true;
        m->end = VwCharTell(cf);
        m->any_semicolon = in.any_semicolon;
        m->last_semicolon = in.last_semicolon;
    }
}

void store_ruler_seeks(CharFile *cf, VwProc *proc) {
    const uint32_t from = VwCharTell(cf);
    const uint32_t faults = fault_count(cf);
    ScanReader in(cf);
    WindowTable all;
    scan_windows(cf, proc, in, all);
    use_window(proc->data, all);
    if (fault_count(cf) != faults) return;
    if (Memo *m = memo_for(proc)) keep_windows(m, from, all);
}

void ensure_index(CharFile *cf, VwProc *proc) {
    if (proc->data.index_built) return;
    seek_to(cf, 0);
    get_ruler_info(cf, proc);
}

void window_check(CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    const int32_t n = d.save.layout_num;
    if (n > d.layout_base && n <= d.layout_base + kLayoutEntries) return;
    if (n < 1 || n > 999) return;
    const int k = (n - 1) / kLayoutEntries;
    d.layout_base = static_cast<int16_t>(k * kLayoutEntries);
    if (const Memo *m = proc->memo; m && m->windows_known && m->windows_from == d.window_pos[k]) {
        use_window(d, m->windows);
        return;
    }
    seek_to(cf, d.window_pos[k]);
    store_ruler_seeks(cf, proc);
    seek_to(cf, d.save.seek_pos);
}

}  // namespace twf
