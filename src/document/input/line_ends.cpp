// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "input/line_ends.h"

#include <algorithm>
#include <cstring>

#include "input/sources.h"

namespace twdoc {

namespace {

bool is_letter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool is_column_digit(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F'); }
bool is_ruler_marker(uint8_t b) { return b != 0 && std::strchr("+<!,.#\\/@", b) != nullptr; }

// Finds the layout definitions whose ruler line lost the CR that ends it
// (`tr -d '\r'` deletes that one too), reading the file as the filter will
// once every line feed has its CR. The layout area begins after "+++" and
// "LIFETREE" as the filter finds them (the eight bytes after three plus signs
// are compared, and a search that fails goes on after them) and ends at a DOS
// end-of-file byte. A definition there begins as the filter's index knows it
// ("LYT", one byte, three of its number, ";MR"); its ruler line is a run of
// entries, each a marker, up to two column digits and ';', and its item line
// begins with a letter pair. Where the pair follows the ruler directly, the
// CR goes before it; a ruler line that ends in any other way is left as it is.
class RulerScan {
public:
    static constexpr size_t kMostItemLines = 1 << 16;

    // inner's next bytes, [p, end), which begin at `at`; where an item line
    // lacks its CR goes to `item_lines`.
    void take(const uint8_t *p, const uint8_t *end, uint64_t at, std::vector<uint64_t> &item_lines) {
        while (p < end) {
            if (state_ == State::done) return;
            // Before the layout area only a plus sign matters, and in it only
            // what may begin a definition or end the area.
            const uint8_t *from = p;
            if (state_ == State::plus) {
                p = static_cast<const uint8_t *>(std::memchr(p, '+', static_cast<size_t>(end - p)));
                if (!p) p = end;
            } else if (state_ == State::area) {
                while (p < end && *p != 'L' && *p != 0x1A) ++p;
            }
            if (p != from) cr_ = p[-1] == '\r';
            if (p == end) return;
            at += static_cast<uint64_t>(p - from);
            if (*p == '\n' && !cr_) step('\r', at, item_lines);
            step(*p, at, item_lines);
            cr_ = *p == '\r';
            ++at;
            ++p;
        }
    }

private:
    enum class State : uint8_t { plus, plus2, plus3, word, area, y, t, header, entry, digits, letter, done };

    void step(uint8_t b, uint64_t at, std::vector<uint64_t> &item_lines) {
        switch (state_) {
            case State::plus: state_ = b == '+' ? State::plus2 : State::plus; return;
            case State::plus2: state_ = b == '+' ? State::plus3 : State::plus; return;
            case State::plus3:
                state_ = b == '+' ? State::word : State::plus;
                count_ = 0;
                match_ = true;
                return;
            case State::word:
                match_ = match_ && b == "LIFETREE"[count_];
                if (++count_ == 8) state_ = match_ ? State::area : State::plus;
                return;
            case State::y: state_ = b == 'Y' ? State::t : State::area; return;
            case State::t:
                state_ = b == 'T' ? State::header : State::area;
                count_ = 0;
                match_ = true;
                return;
            case State::header:  // a byte, the number's three, then ";MR"
                if (count_ >= 4) match_ = match_ && b == ";MR"[count_ - 4];
                if (++count_ == 7) state_ = match_ ? State::entry : State::area;
                return;
            case State::entry:
                if (is_ruler_marker(b)) {
                    state_ = State::digits;
                    count_ = 0;
                    return;
                }
                if (is_letter(b)) {
                    state_ = State::letter;
                    letter_ = b;
                    letter_at_ = at;
                    return;
                }
                break;  // its CR, or no ruler line as documents have it
            case State::digits:
                if (b == ';') {
                    state_ = State::entry;
                    return;
                }
                if (is_column_digit(b) && count_ < 2) {
                    ++count_;
                    return;
                }
                break;
            case State::letter:
                // The filter knows at most 999 layouts a window; a layout area
                // of more broken definitions than any document has is left as
                // it is beyond them, so that what is kept stays bounded.
                if (is_letter(b) && item_lines.size() < kMostItemLines) item_lines.push_back(letter_at_);
                state_ = State::area;
                area(letter_);
                break;
            case State::area:
            case State::done: break;
        }
        // The ruler's own bytes are none that the index looks for; the byte
        // that ended it may be.
        state_ = State::area;
        area(b);
    }

    void area(uint8_t b) {
        if (state_ != State::area) return;
        if (b == 'L') state_ = State::y;
        if (b == 0x1A) state_ = State::done;
    }

    State state_ = State::plus;
    int count_ = 0;       // bytes of the word or header so far, or column digits
    bool match_ = true;   // they are what is looked for
    uint8_t letter_ = 0;  // the first letter of what may be an item line
    uint64_t letter_at_ = 0;
    bool cr_ = false;  // the byte before is a CR
};

}  // namespace

MendedSource::MendedSource(std::unique_ptr<Source> inner) : inner_(std::move(inner)), buf_(kBlock) {
    inner_size_ = inner_->seek(0, Whence::end);
    uint64_t added = 0;
    bool cr = false;
    RulerScan rulers;
    for (uint64_t at = 0; at < inner_size_; at += kBlock) {
        added_before_.push_back(added);
        after_cr_.push_back(cr);
        const size_t n = read_inner(at, kBlock);
        if (n == 0) break;  // the stream ended before its size
        const uint8_t *p = buf_.data(), *end = p + n;
        for (const uint8_t *lf; (lf = static_cast<const uint8_t *>(std::memchr(p, '\n', static_cast<size_t>(end - p))));
             p = lf + 1)
            if (lf == buf_.data() ? !cr : lf[-1] != '\r') ++added;
        rulers.take(buf_.data(), end, at, item_lines_);
        cr = buf_[n - 1] == '\r';
    }
    // An item line's CR counts in the block that holds its first letter.
    auto item = item_lines_.begin();
    for (size_t block = 0; block < added_before_.size(); ++block) {
        while (item != item_lines_.end() && *item < block * uint64_t{kBlock}) ++item;
        added_before_[block] += static_cast<uint64_t>(item - item_lines_.begin());
    }
    added += item_lines_.size();
    if (inner_size_ + added >= kMaxDocumentSize) throw Error(ErrorKind::not_a_document, "", too_large_message());
    set_size(inner_size_ + added);
    inner_->seek(0, Whence::start);
}

size_t MendedSource::read_inner(uint64_t at, size_t n) {
    inner_->seek(static_cast<int64_t>(at), Whence::start);
    size_t got = 0;
    while (got < n) {
        const size_t r = inner_->read(buf_.data() + got, n - got);
        if (r == 0) break;
        got += r;
    }
    return got;
}

size_t MendedSource::fill(uint64_t start, uint8_t *bytes, size_t capacity) {
    // The last block that begins at or before `start`, as the mended stream
    // has it.
    if (added_before_.empty()) return 0;
    size_t block = 0;
    {
        size_t lo = 0, hi = added_before_.size();
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (mid * uint64_t{kBlock} + added_before_[mid] <= start)
                lo = mid;
            else
                hi = mid;
        }
        block = lo;
    }
    size_t out = 0;
    uint64_t at = block * uint64_t{kBlock};    // in inner
    uint64_t pos = at + added_before_[block];  // the same place, mended
    bool cr = after_cr_[block];                // the byte before `at` is a CR
    auto item = std::lower_bound(item_lines_.begin(), item_lines_.end(), at);
    // Puts `len` mended bytes at `pos`, as far as they fall within the
    // window asked for.
    const auto put = [&](const uint8_t *from, size_t len) {
        if (pos + len > start) {
            const size_t skip = pos < start ? static_cast<size_t>(start - pos) : 0;
            const size_t n = std::min(len - skip, capacity - out);
            std::memcpy(bytes + out, from + skip, n);
            out += n;
        }
        pos += len;
    };
    static constexpr uint8_t kCr = '\r';
    while (out < capacity && at < inner_size_) {
        const size_t n = read_inner(at, kBlock);
        if (n == 0) break;
        const uint8_t *p = buf_.data(), *const end = p + n;
        while (p < end && out < capacity) {
            // Up to the next item line that lacks its CR, or the block's end.
            const uint8_t *const stop = item != item_lines_.end() && *item < at + n ? buf_.data() + (*item - at) : end;
            const auto *lf = static_cast<const uint8_t *>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
            if (!lf) {
                put(p, static_cast<size_t>(stop - p));
                p = stop;
                if (stop == end) break;
                put(&kCr, 1);
                ++item;
                continue;
            }
            const bool has_cr = lf == buf_.data() ? cr : lf[-1] == '\r';
            put(p, static_cast<size_t>(lf - p));
            if (!has_cr) put(&kCr, 1);
            put(lf, 1);
            p = lf + 1;
        }
        cr = end[-1] == '\r';
        at += n;
    }
    return out;
}

}  // namespace twdoc
