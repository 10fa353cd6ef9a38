// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "model/builder.h"

#include <algorithm>

namespace twdoc {

namespace {

// "..HEAD" or "..FOOT" (any case), digits, then a terminator: what the filter
// echoes for a running header or footer that it has accepted.
// Letters compared in ASCII: the words are ASCII, and the locale's case
// mapping of other bytes never yields one of their letters.
template <class Head>
bool is_running_command(const Head &cmd, const char *word) {
    if (cmd.size < 7 || cmd.bytes[0] != '.' || cmd.bytes[1] != '.') return false;
    for (int i = 0; i < 4; ++i) {
        const char c = cmd.bytes[2 + i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != word[i]) return false;
    }
    return true;
}

}  // namespace

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

void DocumentBuilder::open_text(std::string &text) {
    // Opened by room_ bytes, not to the whole capacity: a paragraph of many
    // short runs would clear its capacity once per run. A run gets room for
    // half as much again as the one before it took, and one that fills its
    // room twice as much the next time, so a long one is opened a
    // logarithmic number of times.
    const size_t used = text.size();
    opened_at_ = used;
    const size_t want = used + room_;
    if (text.capacity() < want) text.reserve(std::max(2 * used, want));
    text.resize(want);
    text_ = &text;
    put_ = text.data() + used;
    stop_ = text.data() + text.size() - 8;  // room for a whole table entry
}

void DocumentBuilder::add(Paragraph &to, Piece::Kind kind, std::string_view utf8) {
    close_text();
    Content &c = to.content;
    if (skimmed(c)) [[unlikely]] {
        add_skimmed(c, kind, utf8);
        return;
    }
    switch (kind) {
        case Piece::text: c.add_text(utf8, attrs_, type_size_); break;
        case Piece::command: c.add_command(utf8, attrs_, type_size_); break;
        default: c.add_run(kind, attrs_, type_size_); break;
    }
}

// A skimmed body keeps no attributes or type sizes (they stay in force for
// the positions all the same) and no command echoes. Out of the way of a
// whole reading.
void DocumentBuilder::add_skimmed(Content &c, Piece::Kind kind, std::string_view utf8) {
    switch (kind) {
        case Piece::text: c.add_text(utf8, 0, 0); break;
        case Piece::command: break;  // echoes are not kept
        default: c.add_run(kind, 0, 0); break;
    }
}

void DocumentBuilder::recycle(Paragraph &p) {
    p.content.clear();
    p.kind = Paragraph::text;
    p.role = Paragraph::body;  // a paragraph handed back may have been a running one
    p.rest_left = p.rest_right = 0;
}

void DocumentBuilder::begin() {
    if (begun_) return;
    begun_ = true;
    listener_.document_begins(info_);
}

void DocumentBuilder::restore(const State &s) {
    close_text();
    para_.content.clear();
    para_has_text_ = para_has_pieces_ = after_page_break_ = false;
    command_.clear();
    running_ = Running::none;
    format_ = s.format.layout;
    attrs_ = s.format.attrs;
    type_size_ = s.format.type_size;
    page_ = s.page;
    page_text_ = s.page_text;
    header_ = s.header;
    footer_ = s.footer;
    page_header_ = s.page_header;
    ended_ = false;
}

void DocumentBuilder::open_body_text() {
    close_text();
    Paragraph &to = running_ != Running::none ? running_para_ : para_;
    if (running_ == Running::none) {
        begin_text();
        para_has_pieces_ = true;
    }
    if (skimmed(to.content))
        to.content.open_text(0, 0);
    else
        to.content.open_text(attrs_, type_size_);
    open_text(to.content.data_);
}

void DocumentBuilder::begin_text() {
    if (para_has_text_) return;
    // The paragraph takes the layout in force when its text begins.
    para_.format = format_;
    para_.rest_left = format_.left;
    para_.rest_right = format_.right;
    para_has_text_ = true;
}

void DocumentBuilder::add_body(Piece::Kind kind, std::string_view utf8) {
    if (running_ != Running::none && kind != Piece::command) {
        add(running_para_, kind, utf8);
        if (kind == Piece::text) open_text(running_para_.content.data_);
        return;
    }
    if (kind != Piece::command) begin_text();
    para_has_pieces_ = true;
    add(para_, kind, utf8);
    if (kind == Piece::text) open_text(para_.content.data_);
}

void DocumentBuilder::end_command() {
    if (command_.empty()) return;
    close_text();  // the echo, if it is still open: the next one is a piece of its own
    const bool head = is_running_command(command_, "HEAD");
    if (head || is_running_command(command_, "FOOT")) {
        running_ = head ? Running::header : Running::footer;
        running_para_ = Paragraph{};
        running_para_.role = head ? Paragraph::header : Paragraph::footer;
        running_para_.page = page_;
        running_para_.format = format_;
        running_para_.format.align = SO_ALIGN_LEFT;  // unless the command names one
        running_para_.rest_left = format_.left;
        running_para_.rest_right = format_.right;
    }
    command_.clear();
}

void DocumentBuilder::end_running() {
    if (running_ == Running::none) return;
    running_para_.content.trim_blanks();
    running_para_.kind = running_para_.content.empty() ? Paragraph::empty : Paragraph::text;
    begin();
    listener_.running(running_para_);
    std::shared_ptr<const Paragraph> p;
    if (!running_para_.content.empty()) p = std::make_shared<const Paragraph>(std::move(running_para_));
    (running_ == Running::header ? header_ : footer_) = std::move(p);
    running_ = Running::none;
}

void DocumentBuilder::end_paragraph() {
    close_text();
    if (para_has_text_) {
        para_.kind = Paragraph::text;
    } else if (para_has_pieces_) {
        para_.kind = Paragraph::command;
        para_.format = format_;
    } else {
        if (after_page_break_) {
            after_page_break_ = false;
            return;
        }
        para_.kind = Paragraph::empty;
        para_.format = format_;
    }
    after_page_break_ = false;
    para_.page = page_;
    begin();
    if (para_.kind == Paragraph::text && !page_text_) {
        page_text_ = true;
        page_header_ = header_;
        listener_.page_begins(PageInfo{page_, page_header_.get(), footer_.get()});
    }
    listener_.paragraph(para_);
    recycle(para_);
    para_has_text_ = para_has_pieces_ = false;
}

void DocumentBuilder::end_page() {
    begin();
    const auto &header = page_text_ ? page_header_ : header_;
    const PageInfo page{page_, header.get(), footer_.get()};
    if (!page_text_) listener_.page_begins(page);
    listener_.page_ends(page);
    ++page_;
    page_text_ = false;
    page_header_.reset();
}

bool DocumentBuilder::restyled_text() {
    restyle_ = false;
    stop_ = run_stop_;
    if (stop_ - put_ <= static_cast<ptrdiff_t>(Content::kStyleSize)) return false;  // no room: a new run
    Content &c = text_ == &para_.content.data_ ? para_.content : running_para_.content;
    put_ += skimmed(c) ? c.style_at(put_, 0, 0) : c.style_at(put_, attrs_, type_size_);
    return true;
}

void DocumentBuilder::add_char(int32_t ch) {
    if (restyle_ && restyled_text()) {
        try_char(ch);
        return;
    }
    // Full: the run goes on in twice the room; not open: a new run.
    if (text_ && !command_open_) {
        room_ = std::min<size_t>(2 * room_, kMaxRoom);  // the run goes on
    } else {
        room_ = std::clamp<size_t>(run_ + run_ / 2, kMinRoom, kMaxRoom);  // the last run's size, and more
        run_ = 0;
    }
    close_text();
    end_command();
    // A blank after nothing but command echoes joins the command's line to
    // the next one; it is no part of the text.
    if (ch == ' ' && running_ == Running::none && para_has_pieces_ && !para_has_text_) return;
    // A new run, its first character stored as the others are (an open
    // run has room for more than one).
    open_body_text();
    try_char(ch);
}

void DocumentBuilder::add_command_char(int32_t ch, int32_t) {
    // Full: the echo goes on in twice the room; not open: a new one.
    room_ = command_open_ ? std::min<size_t>(2 * room_, kMaxRoom) : kMinRoom;
    close_text();
    end_running();
    if (ch < 0) return;  // an echo that ran into the end of the file
    // Each command line is a command of its own: an echo that begins with its
    // dots after another command ended starts a new piece.
    if (command_.empty() && ch == '.') para_.content.open_ = std::string::npos;
    // Only the first characters tell a running header or footer.
    command_.add(static_cast<char>(ch & 0xFF));
    add_body(Piece::command, code_page_.decode(static_cast<unsigned char>(ch & 0xFF)));
    // The echo stays open: the next characters go in at put_. Skimming, it
    // was not added, and they go into a scratch buffer, dropped (only the
    // head that tells a running header or footer is kept).
    Content &c = para_.content;
    std::string &into = skim_ ? skimmed_ : c.data_;
    if (skim_) skimmed_.clear();
    open_text(into);
    command_open_ = true;
    command_stop_ = stop_;
    stop_ = put_;
    // close_command counts the echo's length there: in the scratch's first
    // bytes when skimming.
    command_length_ = skim_ ? 0 : c.open_ + 1;
    command_counted_ = static_cast<size_t>(put_ - into.data());
}

void DocumentBuilder::close_command(size_t used) {
    // What was stored at put_ belongs to the echo.
    char *at = text_->data() + command_length_;
    uint32_t length;
    std::memcpy(&length, at, 4);
    length += static_cast<uint32_t>(used - command_counted_);
    std::memcpy(at, &length, 4);
    command_open_ = false;
}

void DocumentBuilder::out_special(int32_t code, int32_t) {
    close_text();
    end_command();
    switch (code) {
        case SO_SPECIAL_TAB: add_body(Piece::tab); break;
        case SO_SPECIAL_HYPHEN: add_body(Piece::hyphen); break;
        case SO_SPECIAL_HARD_SPACE: add_body(Piece::hard_space); break;
        case SO_SPECIAL_PAGE_BREAK:
            end_running();
            if (para_has_pieces_) end_paragraph();
            end_page();
            after_page_break_ = true;
            break;
        default: break;
    }
}

void DocumentBuilder::out_attr(int32_t code, int32_t state) {
    // Open text stays open (see restyle); a command echo ends.
    if (!text_ || command_open_) {
        close_text();
        end_command();
    }
    if (code < 0 || code > 15) return;
    const auto bit = static_cast<AttrSet>(1u << code);
    attrs_ = state ? static_cast<AttrSet>(attrs_ | bit) : static_cast<AttrSet>(attrs_ & ~bit);
    restyle();
}

void DocumentBuilder::out_align(int32_t align) {
    end_command();
    // The filter sends what a save block holds; a code that names no
    // alignment leaves the one in force.
    if (align < SO_ALIGN_LEFT || align > SO_ALIGN_JUSTIFY) return;
    if (running_ != Running::none)
        running_para_.format.align = static_cast<SoAlign>(align);
    else
        format_.align = static_cast<SoAlign>(align);
}

void DocumentBuilder::out_indents(int32_t left, int32_t right, int32_t first) {
    end_command();
    format_.left = left;
    format_.right = right;
    format_.first = first;
    if (para_has_text_) {
        para_.rest_left = left;
        para_.rest_right = right;
    }
}

void DocumentBuilder::out_tabs_begin() {
    end_command();
    pending_tabs_.clear();
}

void DocumentBuilder::out_tab_stop(const TabStopRec *stop) {
    pending_tabs_.push_back(
        TabStop{static_cast<SoTabKind>(stop->kind), static_cast<SoTabAlignChar>(stop->align_char), stop->position});
}

void DocumentBuilder::out_tabs_end() { format_.tabs = pending_tabs_; }

void DocumentBuilder::out_margins(int32_t left, int32_t right) {
    if (begun_) return;  // they come once, before any text
    info_.margin_left = left;
    info_.margin_right = right;
    begin();
}

void DocumentBuilder::out_break(int32_t kind, int32_t) {
    close_text();
    end_command();
    end_running();
    if (ended_) return;
    if (kind == SO_BREAK_PARAGRAPH) {
        end_paragraph();
    } else if (kind == SO_BREAK_END_OF_TEXT) {
        if (para_has_pieces_) end_paragraph();
        end_page();
        ended_ = true;
        listener_.document_ends();
    }
}

void DocumentBuilder::out_type_size(int32_t size) {
    if (!text_ || command_open_) {
        close_text();
        end_command();
    }
    type_size_ = size;
    format_.type_size = size;
    restyle();
}

void DocumentBuilder::out_spacing(int32_t, int32_t spacing, int32_t, int32_t) {
    end_command();
    format_.line_height = spacing;
}

void DocumentBuilder::finish() {
    close_text();
    end_command();
    end_running();
    if (!ended_) {
        if (para_has_pieces_) end_paragraph();
        end_page();
        ended_ = true;
        listener_.document_ends();
    }
}

}  // namespace twdoc
