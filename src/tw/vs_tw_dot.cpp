// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Dot-command lines and the decimal numbers of layout items.
#include "tw/so_out.h"
#include "tw/vs_tw.h"

namespace twf {

namespace {

// Echoes a dot-command line as command characters while looking for the commands that cause output
// of their own. dot_command sends the two dots its caller has already read, branches on the next
// letter, and its result says who deals with the rest of the line. GetNum and field_number stand
// apart from that path and turn digits into numbers for the layout code.
constexpr int32_t kKind = SO_CHARKIND_COMMAND;

int16_t upper(int16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<int16_t>(c - 32) : c; }

// The end of the data is never echoed.
void echo(VwProc *proc, int16_t c) {
    if (c != -1) out::char_kind(proc, c, kKind);
}

// The command letter has been echoed; true when the rest of `word` follows.
bool match_word(CharFile *cf, VwProc *proc, const char *word) {
    for (const char *w = word; *w; ++w) {
        const int16_t c = read_byte(cf);
        // Case is ignored in the input, so `word` must be upper case. The byte that differs has
        // been consumed and is not echoed.
        if (upper(c) != *w) return false;
        echo(proc, c);
    }
    return true;
}

// Digits, a terminator, and after "O" or "E" an optional alignment letter.
void head_foot_tail(CharFile *cf, VwProc *proc) {
    int16_t c = read_byte(cf);
    while (c >= '0' && c <= '9') {
        echo(proc, c);
        c = read_byte(cf);
    }
    echo(proc, c);
    const int16_t t = upper(c);
    if (t == 'O' || t == 'E') {
        // Noted before the read, so that a byte which is no alignment letter can be given back.
        const uint32_t noted = VwCharTell(cf);
        const int16_t a = read_byte(cf);
        const int16_t ua = upper(a);
        if (ua == 'L' || ua == 'R' || ua == 'C' || ua == 'A' || ua == 'M') {
            echo(proc, a);
        } else {
            seek_to(cf, noted);
        }
        // A and M, like a missing letter, come out as left alignment.
        out::align(proc, ua == 'R' ? SO_ALIGN_RIGHT : ua == 'C' ? SO_ALIGN_CENTER : SO_ALIGN_LEFT);
    }
    proc->data.save.dot_seen = 1;
}

}  // namespace

int32_t dot_command(CharFile *cf, VwProc *proc) {
    out::char_kind(proc, '.', kKind);
    out::char_kind(proc, '.', kKind);
    const int16_t c = read_byte(cf);
    echo(proc, c);
    switch (upper(c)) {
        case '.':
            // Up to eight bytes are echoed whatever they are; the 0 returned keeps the caller from
            // sending the rest.
            for (int i = 0; i < 8; ++i) {
                const int16_t b = read_byte(cf);
                if (b == -1) break;
                echo(proc, b);
            }
            proc->data.save.dot_seen = 1;
            return 0;
        case 'P':
            if (match_word(cf, proc, "AGE")) out::special(proc, SO_SPECIAL_PAGE_BREAK, SO_SPECIAL_PAGE_BREAK_VARIANT);
            return 1;
        case 'H':
            if (!match_word(cf, proc, "EAD")) return 1;
            head_foot_tail(cf, proc);
            return 0;
        case 'F':
            if (!match_word(cf, proc, "OOT")) return 1;
            head_foot_tail(cf, proc);
            return 0;
        default: return 1;
    }
}

uint32_t GetNum(CharFile *cf, VwProc *) {
    uint32_t whole = 0;
    uint32_t decimals = 0;
    uint16_t places = 0;  // 0: no point yet; 3: point seen; 2, 1: places left
    for (;;) {
        const int16_t b = read_byte(cf);
        const uint16_t c = static_cast<uint16_t>(b);
        if (c >= '0' && c <= '9') {
            const uint32_t d = c - '0';
            if (places == 0) {
                whole = whole * 10u + d;
            } else if (places >= 2) {
                // Two digits count at most: 12.345 leaves decimals at 34 and places at 1, and the
                // 5 is dropped.
                --places;
                decimals = decimals * 10u + d;
            }
        } else if (c == '.') {
            places = 3;
        } else if (c != '+' && c != '-') {
            // skip_item looks for this ';' next; if it stayed consumed, the following item would
            // be skipped too.
            if (c == ';') unread_byte(cf);
            break;
        }
    }
    uint32_t result = whole * 100u;
    // A single decimal digit means tenths: 12.5 gives 1200 + 50 = 1250.
    if (places == 2) result += decimals * 10u;
    if (places == 1) result += decimals;
    return result;
}

int32_t field_number(const char *text) {
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int32_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
    return negative ? -n : n;
}

}  // namespace twf
