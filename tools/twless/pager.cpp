// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "pager.h"

#include <algorithm>

namespace twless {

namespace {

// Between two looks at the progress of a walk: paragraphs, bytes.
constexpr unsigned kWalkParagraphs = 64;
// The second limit matters for large paragraphs, of which 64 could take long to read.
constexpr uint64_t kWalkBytes = 1 << 20;

}  // namespace

Pager::Pager(Stream &stream, Layouter &layouter, uint64_t document_size, Geometry geometry, bool running_texts)
    : stream_(stream), layouter_(layouter), size_(document_size), geometry_(geometry), running_texts_(running_texts) {
    // At least one row and one column, set before home() lays anything out: note_frontier takes a
    // remainder by the number of rows.
    geometry_.rows = std::max<size_t>(geometry_.rows, 1);
    geometry_.cols = std::max<size_t>(geometry_.cols, 1);
    home();
}

// ---------------------------------------------------------------------------
// Blocks and anchors

Frame Pager::frame_of(const twdoc::Paragraph &p, const Mark &mark) const {
    // A paragraph on page 4 after one on page 3 gets the rule of page 4, with running texts also
    // the footer of the page that ended and the header of its own. The first paragraph gets its
    // header even when no rule comes before it.
    Frame f;
    if (mark.end) {
        // Only the last page's footer.
        f.text = false;
        if (running_texts_ && mark.running) f.before_rule = mark.running->footer_paragraph.get();
        return f;
    }
    const bool rule = p.page != mark.prev_page;
    if (rule) f.rule_page = p.page;
    if (running_texts_) {
        if (rule && mark.ended) f.before_rule = mark.ended->footer_paragraph.get();
        if ((rule || mark.ordinal == 0) && mark.running) f.after_rule = mark.running->header_paragraph.get();
    }
    return f;
}

// Lays out one slice of at most slice_rows() rows from row `first`; b.last tells whether the
// paragraph ends in it. Each slice made here is reported to note_frontier, which ignores rows it
// has seen already.
Block Pager::make_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                        std::shared_ptr<const twdoc::Paragraph> shared, uint64_t first) {
    Block b;
    b.mark = mark;
    b.after = after;
    b.offset = offset;
    layouter_.lay_out(p, geometry_, frame_of(p, mark), first, slice_rows(), b);
    ++laid_out_;
    share(b, p, std::move(shared));
    note_frontier(b.mark, offset, b.first, b.size(), b.last);
    last_page_ = std::max(last_page_, p.page);
    return b;
}

// The end of a paragraph from row `from` on. With slices of 100 rows and `from` 0, a paragraph of
// 1000 rows gives rows 900 to 999, and rows 100 to 899 are only counted; one of 150 rows gives
// rows 100 to 149, as the second slice starts no earlier than the first one's end.
Block Pager::tail_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                        std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from) {
    Block b = make_block(p, mark, after, offset, shared, from);
    if (b.last) return b;
    const uint64_t total = layouter_.count(p, geometry_, frame_of(p, mark));
    const uint64_t first = std::max(b.first + b.size(), total - std::min<uint64_t>(total, slice_rows()));
    // The rows passed over count for the anchors as rows read.
    note_frontier(mark, offset, b.first + b.size(), first - (b.first + b.size()), false);
    // `b` did not reach the end, so share has given it the paragraph, and this slice uses the same
    // one without another copy.
    return make_block(p, mark, after, offset, b.paragraph, first);
}

// A slice keeps its paragraph; a whole paragraph needs nothing more.
void Pager::share(Block &b, const twdoc::Paragraph &p, std::shared_ptr<const twdoc::Paragraph> shared) {
    // load_after, load_before and resize lay out more of a long paragraph from this pointer,
    // without going back to the stream.
    if (b.first == 0 && b.last) return;
    b.paragraph = shared ? std::move(shared) : std::make_shared<const twdoc::Paragraph>(p);
}

