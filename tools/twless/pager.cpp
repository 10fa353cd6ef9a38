// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "pager.h"

#include <algorithm>

namespace twless {

// The screen is a window on `blocks_`, laid-out rows in document order; `top_` is the index of its
// first row, counted from the front block. Both sizes are at least 1, since note_frontier()
// divides by the rows. home() already reads from the document, so construction can throw.
Pager::Pager(Stream &stream, Layouter &layouter, uint64_t document_size, Geometry geometry)
    : stream_(stream), layouter_(layouter), size_(document_size), geometry_(geometry) {
    geometry_.rows = std::max<size_t>(geometry_.rows, 1);
    geometry_.cols = std::max<size_t>(geometry_.cols, 1);
    home();
}

// ---------------------------------------------------------------------------
// Blocks and anchors

Block Pager::make_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                        std::shared_ptr<const twdoc::Paragraph> shared, uint64_t first) {
    // Lays out one slice from row `first` and reports its rows to note_frontier(), which ignores
    // them unless they continue exactly where reading had got to.
    Block b;
    b.mark = mark;
    b.after = after;
    b.offset = offset;
    layouter_.lay_out(p, geometry_.cols, rule_before(p, mark), first, slice_rows(), b);
    share(b, p, std::move(shared));
    note_frontier(b.mark, b.first, b.size(), b.last);
    return b;
}

// The slice from row `from` if it reaches the paragraph's end, else the paragraph's last rows.
// With slices of 100 rows and 250 in all, `from` 0 gives rows 0 to 99 first; the result then
// starts at max(100, 250 - 100) = 150, and rows 100 to 149 are only counted.
Block Pager::tail_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                        std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from) {
    Block b = make_block(p, mark, after, offset, shared, from);
    if (b.last) return b;
    const uint64_t total = layouter_.count(p, geometry_.cols, rule_before(p, mark));
    const uint64_t first = std::max(b.first + b.size(), total - std::min<uint64_t>(total, slice_rows()));
    // The rows passed over count for the anchors as rows read.
    note_frontier(mark, b.first + b.size(), first - (b.first + b.size()), false);
    return make_block(p, mark, after, offset, b.paragraph, first);
}

// A slice keeps its paragraph; a whole paragraph needs nothing more.
void Pager::share(Block &b, const twdoc::Paragraph &p, std::shared_ptr<const twdoc::Paragraph> shared) {
    // Without a paragraph to share, `p` is copied: load_after() and load_before() lay out the
    // neighbouring slices from the block's own paragraph and would find none.
    if (b.first == 0 && b.last) return;
    b.paragraph = shared ? std::move(shared) : std::make_shared<const twdoc::Paragraph>(p);
}

// Counts rows `from` to `from + n` of a paragraph as read and sets an anchor about once a screen.
// `frontier_` is the first paragraph not yet read to its end and `frontier_rows_` its rows counted
// so far. Rows that do not start right there are ignored, so going over old text adds no anchor
// twice.
void Pager::note_frontier(const Mark &mark, uint64_t from, uint64_t n, bool last) {
    if (mark.ordinal != frontier_ || from != frontier_rows_) return;
    frontier_rows_ += n;
    for (uint64_t r = 0; r < n; ++r) {
        // A page that begins in the paragraph of the last anchor has it.
        if (!anchors_.empty() && anchors_.back().ordinal == mark.ordinal) {
            // The rest is added in one step. With 24 rows to a screen and 50 in the paragraph, row
            // 0 sets the anchor, and at row 1 the count becomes (1 + 49) % 24 = 2, so the next
            // anchor is due 22 rows into the following text.
            since_anchor_ = static_cast<size_t>((since_anchor_ + (n - r)) % geometry_.rows);
            break;
        }
        if (since_anchor_ == 0) {
            // Only the latest entry is compared, so a value that returns later is stored again.
            // Anchors hold indexes into these lists, which are only appended to here, so old
            // indexes stay valid.
            if (runnings_.empty() || runnings_.back() != mark.running) runnings_.push_back(mark.running);
            const twdoc::Position &pos = mark.position;
            if (formats_.empty() || formats_.back() != pos.format()) formats_.push_back(pos.format());
            if (!fingerprint_) fingerprint_ = pos.fingerprint();
            anchors_.push_back(Anchor{pos.block(), static_cast<uint32_t>(mark.ordinal), pos.page(), pos.skip(),
                                      mark.page, mark.prev_page, static_cast<uint32_t>(runnings_.size() - 1),
                                      static_cast<uint32_t>(formats_.size() - 1)});
        }
        // Not `==`: after the screen has become lower the count may already be past the new number
        // of rows.
        if (++since_anchor_ >= geometry_.rows) since_anchor_ = 0;
    }
    if (last) {
        ++frontier_;
        frontier_rows_ = 0;
    }
}

