// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace twless {

namespace {

// Judges a file by its two ends, so the cost stays bounded however large it is. check_document
// looks in the tail for the layout area and then for a definition after it. The head matters only
// when the area is missing, where has_command_line chooses between the two refusals.
constexpr size_t kHead = 64 * 1024;
constexpr size_t kTail = 1024 * 1024;

std::string read_at(twdoc::Source &source, uint64_t at, size_t n) {
    std::string out(n, '\0');
    source.seek(static_cast<int64_t>(at), twdoc::Source::Whence::start);
    size_t got = 0;
    // A read may return fewer bytes than asked, so reading goes on until n bytes are in or a read
    // returns 0; the string then shrinks to what came.
    while (got < n) {
        const size_t r = source.read(out.data() + got, n - got);
        if (r == 0) break;
        got += r;
    }
    out.resize(got);
    return out;
}

// A line of the text that only TotalWord documents begin with.
bool has_command_line(const std::string &head) {
    static constexpr const char *kCommands[] = {"..LAYOUT", "..TWFMT ", "..HEAD", "..FOOT", "..PAGE", "..LYT "};
    // Each pass starts at the beginning of a line, so a command in mid-line does not count.
    for (size_t at = 0; at < head.size();) {
        for (const char *c : kCommands)
            if (head.compare(at, std::strlen(c), c) == 0) return true;
        const size_t lf = head.find('\n', at);
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    return false;
}

}  // namespace

Check check_document(twdoc::Source &source, uint64_t size) {
    if (size == 0) return {"empty: not a TotalWord document", 0};
    const std::string head = read_at(source, 0, static_cast<size_t>(std::min<uint64_t>(size, kHead)));
    // A file of 3 MiB gives 2 MiB here; one of at most 1 MiB gives 0, and the tail is the whole
    // file. Adding this to an index in the tail gives the file offset.
    const uint64_t tail_at = size > kTail ? size - kTail : 0;
    const std::string tail = read_at(source, tail_at, static_cast<size_t>(size - tail_at));
    source.seek(0, twdoc::Source::Whence::start);
    const size_t area = tail.find("+++LIFETREE");
    if (area == std::string::npos) {
        if (has_command_line(head)) return {"truncated: the layout area at its end is missing", size};
        return {"not a TotalWord document: it has no layout area", size};
    }
    if (tail.find(";MR", area) == std::string::npos)
        return {"truncated: its layout area holds no layout definition", tail_at + area};
    // The last definition ends with its line; DOS end-of-file bytes may follow.
    size_t end = tail.size();
    while (end > area && (tail[end - 1] == '\x1a' || tail[end - 1] == '\0')) --end;
    // The loop above cannot strip the marker itself, so end stays past area and end - 1 is a valid
    // index. A tail ending in "\r\n\x1a" passes, as end drops by one and leaves '\n' last.
    if (tail[end - 1] != '\n' && tail[end - 1] != '\r')
        return {"truncated: its last layout definition is cut off", tail_at + area};
    return {"", tail_at + area};
}

}  // namespace twless