// Compared by pointer, not by content. A Running that is neither of the last two is appended.
uint32_t Pager::running_index(const std::shared_ptr<const Running> &r) {
    // Runnings come in order: an anchor's is the last kept, or the one
    // before it (the texts its page's predecessor ended with).
    for (size_t back = 0; back < 2 && back < runnings_.size(); ++back)
        if (runnings_[runnings_.size() - 1 - back] == r) return static_cast<uint32_t>(runnings_.size() - 1 - back);
    runnings_.push_back(r);
    return static_cast<uint32_t>(runnings_.size() - 1);
}

// The frontier is the first row not yet counted: row frontier_rows_ of paragraph frontier_. Rows
// count only when they start exactly there, so laying out known rows again, or rows beyond a gap,
// adds no anchor, and the anchors stay in the order of the document, about one to a screen of
// rows.
void Pager::note_frontier(const Mark &mark, uint64_t offset, uint64_t from, uint64_t n, bool last) {
    if (mark.ordinal != frontier_ || from != frontier_rows_) return;
    frontier_rows_ += n;
    for (uint64_t r = 0; r < n; ++r) {
        // A page that begins in the paragraph of the last anchor has it, as
        // one that begins in the rows of the document's end.
        if (mark.end || (!anchors_.empty() && anchors_.back().ordinal == mark.ordinal)) {
            // An anchor leads to the start of a paragraph, so a second one in the same paragraph
            // would add nothing, and the remaining rows are added at once. With 23 rows to a
            // screen, a paragraph of 1000 rows that got its anchor at its first row leaves (1 +
            // 999) % 23 = 11.
            since_anchor_ = static_cast<size_t>((since_anchor_ + (n - r)) % geometry_.rows);
            break;
        }
        if (since_anchor_ == 0) {
            const twdoc::Position &pos = mark.position;
            // A format is stored when it differs from the last one stored, and anchors refer to it
            // by index; the fingerprint is kept once for all anchors.
            if (formats_.empty() || formats_.back() != pos.format()) formats_.push_back(pos.format());
            if (!fingerprint_) fingerprint_ = pos.fingerprint();
            // Stored one higher, so that 0 means no ended page; mark_of takes the one off again.
            // It is looked up before mark.running because its texts are the older ones.
            const uint32_t ended = mark.ended ? running_index(mark.ended) + 1 : 0;
            const uint32_t running = running_index(mark.running);
            anchors_.push_back(Anchor{pos.block(), static_cast<uint32_t>(mark.ordinal), pos.page(), pos.skip(),
                                      mark.page, mark.prev_page, running, ended,
                                      static_cast<uint32_t>(formats_.size() - 1), static_cast<uint32_t>(offset)});
        }
        // Not a test for equality: a resize can make the screen shorter than the rows already
        // counted.
        if (++since_anchor_ >= geometry_.rows) since_anchor_ = 0;
    }
    // The frontier moves on to the next paragraph, while since_anchor_ carries over, so short
    // paragraphs share an anchor.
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

size_t Pager::bytes_kept() const {
    size_t n = 0;
    for (const Block &b : blocks_) n += b.text.size();
    return n;
}

// Rebuilds what note_frontier packed. The mark of the document's end never gets an anchor, so
// `end` is not set here.
Mark Pager::mark_of(const Anchor &a) const {
    Mark m;
    m.position = twdoc::Position(a.block, fingerprint_, a.page, a.skip, formats_[a.format]);
    m.ordinal = a.ordinal;
    m.page = a.paragraph_page;
    m.prev_page = a.prev_page;
    m.running = runnings_[a.running];
    if (a.ended) m.ended = runnings_[a.ended - 1];
    return m;
}

const Pager::Anchor &Pager::anchor_before(uint64_t ordinal) const {
    // The first anchor is the document's first paragraph, so one lies before
    // any later paragraph.
    const auto it = std::lower_bound(anchors_.begin(), anchors_.end(), ordinal,
                                     [](const Anchor &a, uint64_t o) { return uint64_t{a.ordinal} < o; });
    // Strictly before: with anchors at 0, 12 and 30, ordinal 30 gives 12 and ordinal 31 gives 30.
    // Ordinal 0 must not be asked for; load_before and the backward search both stop before that.
    return *(it - 1);
}

// `before` must hold for a leading run of the anchors and for none after it, as the search is
// binary. Null means that no anchor qualifies, and walk then starts at the document's start.
template <class Before>
const Pager::Anchor *Pager::last_anchor(Before before) const {
    const auto it = std::partition_point(anchors_.begin(), anchors_.end(), before);
    return it == anchors_.begin() ? nullptr : &*(it - 1);
}

// ---------------------------------------------------------------------------
// The blocks around the screen

bool Pager::last_loaded() const {
    // False as long as the stream does not know its total, even if the last paragraph happens to
    // be kept. With a total of 10, the last block must end paragraph 9.
    if (blocks_.empty()) return stream_.total() && *stream_.total() == 0;
    return blocks_.back().last && stream_.total() && blocks_.back().mark.ordinal + 1 >= *stream_.total();
}

// Appends the next slice of the last block's paragraph, or else the next paragraph; false when
// there is nothing more. With `tail` the rows may jump ahead to the paragraph's end.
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
    if (blocks_.empty())
        stream_.go_to(stream_.start());
    else
        stream_.go_to(blocks_.back().after);
    Mark mark, after;
    uint64_t offset = 0;
    const twdoc::Paragraph *p = stream_.next(mark, after, offset);
    if (!p) return false;
    Block next = tail ? tail_block(*p, mark, after, offset, nullptr, 0) : make_block(*p, mark, after, offset);
    // tail_block passed over the paragraph's first rows, so the blocks before no longer adjoin it.
    if (next.first != 0) blocks_.clear();
    blocks_.push_back(std::move(next));
    return true;
}