size_t Pager::rows_kept() const {
    size_t n = 0;
    for (const Block &b : blocks_) n += b.size();
    return n;
}

// Counts the laid-out text only, not the paragraphs that slices hold on to.
size_t Pager::bytes_kept() const {
    size_t n = 0;
    for (const Block &b : blocks_) n += b.text.size();
    return n;
}

Mark Pager::mark_of(const Anchor &a) const {
    Mark m;
    m.position = twdoc::Position(a.block, fingerprint_, a.page, a.skip, formats_[a.format]);
    m.ordinal = a.ordinal;
    m.page = a.paragraph_page;
    m.prev_page = a.prev_page;
    m.running = runnings_[a.running];
    return m;
}

const Pager::Anchor &Pager::anchor_before(uint64_t ordinal) const {
    // The first anchor is the document's first paragraph, so one lies before
    // any later paragraph.
    const auto it = std::lower_bound(anchors_.begin(), anchors_.end(), ordinal,
                                     [](const Anchor &a, uint64_t o) { return uint64_t{a.ordinal} < o; });
    // The last anchor strictly before `ordinal`: with anchors at 0, 7 and 15, 15 gives 7 and 16
    // gives 15. `ordinal` must not be 0, as nothing lies before the first anchor; both callers
    // test for that.
    return *(it - 1);
}

// ---------------------------------------------------------------------------
// The blocks around the screen

bool Pager::last_loaded() const {
    // With no blocks, this is true only when the document is known to have no paragraphs. A total
    // that is not known yet counts as more to come.
    if (blocks_.empty()) return stream_.total() && *stream_.total() == 0;
    return blocks_.back().last && stream_.total() && blocks_.back().mark.ordinal + 1 >= *stream_.total();
}

// Appends the next slice or paragraph, and answers false when there is none. With `tail` it goes
// straight to the paragraph's last rows; `top_` is not adjusted when that clears the blocks, so
// the caller has to set it afterwards, as end() does.
bool Pager::load_after(bool tail) {
    if (last_loaded()) return false;
    if (!blocks_.empty() && !blocks_.back().last) {
        // On in the same paragraph.
        const Block &b = blocks_.back();
        const uint64_t from = b.first + b.size();
        const std::shared_ptr<const twdoc::Paragraph> p = b.paragraph;
        Block next = tail ? tail_block(*p, b.mark, b.after, b.offset, p, from)
                          : make_block(*p, b.mark, b.after, b.offset, p, from);
        if (next.first != from) blocks_.clear();  // rows passed over: the blocks are consecutive rows
        blocks_.push_back(std::move(next));
        return true;
    }
    // The stream is placed anew for each paragraph, because load_before(), resize() and search()
    // move it elsewhere.
    if (blocks_.empty())
        stream_.go_to(stream_.start());
    else
        stream_.go_to(blocks_.back().after);
    Mark mark, after;
    uint64_t offset = 0;
    const twdoc::Paragraph *p = stream_.next(mark, after, offset);
    if (!p) return false;
    Block next = tail ? tail_block(*p, mark, after, offset, nullptr, 0) : make_block(*p, mark, after, offset);
    if (next.first != 0) blocks_.clear();
    blocks_.push_back(std::move(next));
    return true;
}

