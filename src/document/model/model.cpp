// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <twfilter/document.hpp>

#include <bit>
#include <cstring>

namespace twdoc {

namespace {

uint32_t get32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Where the text at p ends: the first marker byte (0xF8 and above), eight
// bytes at a time, the last eight overlapping those before when the text is
// long enough, so that no byte is looked at alone.
const char *text_end(const char *p, const char *end) {
    constexpr uint64_t high = 0x8080808080808080u, ones = 0x0101010101010101u;
    // A high bit in the byte of each marker; exact for the first one, since
    // only a marker borrows.
    const auto markers = [](const char *at) {
        uint64_t x;
        std::memcpy(&x, at, 8);
        const uint64_t t = (x & 0xF8F8F8F8F8F8F8F8u) ^ 0xF8F8F8F8F8F8F8F8u;  // 0 where a marker is
        return (t - ones) & ~t & high;
    };
    if constexpr (std::endian::native == std::endian::little) {
        const char *const begin = p;
        for (; end - p >= 8; p += 8)
            if (const uint64_t m = markers(p)) return p + std::countr_zero(m) / 8;
        if (p == end || end - begin < 8) {
            while (p < end && static_cast<unsigned char>(*p) < 0xF8) ++p;
            return p;
        }
        // The bytes before p in these eight hold no marker.
        const uint64_t m = markers(end - 8);
        return m ? end - 8 + std::countr_zero(m) / 8 : end;
    } else {
        for (; end - p >= 8 && !markers(p); p += 8) {
        }
        while (p < end && static_cast<unsigned char>(*p) < 0xF8) ++p;
        return p;
    }
}

constexpr unsigned char kStyle = 0xF8;    // + attrs (2 bytes) + type size (4 bytes)
constexpr unsigned char kRun = 0xF9;      // + kind (1 byte) + count (4 bytes)
constexpr unsigned char kCommand = 0xFA;  // + length (4 bytes) + the echo's UTF-8

}  // namespace

void Content::style(AttrSet attrs, int32_t type_size) {
    // The marker in one append: a paragraph changes style every few words.
    char b[kStyleSize];
    if (const size_t n = style_at(b, attrs, type_size)) data_.append(b, n);
}

size_t Content::style_at(char *at, AttrSet attrs, int32_t type_size) {
    if (attrs == attrs_ && type_size == type_size_) return 0;
    at[0] = static_cast<char>(kStyle);
    std::memcpy(at + 1, &attrs, 2);
    std::memcpy(at + 3, &type_size, 4);
    attrs_ = attrs;
    type_size_ = type_size;
    open_ = std::string::npos;
    return kStyleSize;
}

void Content::open_text(AttrSet attrs, int32_t type_size) {
    style(attrs, type_size);
    open_ = std::string::npos;
}

void Content::add_text(std::string_view utf8, AttrSet attrs, int32_t type_size) {
    open_text(attrs, type_size);
    data_ += utf8;
}

void Content::add_command(std::string_view utf8, AttrSet attrs, int32_t type_size) {
    style(attrs, type_size);
    if (open_ == std::string::npos || open_kind_ != Piece::command) {
        open_ = data_.size();
        open_kind_ = Piece::command;
        const char b[5] = {static_cast<char>(kCommand), 0, 0, 0, 0};
        data_.append(b, 5);
    }
    const uint32_t length = get32(data_.data() + open_ + 1) + static_cast<uint32_t>(utf8.size());
    std::memcpy(data_.data() + open_ + 1, &length, 4);
    data_ += utf8;
}

void Content::add_run(Piece::Kind kind, AttrSet attrs, int32_t type_size) {
    style(attrs, type_size);
    if (open_ != std::string::npos && open_kind_ == kind) {
        const uint32_t count = get32(data_.data() + open_ + 2);
        if (count < UINT32_MAX) {
            const uint32_t more = count + 1;
            std::memcpy(data_.data() + open_ + 2, &more, 4);
            return;
        }
    }
    open_ = data_.size();
    open_kind_ = kind;
    char b[6] = {static_cast<char>(kRun), static_cast<char>(kind)};
    const uint32_t one = 1;
    std::memcpy(b + 2, &one, 4);
    data_.append(b, 6);
}

void Content::clear() {
    data_.clear();
    open_ = std::string::npos;
    attrs_ = 0;
    type_size_ = 0;
}

bool Content::Cursor::next(Piece &piece) {
    while (p_ < end_) {
        const auto b = static_cast<unsigned char>(*p_);
        piece.attrs = attrs_;
        piece.type_size = type_size_;
        piece.count = 1;
        if (b < 0xF8) {
            const char *e = text_end(p_, end_);
            piece.kind = Piece::text;
            piece.utf8 = std::string_view(p_, static_cast<size_t>(e - p_));
            p_ = e;
            return true;
        }
        if (b == kStyle) {
            std::memcpy(&attrs_, p_ + 1, 2);
            type_size_ = static_cast<int32_t>(get32(p_ + 3));
            p_ += 7;
            continue;
        }
        if (b == kRun) {
            piece.kind = static_cast<Piece::Kind>(p_[1]);
            piece.count = get32(p_ + 2);
            piece.utf8 = {};
            p_ += 6;
            return true;
        }
        const uint32_t length = get32(p_ + 1);  // kCommand
        piece.kind = Piece::command;
        piece.utf8 = std::string_view(p_ + 5, length);
        p_ += 5 + length;
        return true;
    }
    return false;
}

void Content::trim_blanks() {
    // The common content, one piece of text (a running header's), trimmed
    // where it stands.
    const char *const all = data_.data(), *const end = all + data_.size();
    const size_t start = !data_.empty() && static_cast<unsigned char>(all[0]) == kStyle ? 7 : 0;
    if (start <= data_.size() && text_end(all + start, end) == end) {
        const std::string_view t(all + start, data_.size() - start);
        const size_t first = t.find_first_not_of(' ');
        if (first == std::string_view::npos) {
            clear();
            return;
        }
        data_.resize(start + t.find_last_not_of(' ') + 1);
        data_.erase(start, first);
        open_ = std::string::npos;
        return;
    }
    // Else the pieces from the first to the last one that is not all blanks
    // (or not text), the blanks at their outer ends dropped.
    size_t n = 0, first = SIZE_MAX, last = 0;
    Piece piece;
    for (Cursor c = cursor(); c.next(piece); ++n) {
        if (piece.kind == Piece::text && piece.utf8.find_first_not_of(' ') == std::string_view::npos) continue;
        if (first == SIZE_MAX) first = n;
        last = n;
    }
    Content out;
    if (first != SIZE_MAX) {
        size_t i = 0;
        for (Cursor c = cursor(); c.next(piece); ++i) {
            if (i < first || i > last) continue;
            if (piece.kind == Piece::text) {
                std::string_view t = piece.utf8;
                if (i == first) t.remove_prefix(t.find_first_not_of(' '));
                if (i == last) t.remove_suffix(t.size() - 1 - t.find_last_not_of(' '));
                out.add_text(t, piece.attrs, piece.type_size);
            } else if (piece.kind == Piece::command) {
                out.add_command(piece.utf8, piece.attrs, piece.type_size);
            } else {
                for (uint32_t k = 0; k < piece.count; ++k) out.add_run(piece.kind, piece.attrs, piece.type_size);
            }
        }
    }
    *this = std::move(out);
}

std::vector<Piece> Content::pieces() const {
    std::vector<Piece> out;
    Piece piece;
    for (Cursor c = cursor(); c.next(piece);) out.push_back(piece);
    return out;
}

std::string Content::plain_text() const {
    std::string out;
    Piece piece;
    for (Cursor c = cursor(); c.next(piece);) {
        switch (piece.kind) {
            case Piece::text: out += piece.utf8; break;
            case Piece::command: break;
            case Piece::tab: out.append(piece.count, '\t'); break;
            case Piece::hyphen: out.append(piece.count, '-'); break;
            case Piece::hard_space:
                for (uint32_t k = 0; k < piece.count; ++k) out += "\u00A0";
                break;
        }
    }
    return out;
}

}  // namespace twdoc