// Puts rows before the first block and adds their number to top_, so the screen keeps showing the
// same rows. False at the document's start.
bool Pager::load_before() {
    if (blocks_.empty()) return false;
    if (blocks_.front().first > 0) {
        // Back in the same paragraph.
        const Block &f = blocks_.front();
        const uint64_t until = f.first;
        // With slices of 100 rows, a block that begins at row 130 gets rows 30 to 129 before it,
        // and one that begins at row 60 gets rows 0 to 59.
        const uint64_t first = until - std::min<uint64_t>(until, slice_rows());
        Block b;
        b.mark = f.mark;
        b.after = f.after;
        b.offset = f.offset;
        const std::shared_ptr<const twdoc::Paragraph> p = f.paragraph;
        layouter_.lay_out(*p, geometry_, frame_of(*p, b.mark), first, static_cast<size_t>(until - first), b);
        ++laid_out_;
        // The rows of the block after it belong to the same paragraph, so this one cannot be its
        // end.
        b.last = false;
        b.paragraph = p;
        top_ += b.size();
        blocks_.push_front(std::move(b));
        return true;
    }
    if (blocks_.front().mark.ordinal == 0) return false;
    const uint64_t until = blocks_.front().mark.ordinal;
    // Going back means reading forward from the nearest anchor before the first kept paragraph.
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
        // Rows at the front go while two screens remain without them. At 23 rows a screen, blocks
        // of 30, 20 and 30 rows lose the first (50 left, at least 46) but not the second (30
        // left).
        while (read.size() > 1 && rows - read.front().size() >= 2 * geometry_.rows) {
            rows -= read.front().size();
            read.pop_front();
        }
    }
    // From the last to the first, since each goes to the front.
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

// Whole blocks are loaded, so there may be more rows than asked for; fewer means that nothing more
// could be loaded.
void Pager::fill_below(size_t rows) {
    while (rows_from_top() < rows && load_after()) {
    }
}

// Keeps about a screen of rows on either side of the screen.
void Pager::trim() {
    const size_t keep = geometry_.rows;
    // At 23 rows a screen, a first block of 30 rows goes once top_ is 53, which leaves 23 rows
    // above the screen.
    while (blocks_.size() > 1 && top_ >= blocks_.front().size() + keep) {
        top_ -= blocks_.front().size();
        blocks_.pop_front();
    }
    size_t total = 0;
    for (const Block &b : blocks_) total += b.size();
    // A block at the end goes only if the screen and two more screens below it remain. One block
    // stays in any case.
    while (blocks_.size() > 1 && total - blocks_.back().size() >= top_ + 2 * geometry_.rows + keep) {
        total -= blocks_.back().size();
        blocks_.pop_back();
    }
}

