/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The document's shown paragraphs in order, from any place the pager has
// marked: one Reader of the library, sought to a Mark when the next
// paragraph wanted is not the one it would read next.
//
// A position taken within the filter's first read makes the filter build its
// layout index again (one pass over the file) when it is restored, so the
// paragraphs of that first read are kept, and going back to the start reads
// nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <twfilter/document.hpp>

#include "block.h"

namespace twless {

// What a NotingSource throws when it is asked to stop: out of the call that
// read, after the filter has returned.
struct Stopped {};

// A Source that notes how far the reading of the text went (reads that begin
// in the layout area, where each read looks up its layout, do not count) and
// how much was read in all.
class NotingSource final : public twdoc::Source {
public:
    explicit NotingSource(std::unique_ptr<twdoc::Source> inner) : inner_(std::move(inner)) {}
    size_t read(void *into, size_t size) override {
        // Once asked, every read fails: the filter may read on after a read
        // that failed, and only then does the call end.
        if (stopping_ || (stop_ && stop_())) {
            stopping_ = true;
            throw Stopped{};
        }
        const uint64_t at = inner_->tell();
        const size_t n = inner_->read(into, size);
        bytes_read_ += n;
        if (at < text_end_) last_end_ = std::min(at + n, text_end_);
        return n;
    }
    uint64_t seek(int64_t offset, Whence whence) override { return inner_->seek(offset, whence); }
    uint64_t tell() override { return inner_->tell(); }
    std::optional<twdoc::FileId> file_id() const override { return inner_->file_id(); }

    void set_text_end(uint64_t at) { text_end_ = at; }
    // While set, each read asks `stop` first, and throws Stopped when it
    // answers true: for a document being opened, whose first pass is long
    // (a reading that goes on must not be cut short so).
    void set_stop(bool (*stop)()) {
        stop_ = stop;
        stopping_ = false;
    }
    uint64_t last_end() const { return last_end_; }
    uint64_t bytes_read() const { return bytes_read_; }

private:
    std::unique_ptr<twdoc::Source> inner_;
    bool (*stop_)() = nullptr;
    bool stopping_ = false;
    uint64_t text_end_ = UINT64_MAX;
    uint64_t last_end_ = 0, bytes_read_ = 0;
};

class Stream {
public:
    // `source` is the document's own, which it keeps. With `end_mark`, the
    // document's end is one paragraph more when the last page has a running
    // footer (Mark::end), so the footer can be shown after the text.
    Stream(const twdoc::Document &doc, const NotingSource &source, bool end_mark = false);

    // The mark of the document's first paragraph.
    Mark start() const;
    // Reading goes on at the paragraph `m` marks.
    void go_to(const Mark &m);
    // The next shown paragraph (body text or empty; running headers and
    // footers are taken into the marks, command paragraphs left out), with
    // its mark, the mark of what follows it and how far into the file its
    // reading went; null at the end (where `mark` may have changed). Valid
    // until the next call. A mark passed again reuses its position's
    // buffers.
    const twdoc::Paragraph *next(Mark &mark, Mark &after, uint64_t &offset);
    // The same without the mark of what follows (a position the less to
    // make), for reading on; after() makes it, until the next call.
    const twdoc::Paragraph *next(Mark &mark, uint64_t &offset);
    Mark after() const;
    // With `on`, paragraphs past the first read come skimmed (Reader::skim):
    // for counting their rows, not for showing them.
    void skim(bool on) { skim_ = on; }
    // The number of the paragraph next() gives next.
    uint64_t next_ordinal() const { return ordinal_; }
    // Shown paragraphs in the document, once its end has been read (with
    // the end's mark, if it has one).
    std::optional<uint64_t> total() const { return total_; }
    // The end's mark is one of them.
    bool end_marked() const { return end_ordinal_.has_value() && total_ && *end_ordinal_ + 1 == *total_; }

private:
    struct Kept {
        twdoc::Paragraph paragraph;
        Mark mark, after;
        uint64_t offset;
    };
    void take_running(const twdoc::Paragraph &p);
    // The paragraph at the document's end (Mark::end), or null.
    const twdoc::Paragraph *end_paragraph(Mark &mark);
    std::optional<Mark> after_end_;  // after() of the end's paragraph

    const NotingSource &source_;
    twdoc::Reader reader_;
    twdoc::Position first_;  // before the first read
    // The paragraphs of the first read, and the mark of the one after them.
    std::vector<Kept> kept_;
    const Kept *last_kept_ = nullptr;  // given last, when it was kept
    bool kept_all_ = false;
    std::optional<Mark> after_kept_;
    // Where next() goes on: a kept paragraph, or the reader.
    bool from_kept_ = true;
    size_t kept_at_ = 0;
    uint64_t ordinal_ = 0;

    // The paragraph the reader gives next, the page before it and the
    // running texts in force there.
    uint64_t reader_ordinal_ = 0;
    uint32_t reader_prev_page_ = 1;
    std::shared_ptr<const Running> reader_running_;
    // The running texts in force at the last paragraph the reader gave.
    std::shared_ptr<const Running> reader_ended_;
    std::optional<uint64_t> total_;
    const bool end_mark_;
    bool skim_ = false;
    std::optional<uint64_t> end_ordinal_;  // of the end's mark, once read
    twdoc::Paragraph end_;                 // what it shows: nothing of its own
};

}  // namespace twless
