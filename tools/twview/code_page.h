// Decodes the documents' 8-bit characters to UTF-8 through the C library's
// iconv. The table of all 256 bytes is built once and then only read, so one
// CodePage serves every conversion thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace twview {

class CodePage {
public:
    // nullopt when iconv does not know `name` as a source encoding.
    static std::optional<CodePage> open(const std::string &name);

    // The UTF-8 text of byte `b` (0 to 255); U+FFFD for a byte the code page
    // does not define. Only single-byte code pages make sense here.
    std::string_view decode(unsigned char b) const { return {table_[b].bytes, table_[b].size}; }

    void append(unsigned char b, std::string &out) const {
        const Utf8 &u = table_[b];
        if (u.size == 1)
            out.push_back(u.bytes[0]);
        else
            out.append(u.bytes, u.size);
    }

private:
    struct Utf8 {
        char bytes[7];
        unsigned char size;
    };
    std::array<Utf8, 256> table_{};
};

}  // namespace twview