// The screen is full unless the whole document is shorter.
void Pager::clamp() {
    // Filling comes first: only then does a shortage mean that the document has ended.
    fill_below(geometry_.rows);
    const size_t below = rows_from_top();
    if (below < geometry_.rows) {
        // With 23 rows to a screen and 10 left from the top on, the top has to go up by 13.
        // load_before raises top_ by the rows it adds, so the subtraction holds however many
        // blocks it loads.
        size_t want = geometry_.rows - below;
        while (top_ < want && load_before()) {
        }
        top_ -= std::min(top_, want);
    }
    trim();
}

// Replaces all kept blocks by `b`. Near the document's end clamp moves the top up, so `row` may
// then appear further down the screen.
void Pager::show_at(Block b, size_t row) {
    blocks_.clear();
    blocks_.push_back(std::move(b));
    top_ = row;
    clamp();
}

size_t Pager::top_index(size_t &row) const {
    // With blocks of 10, 5 and 20 rows, top_ 17 is row 2 of block 2. There must be at least one
    // block.
    size_t at = top_, i = 0;
    while (at >= blocks_[i].size() && i + 1 < blocks_.size()) at -= blocks_[i++].size();
    row = at;
    return i;
}

// ---------------------------------------------------------------------------
// Moving

void Pager::home() {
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
        // Enough for a full screen after the step. If 30 rows are there from the top on, on a
        // screen of 23, a step of 10 is cut to 7 and the loop ends, as the document does.
        fill_below(step + geometry_.rows);
        const size_t below = rows_from_top();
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
        // Noted before top_ is lowered: too few rows above, even after loading, means that the
        // document's start is reached.
        const bool short_of = top_ < step;
        top_ -= std::min(top_, step);
        trim();
        if (short_of) break;
    }
}

// The place is kept as a character and not as a row, because row numbers change with the screen's
// width.
std::optional<Pager::Place> Pager::place() {
    if (blocks_.empty()) return std::nullopt;
    size_t at = 0;
    const Block &top = blocks_[top_index(at)];
    if (top.rows.empty()) return Place{top.mark, 0, true};
    return Place{top.mark, top.rows[at].chars, top.rows[at].frame};
}

// Goes to the document's start if no paragraph can be read at the mark.
void Pager::show(const Place &place) {
    stream_.go_to(place.mark);
    Mark m, after;
    uint64_t offset = 0;
    const twdoc::Paragraph *p = stream_.next(m, after, offset);
    if (!p) {
        home();
        return;
    }
    Block b = make_block(*p, m, after, offset);
    if (b.last) {
        const size_t row = place.frame ? 0 : b.row_of(place.chars);
        show_at(std::move(b), row);
        return;
    }
    // A long paragraph: the slice from the row that shows the character.
    const uint64_t row = place.frame ? 0 : layouter_.row_of(*p, geometry_, frame_of(*p, m), place.chars);
    // If the first slice has 100 rows, row 40 is shown from that slice, while row 250 gets a slice
    // of its own that begins with it.
    if (row >= b.size()) b = make_block(*p, m, after, offset, b.paragraph, row);
    show_at(std::move(b), row >= b.first ? static_cast<size_t>(row - b.first) : 0);
}

