/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The pager: which rows of the document the screen shows, and moving them.
//
// The document is a sequence of rows (paragraphs laid out to the screen's
// width). Only the rows on the screen and about a screen on either side are
// kept, as blocks of rows: whole paragraphs, or slices of a few screens of
// one longer than that, whose neighbouring slices are laid out again from
// the paragraph as the screen moves. Going on past them reads on; going back
// before them goes to a saved anchor and reads forward from it. Anchors are
// saved while the text is read for the first time, one for each screen page:
// the mark of the paragraph the page begins in (the filter's 44-byte block
// and a few numbers), which serves at any width. So the memory is the
// screen's rows and the anchors, and no move reads more than about a screen
// and a paragraph, except G, jumps and searches, which read as far as they
// have to, with a progress report that can stop them.
//
// G and the jumps (to a fraction of the file, a paragraph, a page) read past
// what was read before by counting each paragraph's rows from the widths of
// its lines, for the anchors, and lay out only the screen they come to; what
// was read before they reach through the anchors, reading at most a screen
// page from the nearest one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "block.h"
#include "layout.h"
#include "progress.h"
#include "search.h"
#include "stream.h"

namespace twless {

class Pager {
public:
    // `running_texts`: running headers and footers are shown whole, as rows
    // of the text (the stream marks the document's end for the last
    // footer).
    Pager(Stream &stream, Layouter &layouter, uint64_t document_size, Geometry geometry, bool running_texts = false);

    // Another size, or lines chopped instead of folded.
    void resize(Geometry geometry);
    const Geometry &geometry() const { return geometry_; }

    void down(size_t rows);
    void up(size_t rows);
    void home();
    enum class Outcome { done, stopped, not_found };
    // To the end of the document (its last screen). Stopped, it shows the
    // last screen it read.
    Outcome end(Progress &progress);
    // A paragraph at the top: the one whose reading reaches `fraction` of
    // the file (0 to 1), number `ordinal` (from 0), or the first of page
    // `page`. Past the document's end, the end and not_found; stopped, the
    // last screen read.
    Outcome to_fraction(double fraction, Progress &progress);
    Outcome to_paragraph(uint64_t ordinal, Progress &progress);
    Outcome to_page(uint32_t page, Progress &progress);
    // The next hit after the top row (forward; at or after it when
    // `including_top`) or the last one before it (backward), brought to the
    // top. Nothing moves unless one is found.
    Outcome search(const Pattern &pattern, bool forward, bool including_top, Progress &progress);

    // A place in the document that serves at any width: the paragraph, and
    // the character its row at the top begins with (or a row of its frame).
    struct Place {
        Mark mark;
        uint32_t chars = 0;
        bool frame = false;
    };
    // The top row's; none for an empty document.
    std::optional<Place> place();
    // The row that begins with the place's character at the top.
    void show(const Place &place);

    // What the screen shows, top to bottom: at most geometry().rows rows.
    struct Shown {
        Block *block;
        size_t row;
    };
    std::vector<Shown> screen();
    // The paragraph at the top; null for an empty document.
    const Block *top_block();
    // How far into the file the screen's last row lies (0 to 1), and whether
    // the document's last row is on the screen.
    double fraction();
    bool at_end();
    // The whole document is on the screen.
    bool fits();
    // Once the end has been read: the document's paragraphs and pages.
    std::optional<uint64_t> paragraphs() const;
    std::optional<uint32_t> pages() const;

    // For tests and the benchmark.
    size_t anchors() const { return anchors_.size(); }
    size_t blocks_kept() const { return blocks_.size(); }
    // The rows and the bytes of text the kept blocks hold.
    size_t rows_kept() const;
    size_t bytes_kept() const;
    // The most rows a slice of a paragraph holds.
    size_t slice_rows() const { return std::max<size_t>(4 * geometry_.rows, 128); }
    // Paragraphs laid out into rows since the pager began (the others were
    // only counted).
    uint64_t laid_out() const { return laid_out_; }

private:
    // 80 bytes. A document is smaller than 4 GiB and a paragraph takes at
    // least two bytes, so paragraph numbers and offsets fit 32 bits. The
    // running texts and the format in force are kept once for the anchors
    // that share them.
    struct Anchor {
        std::array<uint8_t, twdoc::Position::kBlockSize> block;
        uint32_t ordinal, page, skip, paragraph_page, prev_page, running, ended, format;
        uint32_t offset;  // how far the reading of the paragraph went
    };
    // A paragraph read: what make_block wants besides the paragraph.
    struct Read {
        Mark mark, after;
        uint64_t offset = 0;
    };

