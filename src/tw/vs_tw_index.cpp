// The layout position index: where each layout definition's ruler line starts.
#include <cstring>

#include "tw/vs_tw.h"

namespace twf {

namespace {

// Low 8 bits of `count` bytes, zero-terminated; the end of the data is 255.
void read_field(CharFile *cf, char *out, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<char>(read_byte(cf) & 0xFF);
    out[count] = '\0';
}

// Passes over the buffered bytes before the next `c`: none of them is of
// interest to the search.
void skip_to(CharFile *cf, uint8_t c) {
    const uint8_t *const end = buffered_end(cf);
    const auto *hit = static_cast<const uint8_t *>(std::memchr(cf->next, c, static_cast<size_t>(end - cf->next)));
    take_buffered(cf, hit ? hit : end);
}

}  // namespace

void get_ruler_info(CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    const char *marker = d.init_table[kw::kAreaStart];
    for (;;) {
        skip_to(cf, '+');
        int16_t b = read_byte(cf);
        if (b == '+' && (b = read_byte(cf)) == '+' && (b = read_byte(cf)) == '+') {
            char word[9];
            for (int i = 0; i < 8; ++i) word[i] = static_cast<char>((b = read_byte(cf)) & 0xFF);
            word[8] = '\0';
            if (std::strcmp(word, marker) == 0) break;
        }
        if (b == -1) break;
    }
    // Every window scans from the start of the layout area.
    const uint32_t area = VwCharTell(cf);
    for (uint32_t &w : d.window_pos) w = area;
    store_ruler_seeks(cf, proc);
    d.index_built = 1;
}

void store_ruler_seeks(CharFile *cf, VwProc *proc) {
    TwData &d = proc->data;
    std::memset(d.layout_pos, 0, sizeof d.layout_pos);
    const int32_t base = d.layout_base;
    const char *ruler_mark = d.init_table[kw::kRulerMark];
    for (;;) {
        const int16_t b = read_byte(cf);
        if (b == 'L') {
            if (read_byte(cf) != 'Y' || read_byte(cf) != 'T') continue;
            read_byte(cf);
            char digits[4];
            char mark[4];
            read_field(cf, digits, 3);
            read_field(cf, mark, 3);
            const int32_t n = field_number(digits);
            if (n > 996) return;
            if (n > base && n < base + kLayoutEntries && std::strcmp(mark, ruler_mark) == 0) {
                d.layout_pos[n - base - 1] = VwCharTell(cf);
            } else if (n > base && n <= base + kLayoutEntries && d.layout_pos[n - base - 1] == 0) {
                d.layout_pos[n - base - 1] = d.layout_pos[0];
            }
        } else if (b == 26 || b == -1) {
            return;
        }
    }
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
    seek_to(cf, d.window_pos[k]);
    store_ruler_seeks(cf, proc);
    seek_to(cf, d.save.seek_pos);
}

}  // namespace twf