void Pager::resize(Geometry geometry) {
    geometry.rows = std::max<size_t>(geometry.rows, 1);
    geometry.cols = std::max<size_t>(geometry.cols, 1);
    if (geometry.cols == geometry_.cols && geometry.rows == geometry_.rows && geometry.chop == geometry_.chop) return;
    // Only a new width or chopping changes the rows; a new height just needs clamp. The anchors
    // name paragraphs and not rows, so they serve after either.
    const bool reflow = geometry.cols != geometry_.cols || geometry.chop != geometry_.chop;
    if (blocks_.empty() || !reflow) {
        geometry_ = geometry;
        if (!blocks_.empty()) clamp();
        return;
    }
    // The row that begins with the character at the top now.
    size_t at = 0;
    const Block &top = blocks_[top_index(at)];
    // Copied, with what follows, before geometry_ changes and the blocks are cleared, as `top`
    // refers to one of them.
    const Place place{top.mark, top.rows[at].chars, top.rows[at].frame};
    const std::shared_ptr<const twdoc::Paragraph> shared = top.paragraph;
    const Mark after = top.after;
    const uint64_t offset = top.offset;
    geometry_ = geometry;
    blocks_.clear();
    if (!shared) {
        show(place);
        return;
    }
    // A slice's paragraph is at hand: laid out again without reading it.
    const twdoc::Paragraph &p = *shared;
    Block b = make_block(p, place.mark, after, offset, shared);
    const uint64_t row = place.frame ? 0 : layouter_.row_of(p, geometry_, frame_of(p, place.mark), place.chars);
    if (!b.last && row >= b.size()) b = make_block(p, place.mark, after, offset, shared, row);
    show_at(std::move(b), row >= b.first ? static_cast<size_t>(row - b.first) : 0);
}

// ---------------------------------------------------------------------------
// Walks: G and the jumps

void Pager::show_last(const Read &last) {
    // Shows the screen that ends with the last row of the paragraph at last.mark. If its tail has
    // 40 rows, a screen of 23 begins at row 17; if it is shorter than the screen, clamp loads what
    // comes before.
    stream_.go_to(last.mark);
    Mark m, after;
    uint64_t offset = 0;
    const twdoc::Paragraph *p = stream_.next(m, after, offset);
    if (!p) {
        home();
        return;
    }
    Block b = tail_block(*p, m, after, offset, nullptr, 0);
    blocks_.clear();
    top_ = b.size() > geometry_.rows ? b.size() - geometry_.rows : 0;
    blocks_.push_back(std::move(b));
    clamp();
}

// Reads on from an anchor until `reached` accepts a paragraph, which then goes to the top of the
// screen. At the document's end or when stopped, the last paragraph read is shown at the bottom
// instead, and the outcome tells which it was.
template <class Reached>
Pager::Outcome Pager::walk(const Anchor *from, Reached reached, Progress &progress) {
    stream_.go_to(from ? mark_of(*from) : stream_.start());
    // The paragraphs on the way are only counted, so they are read skimmed;
    // the one shown is read again whole.
    struct Skim {
        Stream &s;
        explicit Skim(Stream &s) : s(s) { s.skim(true); }
        // Ends the skimming on every way out, an exception included.
        ~Skim() { s.skim(false); }
    } skim(stream_);
    const double size = static_cast<double>(std::max<uint64_t>(size_, 1));
    // Two marks in turn: the paragraph read and the one before, which keep
    // their buffers from one paragraph to the next.
    Read reads[2];
    size_t at = 0;
    bool any = false;
    uint64_t checked_at = 0;
    unsigned since_check = 0;
    Outcome outcome = Outcome::not_found;
    for (;; at ^= 1) {
        Read &r = reads[at];
        const twdoc::Paragraph *p = stream_.next(r.mark, r.offset);
        if (!p) {
            // The failed read took the other slot, so the index goes back to the one that holds
            // the last paragraph.
            at ^= 1;  // the last one read
            break;
        }
        any = true;
        last_page_ = std::max(last_page_, p->page);
        // Paragraphs before the frontier are counted already, so only this one needs measuring. If
        // 100 of its 250 rows were seen, the other 150 are added.
        if (r.mark.ordinal == frontier_) {
            const uint64_t rows = layouter_.count(*p, geometry_, frame_of(*p, r.mark));
            note_frontier(r.mark, r.offset, frontier_rows_, rows - std::min(rows, frontier_rows_), true);
        }
        if (reached(r.mark, r.offset)) {
            // Switched off before the paragraph is read again, since the destructor runs too late
            // for that.
            stream_.skim(false);
            stream_.go_to(r.mark);
            Mark m, after;
            uint64_t offset = 0;
            const twdoc::Paragraph *whole = stream_.next(m, after, offset);
            if (!whole) {
                home();
                return Outcome::done;
            }
            show_at(make_block(*whole, r.mark, after, r.offset), 0);
            return Outcome::done;
        }
        if (++since_check >= kWalkParagraphs || r.offset - checked_at >= kWalkBytes) {
            since_check = 0;
            checked_at = r.offset;
            if (progress.stop(static_cast<double>(r.offset) / size)) {
                outcome = Outcome::stopped;
                break;
            }
        }
    }
    stream_.skim(false);
    if (any)
        show_last(reads[at]);
    else if (blocks_.empty())
        home();
    return outcome;
}

