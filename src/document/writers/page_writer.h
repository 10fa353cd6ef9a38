/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What the text and HTML writers share: each page written as it comes. A
// page opens (separator, running header) at its first text paragraph, when
// its header is known; what comes before that (command echoes shown with
// --show-commands) waits, rendered, in a SpillBuffer. Empty paragraphs at
// either end of a page only pad it: leading ones are dropped, later ones wait,
// rendered, until text follows them. Nothing else is kept, so memory does not
// grow with the page.
#pragma once

#include <string>

#include "model/builder.h"
#include "writers/output.h"
#include "writers/spill_buffer.h"

namespace twdoc {

class PageWriter : public Listener {
public:
    void page_begins(const PageInfo &page) final;
    void paragraph(const Paragraph &p) final;
    void page_ends(const PageInfo &page) final;

protected:
    PageWriter(Output &out, bool show_commands) : out_(out), stream_(out), show_commands_(show_commands) {}

    // A paragraph that shows (an empty one too).
    virtual void write_paragraph(const Paragraph &p, ByteSink &to) = 0;
    // The page's start up to its body, and its end from the body on.
    virtual void open_page(const Paragraph *header, bool first, ByteSink &to) = 0;
    virtual void close_page(const Paragraph *footer, ByteSink &to) = 0;

    Output &out_;
    StreamSink stream_;
    const bool show_commands_;

private:
    void page_start(const Paragraph *header);

    bool first_page_ = true;
    bool page_has_text_ = false;  // a paragraph other than empty ones came on this page
    bool streaming_ = false;      // the page's header is out; paragraphs go straight out
    SpillBuffer body_;            // what came before the page's header was known
    SpillBuffer held_;            // empty paragraphs not yet known to lie inside the page
};

// Collects a format's output in a buffer that goes to the sink whenever it
// has grown past a bound, so no paragraph, however long, is held whole.
class ChunkWriter {
public:
    static constexpr size_t kChunk = 64 * 1024;
    // What is left goes out with flush(), which can throw: a destructor may not.
    explicit ChunkWriter(std::string &buffer, ByteSink &to) : buf_(buffer), to_(to) { buf_.clear(); }
    ChunkWriter(const ChunkWriter &) = delete;
    ChunkWriter &operator=(const ChunkWriter &) = delete;

    std::string &buf() { return buf_; }
    void check() {
        if (buf_.size() >= kChunk) flush();
    }
    void append(std::string_view s) {
        buf_ += s;
        check();
    }
    // `n` copies of `s`, in chunks.
    void repeat(std::string_view s, uint64_t n);
    void flush() {
        if (!buf_.empty()) to_.write(buf_);
        buf_.clear();
    }

private:
    std::string &buf_;
    ByteSink &to_;
};

}  // namespace twdoc
