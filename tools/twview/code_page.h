// Decodes the documents' 8-bit characters to UTF-8 through the C library's
// iconv. The table of all 256 bytes is built once and then only read, so one
// CodePage serves every conversion thread.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace twview {

class CodePage {
public:
    // nullopt when iconv does not know `name` as a source encoding.
    static std::optional<CodePage> open(const std::string &name);

    // The UTF-8 text of byte `b` (0 to 255); U+FFFD for a byte the code page
    // does not define. Only single-byte code pages make sense here.
    const std::string &decode(unsigned char b) const { return table_[b]; }

private:
    std::array<std::string, 256> table_;
};

}  // namespace twview