Pager::Outcome Pager::end(Progress &progress) {
    if (blocks_.empty()) return Outcome::done;
    // No reading is needed: the top moves to one screen before the last kept row.
    if (last_loaded()) {
        // On the screen already, or about it.
        size_t total = 0;
        for (const Block &b : blocks_) total += b.size();
        top_ = total > geometry_.rows ? total - geometry_.rows : 0;
        clamp();
        return Outcome::done;
    }
    const Anchor *from = anchors_.empty() ? nullptr : &anchors_.back();
    // The condition never holds, so the walk runs to the document's end and answers not_found,
    // which counts as done here.
    const Outcome o = walk(from, [](const Mark &, uint64_t) { return false; }, progress);
    return o == Outcome::stopped ? o : Outcome::done;
}

Pager::Outcome Pager::to_fraction(double fraction, Progress &progress) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction <= 0.0) {
        home();
        return Outcome::done;
    }
    // A byte offset: a quarter of 200000 bytes is 50000, and the first paragraph that begins there
    // or later goes to the top.
    const uint64_t target = static_cast<uint64_t>(fraction * static_cast<double>(size_));
    const Anchor *from = last_anchor([&](const Anchor &a) { return a.offset < target; });
    return walk(from, [&](const Mark &, uint64_t offset) { return offset >= target; }, progress);
}

Pager::Outcome Pager::to_paragraph(uint64_t ordinal, Progress &progress) {
    // The anchor may be that of the paragraph itself. The end's mark is not accepted, so a number
    // past the last paragraph gives not_found.
    const Anchor *from = last_anchor([&](const Anchor &a) { return a.ordinal <= ordinal; });
    return walk(from, [&](const Mark &m, uint64_t) { return !m.end && m.ordinal >= ordinal; }, progress);
}

Pager::Outcome Pager::to_page(uint32_t page, Progress &progress) {
    // Strictly before the page, since an anchor on the page may lie after its first paragraph:
    // with anchors on pages 3, 5 and 5, a jump to page 5 starts from page 3.
    const Anchor *from = last_anchor([&](const Anchor &a) { return a.paragraph_page < page; });
    return walk(from, [&](const Mark &m, uint64_t) { return !m.end && m.page >= page; }, progress);
}

// ---------------------------------------------------------------------------
// Searches