// Puts rows in front of the kept ones and adds their number to `top_`, so the same row stays at
// the top of the screen.
bool Pager::load_before() {
    if (blocks_.empty()) return false;
    if (blocks_.front().first > 0) {
        // Back in the same paragraph.
        const Block &f = blocks_.front();
        const uint64_t until = f.first;
        const uint64_t first = until - std::min<uint64_t>(until, slice_rows());
        Block b;
        b.mark = f.mark;
        b.after = f.after;
        b.offset = f.offset;
        const std::shared_ptr<const twdoc::Paragraph> p = f.paragraph;
        // Asks for exactly the rows up to the front block, so none appears twice: with slices of
        // 100 rows and a front that starts at row 30, these are rows 0 to 29.
        layouter_.lay_out(*p, geometry_.cols, rule_before(*p, b.mark), first, static_cast<size_t>(until - first), b);
        // Rows of the paragraph follow this slice. If trim() drops those blocks, load_after() must
        // see that it has to go on in the same paragraph.
        b.last = false;
        b.paragraph = p;
        top_ += b.size();
        blocks_.push_front(std::move(b));
        return true;
    }
    if (blocks_.front().mark.ordinal == 0) return false;
    const uint64_t until = blocks_.front().mark.ordinal;
    // Paragraphs are read forward only, so going back means starting at an anchor and reading up
    // to the front block.
    stream_.go_to(mark_of(anchor_before(until)));
    // The last rows of the paragraphs up to `until`: a screen and more.
    std::deque<Block> read;
    size_t rows = 0;
    while (stream_.next_ordinal() < until) {
        Mark mark, after;
        uint64_t offset = 0;
        const twdoc::Paragraph *p = stream_.next(mark, after, offset);
        if (!p) break;
        read.push_back(tail_block(*p, mark, after, offset, nullptr, 0));
        rows += read.back().size();
        // Drops the oldest while two screens remain without it. At 24 rows, blocks of 30, 20 and
        // 40 rows lose the first (60 are left, at least 48) but not the second (40 would be left).
        while (read.size() > 1 && rows - read.front().size() >= 2 * geometry_.rows) {
            rows -= read.front().size();
            read.pop_front();
        }
    }
    for (auto it = read.rbegin(); it != read.rend(); ++it) {
        top_ += it->size();
        blocks_.push_front(std::move(*it));
    }
    return !read.empty();
}

size_t Pager::rows_from_top() const {
    size_t n = 0;
    for (const Block &b : blocks_) n += b.size();
    return n > top_ ? n - top_ : 0;
}

void Pager::fill_below(size_t rows) {
    while (rows_from_top() < rows && load_after()) {
    }
}

// Keeps about a screen of rows on either side of the screen.
void Pager::trim() {
    // A block goes only as a whole, and one always stays. At 24 rows with `top_` 80, a front block
    // of 50 rows goes, since 80 >= 50 + 24, and `top_` becomes 30 for the same row. At the back,
    // at least 72 rows from the top remain, more than the two screens down() asks for.
    const size_t keep = geometry_.rows;
    while (blocks_.size() > 1 && top_ >= blocks_.front().size() + keep) {
        top_ -= blocks_.front().size();
        blocks_.pop_front();
    }
    size_t total = 0;
    for (const Block &b : blocks_) total += b.size();
    while (blocks_.size() > 1 && total - blocks_.back().size() >= top_ + 2 * geometry_.rows + keep) {
        total -= blocks_.back().size();
        blocks_.pop_back();
    }
}

// The screen is full unless the whole document is shorter.
void Pager::clamp() {
    // Rows below are loaded first, since only the document's end can leave the screen short. With
    // 10 of 24 rows there, the top has to move up by 14; load_before() raises `top_` until that is
    // possible or the document's start is reached.
    fill_below(geometry_.rows);
    const size_t below = rows_from_top();
    if (below < geometry_.rows) {
        size_t want = geometry_.rows - below;
        while (top_ < want && load_before()) {
        }
        top_ -= std::min(top_, want);
    }
    trim();
}

// Makes `b` the only block, with its row `row` at the top. Near the document's end clamp() moves
// the top up, so the row then stands lower on the screen.
void Pager::show_at(Block b, size_t row) {
    blocks_.clear();
    blocks_.push_back(std::move(b));
    top_ = row;
    clamp();
}

// ---------------------------------------------------------------------------
// Moving

void Pager::home() {
    // Without blocks, load_after() begins at the stream's start.
    blocks_.clear();
    top_ = 0;
    load_after();
    clamp();
}

// A screen at a time at most, so a long move keeps no more than a move of
// one screen does.
void Pager::down(size_t rows) {
    while (rows > 0) {
        const size_t step = std::min(rows, geometry_.rows);
        rows -= step;
        fill_below(step + geometry_.rows);
        const size_t below = rows_from_top();
        // The rows that may still scroll in. With 30 rows from the top on a screen of 24, `room`
        // is 6, so a step of 10 moves by 6 and the loop ends: the last row is at the bottom.
        const size_t room = below > geometry_.rows ? below - geometry_.rows : 0;
        top_ += std::min(step, room);
        fill_below(geometry_.rows);
        trim();
        if (room < step) break;
    }
}

