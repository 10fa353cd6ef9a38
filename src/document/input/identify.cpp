// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What a file is before the filter reads it: a TotalWord document ends with
// its layout area, which the filter needs (without one it takes its layouts
// from the start of the text).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <twfilter/document.hpp>

#include "input/sources.h"

namespace twdoc {

namespace {

constexpr size_t kHead = 64 * 1024;
constexpr size_t kTail = 1024 * 1024;
constexpr std::string_view kMarker = "+++LIFETREE";

std::string bytes_at(Source &source, uint64_t at, size_t n, uint64_t size) {
    std::string out(n, '\0');
    out.resize(read_at(source, at, out.data(), n, size));
    return out;
}

// A line of the text that only TotalWord documents begin with.
bool has_command_line(std::string_view head) {
    static constexpr const char *kCommands[] = {"..LAYOUT", "..TWFMT ", "..HEAD", "..FOOT", "..PAGE", "..LYT "};
    for (size_t at = 0; at < head.size();) {
        for (const char *c : kCommands)
            if (head.compare(at, std::strlen(c), c) == 0) return true;
        const size_t lf = head.find('\n', at);
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    return false;
}

Identity make(Identity::Kind kind, const char *reason, uint64_t size, uint64_t layout_area) {
    Identity i;
    i.kind = kind;
    i.reason = reason;
    i.size = size;
    i.layout_area = layout_area;
    return i;
}

// TotalWord ends every line with CR LF; a text-mode transfer (an ASCII-mode
// FTP, dos2unix, a text-mode copy) leaves bare line feeds. It shows where a
// document's line ends are sure to be: after the paragraph end (byte 20) and
// after the lines of the layout area. A file that has CR LF anywhere in the
// parts read is taken as it is.
bool text_mode_line_ends(std::string_view head, std::string_view tail, size_t area) {
    if (head.find("\r\n") != std::string_view::npos || tail.find("\r\n") != std::string_view::npos) return false;
    if (head.find("\x14\n") != std::string_view::npos || tail.find("\x14\n") != std::string_view::npos) return true;
    return area != std::string_view::npos && tail.find('\n', area) != std::string_view::npos;
}

// What the layout area says: the file's first kHead bytes and its last
// kTail, which begin at `tail_at`.
Identity judge_layout(uint64_t size, std::string_view head, std::string_view tail, uint64_t tail_at) {
    using Kind = Identity::Kind;
    if (size == 0) return make(Kind::empty, "empty: not a TotalWord document", 0, 0);
    const size_t area = tail.find(kMarker);
    if (area == std::string_view::npos) {
        if (has_command_line(head))
            return make(Kind::truncated, "truncated: the layout area at its end is missing", size, size);
        return make(Kind::not_document, "not a TotalWord document: it has no layout area", size, size);
    }
    const uint64_t at = tail_at + area;
    if (tail.find(";MR", area) == std::string_view::npos)
        return make(Kind::truncated, "truncated: its layout area holds no layout definition", size, at);
    // The last definition ends with its line; DOS end-of-file bytes may
    // follow. (";MR" follows the marker, so `end` stays past it.)
    size_t end = tail.size();
    while (end > area && (tail[end - 1] == '\x1a' || tail[end - 1] == '\0')) --end;
    if (tail[end - 1] != '\n' && tail[end - 1] != '\r')
        return make(Kind::truncated, "truncated: its last layout definition is cut off", size, at);
    return make(Kind::document, "", size, at);
}

Identity judge(uint64_t size, std::string_view head, std::string_view tail, uint64_t tail_at) {
    Identity i = judge_layout(size, head, tail, tail_at);
    i.text_mode_line_ends = size > 0 && text_mode_line_ends(head, tail, tail.find(kMarker));
    return i;
}

// A document's layout area mostly lies within its last 64 KiB, which the
// fingerprint reads as well, so that is looked at first; the last MiB only
// when the marker is not there.
// `read(at, n, is_head)` gives the bytes at `at`.
template <typename Read>
Identity identify_parts(uint64_t size, Read &&read) {
    const std::string_view head = read(0, static_cast<size_t>(std::min<uint64_t>(size, kHead)), true);
    for (const size_t n : {kHead, kTail}) {
        const uint64_t tail_at = size > n ? size - n : 0;
        const std::string_view tail = read(tail_at, static_cast<size_t>(size - tail_at), false);
        if (n == kTail || tail_at == 0 || tail.find(kMarker) != std::string_view::npos)
            return judge(size, head, tail, tail_at);
    }
    return {};  // not reached
}

}  // namespace

const char *kind_name(Identity::Kind kind) {
    switch (kind) {
        case Identity::Kind::document: return "document";
        case Identity::Kind::empty: return "empty";
        case Identity::Kind::truncated: return "truncated";
        case Identity::Kind::not_document: return "not a document";
    }
    return "unknown";
}

const char *mended_notice() { return "its CR LF line ends had become LF (a text-mode transfer): read with CR LF"; }

NotADocumentError::NotADocumentError(std::string file, const Identity &identity)
    : Error(ErrorKind::not_a_document, std::move(file), identity.reason),
      identity_(std::make_shared<const Identity>(identity)) {}

Identity identify(Source &source) {
    const uint64_t size = source.seek(0, Source::Whence::end);
    std::string head, tail;
    const Identity i = identify_parts(size, [&](uint64_t at, size_t n, bool is_head) -> std::string_view {
        return (is_head ? head : tail) = bytes_at(source, at, n, size);
    });
    source.seek(0, Source::Whence::start);
    return i;
}

Identity identify(const std::filesystem::path &path) {
    try {
        const std::unique_ptr<Source> source = Source::file(path);
        return identify(*source);
    } catch (const Error &e) {
        if (e.file().empty()) throw e.with_file(path.string());
        throw;
    }
}

Identity identify(std::span<const uint8_t> bytes) {
    const std::string_view all(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return identify_parts(all.size(), [&](uint64_t at, size_t n, bool) { return all.substr(at, n); });
}

}  // namespace twdoc