std::optional<Block> Pager::search_paragraph(const Pattern &pattern, bool forward, const twdoc::Paragraph &p,
                                             const Mark &mark, const Mark &after, uint64_t offset,
                                             std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from,
                                             uint64_t until, size_t &row, Progress &progress, bool &stopped) {
    // Forward, the first hit at row `from` or later; backward, the last one before row `until`.
    // Both count in the paragraph's rows, while `row` is set to the row within the block returned.
    // Without a block, `stopped` tells an interrupted search from one that found nothing.
    Block b;
    b.mark = mark;
    b.after = after;
    b.offset = offset;
    std::optional<Block> found;
    last_page_ = std::max(last_page_, p.page);
    // Slice by slice in one pass over the paragraph; forward from the slice
    // that holds row `from`, back from the first.
    const uint64_t start = forward ? from - std::min<uint64_t>(from, 1) : 0;
    ++laid_out_;
    layouter_.lay_out_overlapping(p, geometry_, frame_of(p, mark), start, slice_rows(), b, [&](Block &slice) {
        // Slices overlap by a row. If 100 rows are counted and the slice holds rows 99 to 198, one
        // is taken off and 99 are reported from row 100 on.
        if (slice.first + slice.size() > frontier_rows_) {
            // Only the rows not read before count for the anchors.
            const uint64_t seen = frontier_rows_ > slice.first ? frontier_rows_ - slice.first : 0;
            if (seen <= slice.size())
                note_frontier(slice.mark, offset, slice.first + seen, slice.size() - seen, slice.last);
        } else if (slice.last) {
            // All rows were counted before, but the paragraph's end still has to move the frontier
            // on.
            note_frontier(slice.mark, offset, frontier_rows_, 0, true);
        }
        const std::vector<Hit> *hits = pattern.hits(slice, progress);
        if (!hits) {
            stopped = true;
            return false;
        }
        if (forward) {
            for (const Hit &h : *hits) {
                if (slice.first + h.row >= from) {
                    row = h.row;
                    // A copy, since the block is reused from slice to slice; returning false ends
                    // the layout.
                    found = slice;
                    return false;
                }
            }
            return true;
        }
        for (auto h = hits->rbegin(); h != hits->rend(); ++h) {
            if (slice.first + h->row < until) {
                row = h->row;
                // A hit in a later slice replaces this one, so the last before `until` is what
                // remains.
                found = slice;
                break;
            }
        }
        return slice.first + slice.size() < until;
    });
    if (found) share(*found, p, std::move(shared));
    return found;
}

// Looks through the kept blocks from the top of the screen first and then reads on in the
// direction asked. The screen moves only when there is a hit.
Pager::Outcome Pager::search(const Pattern &pattern, bool forward, bool including_top, Progress &progress) {
    if (blocks_.empty()) return Outcome::not_found;
    size_t at = 0;
    const size_t i = top_index(at);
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
    bool stopped = false;
    if (forward) {
        // The kept blocks: a whole paragraph's hits, or the rest of a long
        // one's in slices that overlap (those kept do not).
        for (size_t k = i; k < blocks_.size();) {
            const Block &b = blocks_[k];
            if (b.first == 0 && b.last) {
                const std::vector<Hit> *hits = pattern.hits(blocks_[k], progress);
                if (!hits) return Outcome::stopped;
                for (const Hit &h : *hits) {
                    // In the top block only the rows below the top count, or the top row too if
                    // asked for; in later blocks every hit does.
                    if (k > i || h.row > at || (including_top && h.row == at)) return to_top(k, h.row);
                }
                ++k;
                continue;
            }
            const uint64_t from = k == i ? b.first + at + (including_top ? 0 : 1) : b.first;
            std::optional<Block> found = search_paragraph(pattern, true, b, from, UINT64_MAX, row, progress, stopped);
            if (found) return show(found, row);
            if (stopped) return Outcome::stopped;
            // The paragraph has been searched to its end, past what the blocks hold, so its other
            // slices are skipped.
            const uint64_t ordinal = b.mark.ordinal;
            while (k < blocks_.size() && blocks_[k].mark.ordinal == ordinal) ++k;
        }
        // On past the kept blocks.
        if (last_loaded()) return Outcome::not_found;
        // Right even if the last block is only a slice, as the rest of its paragraph was searched
        // above.
        stream_.go_to(blocks_.back().after);
        uint64_t reached = blocks_.back().offset;
        for (;;) {
            if (progress.stop(static_cast<double>(reached) / static_cast<double>(size))) return Outcome::stopped;
            Mark mark, after;
            const twdoc::Paragraph *p = stream_.next(mark, after, reached);
            if (!p) return Outcome::not_found;
            std::optional<Block> found = search_paragraph(pattern, true, *p, mark, after, reached, nullptr, 0,
                                                          UINT64_MAX, row, progress, stopped);
            if (found) return show(found, row);
            if (stopped) return Outcome::stopped;
        }
    }
    // Backward: the kept blocks first (all of a long paragraph before them),
    // then from anchor to anchor.
    for (size_t k = i + 1; k-- > 0;) {
        const Block &b = blocks_[k];
        if (b.first == 0 && b.last) {
            const std::vector<Hit> *hits = pattern.hits(blocks_[k], progress);
            if (!hits) return Outcome::stopped;
            for (auto h = hits->rbegin(); h != hits->rend(); ++h)
                if (k < i || h->row < at) return to_top(k, h->row);
            continue;
        }
        // In the top block the rows before the top, otherwise up to the block's end. The search
        // begins at the paragraph's row 0, so it also covers slices that are not kept.
        const uint64_t until = k == i ? b.first + at : b.first + b.size();
        std::optional<Block> found = search_paragraph(pattern, false, b, 0, until, row, progress, stopped);
        if (found) return show(found, row);
        if (stopped) return Outcome::stopped;
        const uint64_t ordinal = b.mark.ordinal;
        while (k > 0 && blocks_[k - 1].mark.ordinal == ordinal) --k;
    }
    uint64_t until = blocks_.front().mark.ordinal;
    const double span = static_cast<double>(std::max<uint64_t>(until, 1));
    while (until > 0) {
        if (progress.stop(1.0 - static_cast<double>(until) / span)) return Outcome::stopped;
        const Anchor &a = anchor_before(until);
        // Copied before the paragraphs are read, as the search may add anchors while `a` refers to
        // one of them.
        const uint64_t from = a.ordinal;
        stream_.go_to(mark_of(a));
        std::optional<Block> found;
        size_t found_row = 0;
        // With anchors at 0, 12 and 30 and `until` 35, paragraphs 30 to 34 are searched first,
        // then 12 to 29, then 0 to 11. Each stretch is read forward to its end, because a later
        // hit in it is nearer to the screen.
        while (stream_.next_ordinal() < until) {
            Mark mark, after;
            uint64_t offset = 0;
            const twdoc::Paragraph *p = stream_.next(mark, after, offset);
            if (!p) break;
            std::optional<Block> b = search_paragraph(pattern, false, *p, mark, after, offset, nullptr, 0,
                                                      UINT64_MAX, row, progress, stopped);
            if (stopped) return Outcome::stopped;
            if (b) {
                found_row = row;
                found = std::move(b);
            }
        }
        if (found) return show(found, found_row);
        until = from;
    }
    return Outcome::not_found;
}

