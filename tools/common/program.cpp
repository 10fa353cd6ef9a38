// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "program.h"

#include <cstdint>
#include <cstdio>

namespace twtools {

// Loads the filter library, makes file names fit for a terminal and reports usage errors. A name
// is judged from left to right: one helper decodes a UTF-8 character, another adds the ASCII
// cases, and the quoting copies the bytes they accept or escapes a single one. An error's file
// name goes through the same quoting. No state is kept between calls.
std::shared_ptr<const twdoc::Filter> load_filter(const std::optional<std::string> &path) {
    return path ? twdoc::Filter::load(*path) : twdoc::Filter::find();
}

namespace {

// The length of the UTF-8 character of a printable code point (U+00A0 on)
// at `s`, or 0 for a byte that begins none.
size_t printable_utf8(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    // Bytes from 0xF5 up come out as length 3 here, so the next line must turn them away by value;
    // 0x80 to 0xC1 get 0.
    const size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (b >= 0xF5 || n == 0 || s.size() < n) return 0;
    uint32_t cp = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};  // C1 controls and overlong forms are not
    // C2 9B decodes to U+009B, below the 0xA0 asked of two bytes, and gives 0; so does the
    // surrogate ED A0 80 (U+D800).
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    return n;
}

// How many bytes at the start of `s` show as they are (0: the first byte
// must be escaped).
size_t shows(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return b >= 0x20 && b != 0x7F ? 1 : 0;
    return printable_utf8(s);
}

}  // namespace

std::string quote_name(std::string_view name) {
    bool plain = true;
    for (size_t i = 0; i < name.size() && plain;) {
        const size_t n = shows(name.substr(i));
        plain = n > 0;
        i += n;
    }
    if (plain) return std::string(name);
    std::string out;
    bool in_quotes = false, in_escapes = false;
    for (size_t i = 0; i < name.size();) {
        const size_t n = shows(name.substr(i));
        if (n > 0) {
            if (in_escapes) out += '\'';
            in_escapes = false;
            if (!in_quotes) out += '\'';
            in_quotes = true;
            // Nothing can be escaped inside single quotes, so the quote closes, \' stands by
            // itself and a new quote opens.
            if (name[i] == '\'')
                out += "'\\''";
            else
                out.append(name.substr(i, n));
            i += n;
            continue;
        }
        if (in_quotes) out += '\'';
        in_quotes = false;
        if (!in_escapes) out += "$'";
        in_escapes = true;
        static constexpr struct {
            char byte, letter;
        } kNamed[] = {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\v', 'v'}, {'\f', 'f'}, {'\r', 'r'}};
        // One byte is taken and the next judged afresh, so C2 9B comes out as \302\233.
        const char c = name[i++];
        bool named = false;
        for (const auto &e : kNamed)
            if (c == e.byte) {
                out += '\\';
                out += e.letter;
                named = true;
            }
        if (!named) {
            const auto b = static_cast<unsigned char>(c);
            out += '\\';
            out += static_cast<char>('0' + (b >> 6));
            out += static_cast<char>('0' + ((b >> 3) & 7));
            out += static_cast<char>('0' + (b & 7));
        }
    }
    // The name is not empty here, so one quote of either form is still open, and both close alike.
    out += '\'';
    return out;
}

std::string shown(const twdoc::Error &e) {
    return e.file().empty() ? e.reason() : quote_name(e.file()) + ": " + e.reason();
}

int usage_error(const char *program, const std::string &why) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, why.c_str(), program);
    return 2;
}

}  // namespace twtools
