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
// and a paragraph, except G and searches, which read as far as they have
// to, with a progress report that can stop them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "block.h"
#include "layout.h"
#include "search.h"
#include "stream.h"

namespace twless {

struct Geometry {
    size_t cols = 80;
    size_t rows = 23;  // rows of text (the screen less the status line)
};

// Told how far a long operation has come (0 to 1); answers true to stop it.
class Progress {
public:
    virtual ~Progress() = default;
    virtual bool stop(double fraction) = 0;
};

class Pager {
public:
    Pager(Stream &stream, Layouter &layouter, uint64_t document_size, Geometry geometry);

    void resize(Geometry geometry);
    const Geometry &geometry() const { return geometry_; }

    void down(size_t rows);
    void up(size_t rows);
    void home();
    enum class Outcome { done, stopped, not_found };
    // To the end of the document (its last screen). Stopped, it shows the
    // last screen it read.
    Outcome end(Progress &progress);
    // The next hit after the top row (forward; at or after it when
    // `including_top`) or the last one before it (backward), brought to the
    // top. Nothing moves unless one is found.
    Outcome search(const Pattern &pattern, bool forward, bool including_top, Progress &progress);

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

    // For tests and the benchmark.
    size_t anchors() const { return anchors_.size(); }
    size_t blocks_kept() const { return blocks_.size(); }
    // The rows and the bytes of text the kept blocks hold.
    size_t rows_kept() const;
    size_t bytes_kept() const;
    // The most rows a slice of a paragraph holds.
    size_t slice_rows() const { return std::max<size_t>(4 * geometry_.rows, 128); }

private:
    // 72 bytes. A document is smaller than 4 GiB and a paragraph takes at
    // least two bytes, so paragraph numbers fit 32 bits. The running texts
    // and the format in force are kept once for the anchors that share them.
    struct Anchor {
        std::array<uint8_t, twdoc::Position::kBlockSize> block;
        uint32_t ordinal, page, skip, paragraph_page, prev_page, running, format;
    };

    // Rows `first` on (a slice at most) of `p`, which `shared` holds when
    // it is known already.
    Block make_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                     std::shared_ptr<const twdoc::Paragraph> shared = nullptr, uint64_t first = 0);
    // The last slice of `p`, from row `from` on at the earliest.
    Block tail_block(const twdoc::Paragraph &p, const Mark &mark, const Mark &after, uint64_t offset,
                     std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from);
    static bool rule_before(const twdoc::Paragraph &p, const Mark &mark) { return p.page != mark.prev_page; }
    static void share(Block &b, const twdoc::Paragraph &p, std::shared_ptr<const twdoc::Paragraph> shared);
    // Rows [from, from + n) of paragraph `mark` read; `last` when they end it.
    void note_frontier(const Mark &mark, uint64_t from, uint64_t n, bool last);
    // The first hit of `p` in row `from` or later (forward), or the last one
    // before row `until` (backward), with the slice that shows it and the
    // row in it. The slices overlap by a row, so a phrase across any line end
    // is found.
    std::optional<Block> search_paragraph(const Pattern &pattern, bool forward, const twdoc::Paragraph &p,
                                          const Mark &mark, const Mark &after, uint64_t offset,
                                          std::shared_ptr<const twdoc::Paragraph> shared, uint64_t from,
                                          uint64_t until, size_t &row);
    std::optional<Block> search_paragraph(const Pattern &pattern, bool forward, const Block &b, uint64_t from,
                                          uint64_t until, size_t &row) {
        return search_paragraph(pattern, forward, *b.paragraph, b.mark, b.after, b.offset, b.paragraph, from, until,
                                row);
    }
    Mark mark_of(const Anchor &a) const;
    // The last anchor of a paragraph before `ordinal`.
    const Anchor &anchor_before(uint64_t ordinal) const;

    // `tail`: of a paragraph, only its last slice (for G).
    bool load_after(bool tail = false);
    bool load_before();
    void fill_below(size_t rows);
    size_t rows_from_top() const;
    bool last_loaded() const;
    void trim();
    void clamp();
    // Shows paragraph `b` (already read) with its row `row` at the top.
    void show_at(Block b, size_t row);

    Stream &stream_;
    Layouter &layouter_;
    uint64_t size_;
    Geometry geometry_;

    std::deque<Block> blocks_;  // consecutive paragraphs
    size_t top_ = 0;            // the top row, counted from blocks_.front()'s first

    std::deque<Anchor> anchors_;  // grows without copying itself
    uint64_t fingerprint_ = 0;  // the document's, which every anchor shares
    std::vector<std::shared_ptr<const Running>> runnings_;
    std::vector<twdoc::FormatState> formats_;
    uint64_t frontier_ = 0;     // the first paragraph never read to its end
    uint64_t frontier_rows_ = 0;  // its rows read
    size_t since_anchor_ = 0;   // rows read at the frontier since the last anchor
};

}  // namespace twless
