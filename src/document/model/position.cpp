// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "model/position.h"

#include <cstring>
#include <string>

#include <twfilter/document.hpp>

namespace twdoc {

Position::Position(std::span<const uint8_t> block, uint64_t fingerprint, uint32_t page, uint32_t skip,
                   FormatState format)
    : fingerprint_(fingerprint), page_(page), skip_(skip), format_(std::move(format)) {
    if (block.size() != kBlockSize)
        throw Error(ErrorKind::bad_position, "", "a save block has " + std::to_string(kBlockSize) + " bytes, not " +
                            std::to_string(block.size()));
    std::memcpy(block_.data(), block.data(), kBlockSize);
}

namespace {
// The last byte is the form's version: a form that holds other things is
// another tag, so an older or newer one is refused rather than misread.
constexpr char kTag[8] = {'t', 'w', 'd', 'o', 'c', 'p', 'o', '3'};
constexpr size_t kChecksumSize = 8;

void put64(std::string &s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>(v >> (8 * i));
}
uint64_t get64(const char *p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
}
void put32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
uint32_t get32(const char *p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
}
void put16(std::string &s, uint16_t v) {
    for (int i = 0; i < 2; ++i) s += static_cast<char>(v >> (8 * i));
}
uint16_t get16(const char *p) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
// Signed values as their two's complement bits, and back.
void put_signed(std::string &s, int32_t v) { put32(s, static_cast<uint32_t>(v)); }
int32_t get_signed(const char *p) { return static_cast<int32_t>(get32(p)); }
}  // namespace

// The tag, fingerprint, page, skip, the block; then the format: alignment,
// indents (left, right, first), type size and line height of the layout, the
// attributes, the text's type size and the number of tab stops, each 32-bit;
// then each tab stop as its kind and character (16-bit, as the filter passes
// them) and its position; last the FNV-1a of all that, which catches damage
// without looking inside the block.
std::string Position::to_bytes() const {
    const ParagraphFormat &f = format_.layout;
    std::string s(kTag, sizeof kTag);
    s.reserve(kBytesFixed + kBytesPerTab * f.tabs.size());
    put64(s, fingerprint_);
    put32(s, page_);
    put32(s, skip_);
    s.append(reinterpret_cast<const char *>(block_.data()), kBlockSize);
    for (const int32_t v : {static_cast<int32_t>(f.align), f.left, f.right, f.first, f.type_size, f.line_height})
        put_signed(s, v);
    put32(s, format_.attrs);
    put_signed(s, format_.type_size);
    put32(s, static_cast<uint32_t>(f.tabs.size()));
    for (const TabStop &t : f.tabs) {
        put16(s, static_cast<uint16_t>(t.kind));
        put16(s, static_cast<uint16_t>(t.align_char));
        put_signed(s, t.position);
    }
    put64(s, fnv1a(kFnvStart, s.data(), s.size()));
    return s;
}

Position Position::from_bytes(std::string_view bytes) {
    const auto refuse = [](const char *why) {
        return Error(ErrorKind::bad_position, "", std::string("not a saved position (") + why + ")");
    };
    if (bytes.size() < kBytesFixed || std::memcmp(bytes.data(), kTag, sizeof kTag) != 0)
        throw refuse("these bytes hold none, or one of another version");
    const size_t body = bytes.size() - kChecksumSize;
    if (get64(bytes.data() + body) != fnv1a(kFnvStart, bytes.data(), body)) throw refuse("damaged");
    const char *p = bytes.data() + sizeof kTag;
    const uint64_t fingerprint = get64(p);
    const uint32_t page = get32(p + 8);
    const uint32_t skip = get32(p + 12);
    const auto *block = reinterpret_cast<const uint8_t *>(p + 16);
    p += 16 + kBlockSize;
    // Codes that name no value of their enumeration are refused before they
    // become one.
    const int32_t align = get_signed(p);
    if (align < SO_ALIGN_LEFT || align > SO_ALIGN_JUSTIFY) throw refuse("damaged");
    FormatState format;
    ParagraphFormat &f = format.layout;
    f.align = static_cast<SoAlign>(align);
    f.left = get_signed(p + 4);
    f.right = get_signed(p + 8);
    f.first = get_signed(p + 12);
    f.type_size = get_signed(p + 16);
    f.line_height = get_signed(p + 20);
    const uint32_t attrs = get32(p + 24);
    format.type_size = get_signed(p + 28);
    const uint32_t tabs = get32(p + 32);
    p += 36;
    if ((bytes.size() - kBytesFixed) % kBytesPerTab != 0 || (bytes.size() - kBytesFixed) / kBytesPerTab != tabs)
        throw refuse("its length and its number of tab stops disagree");
    if (fingerprint == 0 || page == 0 || attrs > 0xFFFF) throw refuse("damaged");
    format.attrs = static_cast<AttrSet>(attrs);
    f.tabs.reserve(tabs);
    for (uint32_t i = 0; i < tabs; ++i, p += kBytesPerTab) {
        const uint16_t kind = get16(p), ch = get16(p + 2);
        if (kind < SO_TAB_LEFT || kind > SO_TAB_CHAR ||
            (ch != SO_TAB_ALIGN_NONE && ch != SO_TAB_ALIGN_COMMA && ch != SO_TAB_ALIGN_POINT))
            throw refuse("damaged");
        f.tabs.push_back(TabStop{static_cast<SoTabKind>(kind), static_cast<SoTabAlignChar>(ch), get_signed(p + 4)});
    }
    return Position(std::span<const uint8_t>(block, kBlockSize), fingerprint, page, skip, std::move(format));
}

}  // namespace twdoc