void Pager::up(size_t rows) {
    while (rows > 0) {
        const size_t step = std::min(rows, geometry_.rows);
        rows -= step;
        while (top_ < step && load_before()) {
        }
        // Noted before `top_` is lowered: load_before() had nothing more to give, so the
        // document's start is reached and further steps are pointless.
        const bool short_of = top_ < step;
        top_ -= std::min(top_, step);
        trim();
        if (short_of) break;
    }
}

void Pager::resize(Geometry geometry) {
    geometry.rows = std::max<size_t>(geometry.rows, 1);
    geometry.cols = std::max<size_t>(geometry.cols, 1);
    if (geometry.cols == geometry_.cols && geometry.rows == geometry_.rows) return;
    const bool reflow = geometry.cols != geometry_.cols;
    geometry_ = geometry;
    if (blocks_.empty()) return;
    // The width decides where rows break, so with the same width the kept rows still hold.
    if (!reflow) {
        clamp();
        return;
    }
    // The row that begins with the character at the top now.
    size_t at = top_, i = 0;
    while (at >= blocks_[i].size() && i + 1 < blocks_.size()) at -= blocks_[i++].size();
    const Block &top = blocks_[i];
    const bool rule = top.rows[at].rule;
    const uint32_t chars = top.rows[at].chars;
    // Copies, since clearing the blocks destroys `top`. The character count finds the place again
    // because it does not depend on the width, as a row number would.
    Mark m = top.mark, after = top.after;
    uint64_t offset = top.offset;
    const std::shared_ptr<const twdoc::Paragraph> shared = top.paragraph;
    blocks_.clear();
    const twdoc::Paragraph *p = shared.get();
    // A block that is a whole paragraph kept no copy of it, so the paragraph is read again from
    // its mark.
    if (!p) {
        stream_.go_to(m);
        p = stream_.next(m, after, offset);
    }
    if (!p) {
        home();
        return;
    }
    Block b = make_block(*p, m, after, offset, shared);
    if (b.last) {
        // Found before the call, because `b` is moved from in the argument list.
        const size_t row = rule ? 0 : b.row_of(chars);
        show_at(std::move(b), row);
        return;
    }
    // A long paragraph: the slice from the row that shows the character.
    const uint64_t row = rule ? 0 : layouter_.row_of(*p, geometry_.cols, rule_before(*p, m), chars);
    // With slices of 100 rows, row 40 is shown from the slice at hand, while row 340 gets a slice
    // of its own that begins with it.
    if (row >= b.size()) b = make_block(*p, m, after, offset, b.paragraph, row);
    show_at(std::move(b), row >= b.first ? static_cast<size_t>(row - b.first) : 0);
}

// Loads forward until the last row is kept, asking `progress` before each step. When stopped, it
// shows the last screen of what was loaded so far.
Pager::Outcome Pager::end(Progress &progress) {
    if (blocks_.empty()) return Outcome::done;
    const uint64_t size = std::max<uint64_t>(size_, 1);
    bool stopped = false;
    while (!last_loaded()) {
        if (progress.stop(static_cast<double>(blocks_.back().offset) / static_cast<double>(size))) {
            stopped = true;
            break;
        }
        if (!load_after(true)) break;
        // Only the last screen and a little more stay.
        size_t total = 0;
        for (const Block &b : blocks_) total += b.size();
        while (blocks_.size() > 1 && total - blocks_.front().size() >= 2 * geometry_.rows) {
            total -= blocks_.front().size();
            blocks_.pop_front();
        }
    }
    size_t total = 0;
    for (const Block &b : blocks_) total += b.size();
    // Blocks have left the front without `top_` following, so it is set anew from the rows that
    // are left.
    top_ = total > geometry_.rows ? total - geometry_.rows : 0;
    clamp();
    return stopped ? Outcome::stopped : Outcome::done;
}

