// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <twfilter/document.hpp>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace twdoc {

// Puts each of the 256 byte values through iconv alone and keeps its UTF-8 in a table, shared as
// const once complete. A byte that starts a longer sequence or yields no output rules the whole
// encoding out, so every entry of a returned page holds at least one byte.
std::shared_ptr<const CodePage> CodePage::open(const std::string &name) {
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw Error(ErrorKind::unknown_encoding, "", "unknown encoding " + name + " (see iconv -l)");
    }
    auto made = std::make_shared<CodePage>();
    CodePage &page = *made;
    bool single_byte = true;
    for (int b = 0; b < 256 && single_byte; ++b) {
        char in = static_cast<char>(b);
        char out[sizeof(Utf8::bytes)];
        char *inp = &in, *outp = out;
        size_t inleft = 1, outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // fresh shift state for every byte
        Utf8 &u = page.table_[b];
        // Only -1 is failure; a positive result counts inexact conversions, which are kept.
        const bool failed = iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1);
        if (failed && errno == EINVAL) {
            single_byte = false;  // the byte begins a sequence of several
        } else if (failed || inleft != 0) {
            // A byte that cannot be converted becomes U+FFFD and does not refuse the page.
            std::memcpy(u.bytes, "\xEF\xBF\xBD", 3);
            u.size = 3;
        } else if (outp == out) {
            single_byte = false;  // consumed without a character: a shift or escape byte
        } else {
            // iconv has moved outp past what it wrote: 0xE9 in ISO-8859-1 gives C3 A9, size 2.
            u.size = static_cast<unsigned char>(outp - out);
            std::memcpy(u.bytes, out, u.size);
        }
    }
    // Closed before the check, so that the throw below does not leak the descriptor.
    iconv_close(cd);
    if (!single_byte) {
        throw Error(ErrorKind::unknown_encoding, "", "encoding " + name + " is not a single-byte code page (such as CP437, CP850, CP1252 or ISO-8859-1)");
    }
    return made;
}

}  // namespace twdoc
