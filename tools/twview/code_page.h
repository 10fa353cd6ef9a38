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
    // nullopt when iconv does not know `name` as a source encoding, or when
    // it is no single-byte code page (a byte that starts a longer sequence
    // or decodes to nothing, as in UTF-8, UTF-16 or Shift_JIS); `error` says
    // which.
    static std::optional<CodePage> open(const std::string &name, std::string &error);

    // The UTF-8 text of byte `b` (0 to 255); U+FFFD for a byte the code page
    // does not define.
    std::string_view decode(unsigned char b) const { return {table_[b].bytes, table_[b].size}; }

    // Byte b's UTF-8 text in the first size(b) of eight bytes: a copy of
    // all eight can be stored without looking at the length first.
    struct Utf8 {
        char bytes[7];
        unsigned char size;
    };
    const std::array<Utf8, 256> &table() const { return table_; }

private:
    std::array<Utf8, 256> table_{};
};

}  // namespace twview