std::optional<Block> Pager::search_paragraph(const Pattern &pattern, bool forward, const twdoc::Paragraph &p,
                                             const Mark &mark, const Mark &after, uint64_t offset,
                                             std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from,
                                             uint64_t until, size_t &row) {
    // Searches rows `from` up to, but not including, `until`. Forward it takes the first hit,
    // backward the last, and `row` is the hit's row within the slice returned, not within the
    // paragraph.
    Block b;
    b.mark = mark;
    b.after = after;
    b.offset = offset;
    std::optional<Block> found;
    // Slice by slice in one pass over the paragraph; forward from the slice
    // that holds row `from`, back from the first.
    const uint64_t start = forward ? from - std::min<uint64_t>(from, 1) : 0;
    layouter_.lay_out_overlapping(p, geometry_.cols, rule_before(p, mark), start, slice_rows(), b, [&](Block &slice) {
        // Slices overlap by a row, so the frontier may lie inside one. After rows 0 to 99 it
        // stands at 100; the next slice starts at 99, so `seen` is 1 and counting goes on from row
        // 100.
        if (slice.first + slice.size() > frontier_rows_) {
            // Only the rows not read before count for the anchors.
            const uint64_t seen = frontier_rows_ > slice.first ? frontier_rows_ - slice.first : 0;
            if (seen <= slice.size()) note_frontier(slice.mark, slice.first + seen, slice.size() - seen, slice.last);
        } else if (slice.last) {
            // No new rows, but the paragraph's end: without this call the frontier would stay in
            // this paragraph and later ones would get no anchors.
            note_frontier(slice.mark, frontier_rows_, 0, true);
        }
        const std::vector<Hit> &hits = pattern.hits(slice);
        if (forward) {
            for (const Hit &h : hits) {
                if (slice.first + h.row >= from) {
                    row = h.row;
                    found = slice;
                    return false;
                }
            }
            return true;
        }
        for (auto h = hits.rbegin(); h != hits.rend(); ++h) {
            if (slice.first + h->row < until) {
                row = h->row;
                // A copy, as the next slice replaces the rows in `slice`. A hit in a later slice
                // overwrites this one, so the last hit before `until` is left.
                found = slice;
                break;
            }
        }
        return slice.first + slice.size() < until;
    });
    if (found) share(*found, p, std::move(shared));
    return found;
}

