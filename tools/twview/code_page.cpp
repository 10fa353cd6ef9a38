/*
 * Builds the table that turns each byte value into UTF-8 by sending all 256 through iconv, one at
 * a time. A name that iconv cannot open gives no table at all.
 */
#include "code_page.h"

#include <iconv.h>

#include <cstring>

namespace twview {

std::optional<CodePage> CodePage::open(const std::string &name) {
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    CodePage page;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[sizeof(Utf8::bytes)];
        char *inp = &in, *outp = out;
        size_t inleft = 1, outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // fresh shift state for every byte
        Utf8 &u = page.table_[b];
        // A byte that iconv refuses or finds incomplete gets U+FFFD, and the rest of the table is
        // still built.
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0) {
            std::memcpy(u.bytes, "\xEF\xBF\xBD", 3);
            u.size = 3;
        } else {
            u.size = static_cast<unsigned char>(outp - out);
            std::memcpy(u.bytes, out, u.size);
        }
    }
    iconv_close(cd);
    return page;
}

}  // namespace twview
