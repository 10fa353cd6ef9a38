// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <twfilter/document.hpp>

#include "host/driver.h"
#include "host/filter_access.h"
#include "input/sources.h"
#include "model/builder.h"
#include "model/document_impl.h"

namespace twdoc {

struct Reader::State final : Listener {
    explicit State(const Document &d)
        : impl(*d.impl_),
          file(*impl.source, impl.size),
          instance(FilterAccess::entry(*impl.filter), file.handle()),
          builder(*impl.code_page, *this, impl.info()),
          forward(builder) {
        if (instance.failure()) throw Error(ErrorKind::filter, "", instance.failure());
        forward.break_answer = SO_BREAK_STOP;  // one paragraph per read
        instance.attach(forward);
        instance.open();
        block = instance.save();
    }

    // A read's paragraphs go into slots that live as long as the reader:
    // the builder hands its paragraph over and builds the next one in the
    // buffers of the slot it gets back, so nothing is copied or allocated
    // once the slots have grown to the document's paragraphs. A running
    // header or footer, which the builder keeps, is copied (into a slot's
    // buffers too).
    void paragraph(const Paragraph &) override { builder.hand_over(slot()); }
    void running(const Paragraph &p) override { slot() = p; }
    Paragraph &slot() {
        if (filled == slots.size()) slots.emplace_back();
        return slots[filled++];
    }

    // One more read; false at the end of the text.
    bool read_once() {
        if (ended) return false;
        block = instance.save();
        builder.save_state(builder_state);
        taken = 0;
        const int32_t r = instance.read();
        ++reads;
        (void)r;
        check_reading(file, forward.bad_user_word, forward.failure);
        if (forward.saw_end) {
            ended = true;
        } else if (reads >= impl.max_reads()) {
            throw Error(ErrorKind::filter, "", "no end of the text after " + std::to_string(impl.max_reads()) + " reads");
        }
        return true;
    }

    const Paragraph *next() {
        while (head == filled) {
            // The paragraph given last may go back to the builder now.
            head = filled = 0;
            if (!read_once()) return nullptr;
        }
        ++taken;
        return &slots[head++];
    }

    const DocumentImpl &impl;
    SourceBlockFile file;
    protocol::Instance instance;
    DocumentBuilder builder;
    Forwarder<DocumentBuilder> forward;
    std::vector<Paragraph> slots;
    size_t head = 0, filled = 0;  // the read's paragraphs not yet given are slots [head, filled)
    // Where the current read began, and how many of its paragraphs were taken.
    protocol::Instance::Block block{};
    DocumentBuilder::State builder_state;
    uint32_t taken = 0;
    bool ended = false;
    uint64_t reads = 0;
};

Reader::Reader(const Document &doc) {
    ready_to_throw();
    try {
        state_ = std::make_unique<State>(doc);
        state_->builder_state = state_->builder.state();
    } catch (...) {
        doc.impl_->rethrow();
    }
}
Reader::~Reader() = default;
Reader::Reader(Reader &&) noexcept = default;
Reader &Reader::operator=(Reader &&) noexcept = default;

const Paragraph *Reader::next() {
    ready_to_throw();
    try {
        return state_->next();
    } catch (...) {
        state_->impl.rethrow();
    }
}

Position Reader::position() const {
    Position p;
    position(p);
    return p;
}

void Reader::position(Position &into) const {
    const State &s = *state_;
    into.block_ = s.block;
    into.fingerprint_ = s.impl.fingerprint();
    into.page_ = s.builder_state.page;
    into.skip_ = s.taken;
    into.format_ = s.builder_state.format;
    if (into.header_ != s.builder_state.header) into.header_ = s.builder_state.header;
    if (into.footer_ != s.builder_state.footer) into.footer_ = s.builder_state.footer;
}

void Reader::seek(const Position &position) {
    ready_to_throw();
    State &s = *state_;
    try {
        if (!position.valid()) throw Error(ErrorKind::bad_position, "", "the position is empty");
        if (position.fingerprint() != s.impl.fingerprint()) throw Error(ErrorKind::bad_position, "", "the position belongs to another document");
        s.instance.restore(position.block().data());
        DocumentBuilder::State b;
        b.page = position.page();
        b.header = position.header_;
        b.footer = position.footer_;
        b.format = position.format();
        // A page whose text had begun before the position shows its header
        // already; the position's own page starts afresh.
        b.page_text = false;
        s.builder.restore(b);
        s.head = s.filled = 0;
        s.ended = false;
        s.forward.saw_end = false;
        s.builder_state = b;
        s.block = position.block();
        s.taken = 0;
        // The bound on reads counts from where the reading goes on: a reader
        // seeked back and forth never reaches it.
        s.reads = 0;
        // The paragraphs of that read that were taken before it was saved.
        for (uint32_t k = 0; k < position.skip(); ++k)
            if (!s.next()) break;
    } catch (...) {
        s.impl.rethrow();
    }
}

void Reader::skim(bool on) { state_->builder.set_skim(on); }

const Paragraph *Reader::header() const { return state_->builder.header(); }
const Paragraph *Reader::footer() const { return state_->builder.footer(); }

Reader Document::reader() const { return Reader(*this); }

Reader Document::reader(const Position &position) const {
    Reader r(*this);
    r.seek(position);
    return r;
}

}  // namespace twdoc