    Frame frame_of(const twdoc::Paragraph &p, const Mark &mark) const;
    // Rows `first` on (a slice at most) of `p`, which `shared` holds when
    // it is known already.
    Block make_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                     std::shared_ptr<const twdoc::Paragraph> shared = nullptr, uint64_t first = 0);
    // The last slice of `p`, from row `from` on at the earliest.
    Block tail_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                     std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from);
    static void share(Block &b, const twdoc::Paragraph &p, std::shared_ptr<const twdoc::Paragraph> shared);
    // Rows [from, from + n) of paragraph `mark` read; `last` when they end it.
    void note_frontier(const Mark &mark, uint64_t offset, uint64_t from, uint64_t n, bool last);
    uint32_t running_index(const std::shared_ptr<const Running> &r);
    // The first hit of `p` in row `from` or later (forward), or the last one
    // before row `until` (backward), with the slice that shows it and the
    // row in it. The slices overlap by a row, so a phrase across any line end
    // is found. `stopped` when the progress asked to stop.
    std::optional<Block> search_paragraph(const Pattern &pattern, bool forward, const twdoc::Paragraph &p,
                                          const Mark &mark, const Mark &after, uint64_t offset,
                                          std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from,
                                          uint64_t until, size_t &row, Progress &progress, bool &stopped);
    std::optional<Block> search_paragraph(const Pattern &pattern, bool forward, const Block &b, uint64_t from,
                                          uint64_t until, size_t &row, Progress &progress, bool &stopped) {
        return search_paragraph(pattern, forward, *b.paragraph, b.mark, b.after, b.offset, b.paragraph, from, until,
                                row, progress, stopped);
    }
    Mark mark_of(const Anchor &a) const;
    // The last anchor of a paragraph before `ordinal`.
    const Anchor &anchor_before(uint64_t ordinal) const;
    // The last anchor for which `before` holds (anchors in order, `before`
    // true up to some point), or null.
    template <class Before>
    const Anchor *last_anchor(Before before) const;

    // Reads on from `from` (an anchor, or the document's start when null)
    // to the first paragraph for which `reached(mark, offset)` holds, and
    // shows it at the top; the rows of paragraphs never read before are
    // counted for the anchors, and nothing else is laid out. At the end (or
    // stopped) it shows the last screen read.
    template <class Reached>
    Outcome walk(const Anchor *from, Reached reached, Progress &progress);
    // The screen that ends with the rows of paragraph `last`.
    void show_last(const Read &last);

    // `tail`: of a paragraph, only its last slice.
    bool load_after(bool tail = false);
    bool load_before();
    void fill_below(size_t rows);
    size_t rows_from_top() const;
    bool last_loaded() const;
    void trim();
    void clamp();
    // Shows paragraph `b` (already read) with its row `row` at the top.
    void show_at(Block b, size_t row);
    // The block and row at the top.
    size_t top_index(size_t &row) const;

    Stream &stream_;
    Layouter &layouter_;
    uint64_t size_;
    Geometry geometry_;
    const bool running_texts_;

    std::deque<Block> blocks_;  // consecutive paragraphs
    size_t top_ = 0;            // the top row, counted from blocks_.front()'s first

    std::deque<Anchor> anchors_;  // grows without copying itself
    uint64_t fingerprint_ = 0;  // the document's, which every anchor shares
    std::vector<std::shared_ptr<const Running>> runnings_;
    std::vector<twdoc::FormatState> formats_;
    uint64_t frontier_ = 0;     // the first paragraph never read to its end
    uint64_t frontier_rows_ = 0;  // its rows read
    size_t since_anchor_ = 0;   // rows read at the frontier since the last anchor
    uint32_t last_page_ = 1;    // of the furthest paragraph read
    uint64_t laid_out_ = 0;
};

}  // namespace twless
