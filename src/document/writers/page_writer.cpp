// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/page_writer.h"

namespace twdoc {

// Streams pages while holding back what may not be needed. Until page_begins brings the header,
// shown paragraphs collect in body_; page_start then writes the opening ahead of them. Empty
// paragraphs wait in held_ until other content follows, so those left at page_ends are dropped.
void PageWriter::paragraph(const Paragraph &p) {
    if (p.kind == Paragraph::command && !show_commands_) return;
    if (p.kind == Paragraph::empty) {
        if (page_has_text_) write_paragraph(p, held_);
        return;
    }
    if (streaming_) {
        held_.write_to(out_);
        write_paragraph(p, stream_);
    } else {
        held_.write_to(body_);
        write_paragraph(p, body_);
    }
    page_has_text_ = true;
}

void PageWriter::page_start(const Paragraph *header) {
    open_page(header, first_page_, stream_);
    first_page_ = false;
    body_.write_to(out_);
}

void PageWriter::page_begins(const PageInfo &page) {
    page_start(page.header);
    streaming_ = true;
}

void PageWriter::page_ends(const PageInfo &page) {
    close_page(page.footer, stream_);
    page_has_text_ = false;
    streaming_ = false;
    held_.clear();
}

void ChunkWriter::repeat(std::string_view s, uint64_t n) {
    if (s.size() == 1) {
        // Checking after each piece bounds the buffer below twice kChunk: 150000 blanks go in as
        // 65536, 65536 and 18928.
        while (n > 0) {
            const size_t k = static_cast<size_t>(std::min<uint64_t>(n, kChunk));
            buf_.append(k, s[0]);
            n -= k;
            check();
        }
        return;
    }
    for (; n > 0; --n) {
        buf_ += s;
        check();
    }
}

}  // namespace twdoc