// Brings the next hit's row to the top. `including_top` matters only forward; backward, the top
// row is never a match. Until something is found, blocks and `top_` stay as they are, so a stopped
// or failed search leaves the screen in place.
Pager::Outcome Pager::search(const Pattern &pattern, bool forward, bool including_top, Progress &progress) {
    if (blocks_.empty()) return Outcome::not_found;
    size_t at = top_, i = 0;
    while (at >= blocks_[i].size() && i + 1 < blocks_.size()) at -= blocks_[i++].size();
    const uint64_t size = std::max<uint64_t>(size_, 1);
    // The row to bring to the top, as a global row of the kept blocks.
    const auto to_top = [&](size_t block, size_t row) {
        size_t g = row;
        for (size_t k = 0; k < block; ++k) g += blocks_[k].size();
        top_ = g;
        clamp();
        return Outcome::done;
    };
    const auto show = [&](std::optional<Block> &found, size_t row) {
        show_at(std::move(*found), row);
        return Outcome::done;
    };
    size_t row = 0;
    if (forward) {
        // The kept blocks: a whole paragraph's hits, or the rest of a long
        // one's in slices that overlap (those kept do not).
        for (size_t k = i; k < blocks_.size();) {
            const Block &b = blocks_[k];
            if (b.first == 0 && b.last) {
                for (const Hit &h : pattern.hits(blocks_[k])) {
                    if (k > i || h.row > at || (including_top && h.row == at)) return to_top(k, h.row);
                }
                ++k;
                continue;
            }
            // The search runs to the paragraph's end, also past the slices kept, which is why the
            // loop then skips every block of the same paragraph.
            const uint64_t from = k == i ? b.first + at + (including_top ? 0 : 1) : b.first;
            std::optional<Block> found = search_paragraph(pattern, true, b, from, UINT64_MAX, row);
            if (found) return show(found, row);
            const uint64_t ordinal = b.mark.ordinal;
            while (k < blocks_.size() && blocks_[k].mark.ordinal == ordinal) ++k;
        }
        // On past the kept blocks.
        if (last_loaded()) return Outcome::not_found;
        // `after` leads to the next paragraph even when the last block is a slice from the middle
        // of one: the rest of that paragraph was searched above.
        stream_.go_to(blocks_.back().after);
        uint64_t reached = blocks_.back().offset;
        for (;;) {
            if (progress.stop(static_cast<double>(reached) / static_cast<double>(size))) return Outcome::stopped;
            Mark mark, after;
            const twdoc::Paragraph *p = stream_.next(mark, after, reached);
            if (!p) return Outcome::not_found;
            std::optional<Block> found = search_paragraph(pattern, true, *p, mark, after, reached, nullptr, 0,
                                                          UINT64_MAX, row);
            if (found) return show(found, row);
        }
    }
    // Backward: the kept blocks first (all of a long paragraph before them),
    // then from anchor to anchor.
    for (size_t k = i + 1; k-- > 0;) {
        const Block &b = blocks_[k];
        if (b.first == 0 && b.last) {
            const auto &hits = pattern.hits(blocks_[k]);
            for (auto h = hits.rbegin(); h != hits.rend(); ++h)
                if (k < i || h->row < at) return to_top(k, h->row);
            continue;
        }
        // The search starts at row 0 of the paragraph, so it also covers the rows before the first
        // slice kept.
        const uint64_t until = k == i ? b.first + at : b.first + b.size();
        std::optional<Block> found = search_paragraph(pattern, false, b, 0, until, row);
        if (found) return show(found, row);
        const uint64_t ordinal = b.mark.ordinal;
        while (k > 0 && blocks_[k - 1].mark.ordinal == ordinal) --k;
    }
    uint64_t until = blocks_.front().mark.ordinal;
    const double span = static_cast<double>(std::max<uint64_t>(until, 1));
    while (until > 0) {
        if (progress.stop(1.0 - static_cast<double>(until) / span)) return Outcome::stopped;
        const Anchor &a = anchor_before(until);
        const uint64_t from = a.ordinal;
        stream_.go_to(mark_of(a));
        std::optional<Block> found;
        size_t found_row = 0;
        while (stream_.next_ordinal() < until) {
            Mark mark, after;
            uint64_t offset = 0;
            const twdoc::Paragraph *p = stream_.next(mark, after, offset);
            if (!p) break;
            std::optional<Block> b = search_paragraph(pattern, false, *p, mark, after, offset, nullptr, 0,
                                                      UINT64_MAX, row);
            if (b) {
                found_row = row;
                // Reading goes forward within the stretch, so each later hit replaces the one
                // before and the nearest to the screen is left.
                found = std::move(b);
            }
        }
        if (found) return show(found, found_row);
        // The next stretch ends where this one began. With anchors at 0, 7 and 15 and the front
        // block at 20, paragraphs 15 to 19 are searched first, then 7 to 14, then 0 to 6.
        until = from;
    }
    return Outcome::not_found;
}

// ---------------------------------------------------------------------------
// What the screen shows

std::vector<Pager::Shown> Pager::screen() {
    // The result points into `blocks_`, so it must not be used after a move that drops or replaces
    // blocks. It has fewer rows than the screen when the document is shorter.
    fill_below(geometry_.rows);
    std::vector<Shown> out;
    size_t at = top_;
    for (Block &b : blocks_) {
        if (at >= b.size()) {
            at -= b.size();
            continue;
        }
        for (size_t r = at; r < b.size() && out.size() < geometry_.rows; ++r) out.push_back(Shown{&b, r});
        at = 0;
        if (out.size() >= geometry_.rows) break;
    }
    return out;
}

const Block *Pager::top_block() {
    size_t at = top_;
    for (const Block &b : blocks_) {
        if (at < b.size()) return &b;
        at -= b.size();
    }
    return blocks_.empty() ? nullptr : &blocks_.back();
}

bool Pager::at_end() {
    // One row more than the screen, to learn whether anything follows: at 24 rows, a 25th from the
    // top means this is not the end.
    fill_below(geometry_.rows + 1);
    return last_loaded() && rows_from_top() <= geometry_.rows;
}

double Pager::fraction() {
    const std::vector<Shown> shown = screen();
    if (shown.empty()) return 1.0;
    // The end is decided by the rows, not by the offset below, which belongs to a whole block and
    // not to the row shown.
    if (at_end()) return 1.0;
    const uint64_t size = std::max<uint64_t>(size_, 1);
    return std::min(1.0, static_cast<double>(shown.back().block->offset) / static_cast<double>(size));
}

}  // namespace twless
