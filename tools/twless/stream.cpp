// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "stream.h"

#include <algorithm>

namespace twless {

namespace {

// A running header's or footer's text on one line: its blanks, tabs and
// line ends made single blanks.
std::string one_line(const twdoc::Paragraph &p) {
    const std::string text = p.content.plain_text();
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // Blanks are only noted here and written before the next other character, so leading
            // and trailing ones vanish: " a \t b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace

Stream::Stream(const twdoc::Document &doc, const NotingSource &source, bool end_mark)
    : source_(source),
      reader_(doc.reader()),
      first_(reader_.position()),
      reader_running_(std::make_shared<Running>()),
      reader_ended_(reader_running_),
      end_mark_(end_mark) {
    end_.kind = twdoc::Paragraph::empty;
}

Mark Stream::start() const {
    Mark m;
    m.position = first_;
    m.running = std::make_shared<Running>();
    return m;
}

void Stream::go_to(const Mark &m) {
    if (m.ordinal < kept_.size()) {
        from_kept_ = true;
        kept_at_ = static_cast<size_t>(m.ordinal);
        ordinal_ = m.ordinal;
        return;
    }
    from_kept_ = false;
    ordinal_ = m.ordinal;
    if (reader_ordinal_ == m.ordinal) return;
    // The first paragraph after the kept ones has a mark of its own that
    // leaves the first read alone.
    const Mark &to = (m.ordinal == kept_.size() && after_kept_) ? *after_kept_ : m;
    reader_.seek(to.position);
    reader_ordinal_ = to.ordinal;
    reader_prev_page_ = to.prev_page;
    reader_running_ = to.running ? to.running : std::make_shared<Running>();
    reader_ended_ = to.ended ? to.ended : reader_running_;
}

void Stream::take_running(const twdoc::Paragraph &p) {
    const bool header = p.role == twdoc::Paragraph::header;
    std::string line = one_line(p);
    // The same text again (documents repeat their headers page after page)
    // changes nothing unless the paragraphs are shown whole.
    if (!end_mark_ && line == (header ? reader_running_->header : reader_running_->footer)) return;
    auto r = std::make_shared<Running>(*reader_running_);
    (header ? r->header : r->footer) = std::move(line);
    // Shown whole only with the end's mark; empty content: none from now on.
    auto whole = !end_mark_ || p.content.empty() ? nullptr : std::make_shared<const twdoc::Paragraph>(p);
    (header ? r->header_paragraph : r->footer_paragraph) = std::move(whole);
    reader_running_ = std::move(r);
}

const twdoc::Paragraph *Stream::end_paragraph(Mark &mark) {
    if (!end_mark_ || !reader_running_->footer_paragraph) return nullptr;
    if (end_ordinal_ && *end_ordinal_ != reader_ordinal_) return nullptr;  // given already
    end_ordinal_ = reader_ordinal_;
    end_.page = reader_prev_page_;
    mark.position = reader_.position();
    mark.ordinal = reader_ordinal_;
    mark.page = mark.prev_page = reader_prev_page_;
    mark.running = reader_running_;
    mark.ended = nullptr;
    mark.end = true;
    after_end_ = mark;
    after_end_->ordinal = reader_ordinal_ + 1;
    after_end_->end = false;
    if (!kept_all_ && mark.ordinal == kept_.size()) {
        kept_all_ = true;
        after_kept_ = mark;
    }
    ordinal_ = ++reader_ordinal_;
    return &end_;
}

const twdoc::Paragraph *Stream::next(Mark &mark, Mark &after, uint64_t &offset) {
    const twdoc::Paragraph *p = next(mark, offset);
    if (p) after = this->after();
    return p;
}

Mark Stream::after() const {
    if (last_kept_) return last_kept_->after;
    if (after_end_ && ordinal_ == after_end_->ordinal) return *after_end_;
    Mark after;
    after.position = reader_.position();
    after.ordinal = reader_ordinal_;
    after.page = after.prev_page = reader_prev_page_;
    after.running = reader_running_;
    return after;
}

const twdoc::Paragraph *Stream::next(Mark &mark, uint64_t &offset) {
    last_kept_ = nullptr;
    if (from_kept_) {
        if (kept_at_ < kept_.size()) {
            const Kept &k = kept_[kept_at_++];
            mark = k.mark;
            offset = k.offset;
            ordinal_ = mark.ordinal + 1;
            last_kept_ = &k;
            return &k.paragraph;
        }
        if (total_ && *total_ == kept_.size()) return nullptr;
        Mark to;
        to.ordinal = kept_.size();
        go_to(to);  // the reader in place, or sought to the mark after the kept ones
    }
    for (;;) {
        // Into the mark's own position, whose buffers a walk reuses from
        // one paragraph to the next.
        reader_.position(mark.position);
        // The paragraphs of the first read are kept to be shown: read whole.
        reader_.skim(skim_ && kept_all_);
        const twdoc::Paragraph *p = reader_.next();
        if (!p) {
            p = end_paragraph(mark);
            if (!p) {
                total_ = reader_ordinal_;
                kept_all_ = true;
                return nullptr;
            }
            offset = source_.last_end();
            return p;
        }
        if (p->role != twdoc::Paragraph::body) {
            take_running(*p);
            continue;
        }
        if (p->kind == twdoc::Paragraph::command) continue;
        const bool first_read = mark.position.block() == first_.block();
        mark.ordinal = reader_ordinal_;
        mark.page = p->page;
        mark.prev_page = reader_prev_page_;
        mark.running = reader_running_;
        mark.ended = p->page != reader_prev_page_ ? reader_ended_ : nullptr;
        mark.end = false;
        reader_prev_page_ = p->page;
        reader_ended_ = reader_running_;
        ordinal_ = ++reader_ordinal_;
        offset = source_.last_end();
        if (!kept_all_) {
            if (first_read && mark.ordinal == kept_.size()) {
                kept_.push_back(Kept{*p, mark, after(), offset});
                kept_at_ = kept_.size();
            } else if (mark.ordinal == kept_.size()) {
                kept_all_ = true;
                after_kept_ = mark;
            }
        }
        return p;
    }
}

}  // namespace twless
