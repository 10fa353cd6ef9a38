#include "code_page.h"

#include <iconv.h>

namespace twview {

std::optional<CodePage> CodePage::open(const std::string &name) {
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    CodePage page;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[16];
        char *inp = &in, *outp = out;
        size_t inleft = 1, outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // fresh shift state for every byte
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0)
            page.table_[b] = "\xEF\xBF\xBD";
        else
            page.table_[b].assign(out, outp);
    }
    iconv_close(cd);
    return page;
}

}  // namespace twview