// ---------------------------------------------------------------------------
// What the screen shows

std::vector<Pager::Shown> Pager::screen() {
    // The result points into the kept blocks, so it must not be used after a move that drops them.
    // It is shorter than the screen when the document is.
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
    // One row more than the screen holds: the attempt to load it is what shows whether anything
    // follows.
    fill_below(geometry_.rows + 1);
    return last_loaded() && rows_from_top() <= geometry_.rows;
}

bool Pager::fits() {
    // The first row of the first paragraph must also be at the top; a document without blocks fits
    // as well.
    return at_end() && (blocks_.empty() || (top_ == 0 && blocks_.front().mark.ordinal == 0 && blocks_.front().first == 0));
}

double Pager::fraction() {
    const std::vector<Shown> shown = screen();
    if (shown.empty()) return 1.0;
    if (at_end()) return 1.0;
    const uint64_t size = std::max<uint64_t>(size_, 1);
    // Measured by where the paragraph in the last row of the screen begins, so within a long
    // paragraph the value stays the same.
    return std::min(1.0, static_cast<double>(shown.back().block->offset) / static_cast<double>(size));
}

std::optional<uint64_t> Pager::paragraphs() const {
    const std::optional<uint64_t> total = stream_.total();
    if (!total) return std::nullopt;
    // The total counts the document's end as one more when it has a mark of its own.
    return *total - (stream_.end_marked() ? 1 : 0);
}

std::optional<uint32_t> Pager::pages() const {
    if (!stream_.total()) return std::nullopt;
    // Until the total is known this is just the highest page met so far, so no number is given.
    return last_page_;
}

}  // namespace twless
