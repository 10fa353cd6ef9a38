/*
 * Gathers the filter's output calls into paragraphs and hands these, with page ends and margins,
 * to a sink. DocumentBuilder collects body text and command echoes in para_, and the text of a
 * running header or footer in running_para_. Content stores the pieces in one byte string, where
 * markers of 0xF8 and above introduce styles, commands and runs, and Cursor reads them back in
 * order. After the last call, finish() delivers what is still open.
 */
#include "document.h"

#include <cctype>

namespace twview {

namespace {

// "..HEAD" or "..FOOT" (any case), digits, then a terminator: what the filter
// echoes for a running header or footer that it has accepted.
bool is_running_command(const std::string &cmd, const char *word) {
    // Two dots, the word and at least one more character: "..head1" passes, "..HEAD" alone does
    // not.
    if (cmd.size() < 7 || cmd[0] != '.' || cmd[1] != '.') return false;
    for (int i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(cmd[2 + i])) != word[i]) return false;
    return true;
}

// Numbers land at any offset in the string, so they are copied as bytes, not stored through a
// pointer that may be misaligned. The byte order is the machine's, as in get32().
void put32(std::string &s, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}
uint32_t get32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Where the text at p ends: the first marker byte (0xF8 and above), eight
// bytes at a time.
const char *text_end(const char *p, const char *end) {
    constexpr uint64_t high = 0x8080808080808080u, ones = 0x0101010101010101u;
    for (; end - p >= 8; p += 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        // A byte turns to 0 just when its top five bits are set: 0xF9 gives 0, 'A' (0x41) gives
        // 0xB8. The next line tests the word for a zero byte, and the byte loop then finds the
        // exact place.
        const uint64_t t = (x & 0xF8F8F8F8F8F8F8F8u) ^ 0xF8F8F8F8F8F8F8F8u;  // 0 where a marker is
        if ((t - ones) & ~t & high) break;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0xF8) ++p;
    return p;
}

}  // namespace

void Content::style(AttrSet attrs, int type_size) {
    // A record is written only on a change: the marker, 2 bytes of attributes and 4 of size.
    // Cursor::next() steps over the same 7 bytes, so the two must change together.
    if (attrs == attrs_ && type_size == type_size_) return;
    data_ += static_cast<char>(kStyle);
    data_.append(reinterpret_cast<const char *>(&attrs), 2);
    put32(data_, static_cast<uint32_t>(type_size));
    attrs_ = attrs;
    type_size_ = type_size;
    // Keeps a later command or run from being joined to one written under the old style.
    open_ = std::string::npos;
}

void Content::open_text(AttrSet attrs, int type_size) {
    style(attrs, type_size);
    open_ = std::string::npos;
}

void Content::add_text(std::string_view utf8, AttrSet attrs, int type_size) {
    open_text(attrs, type_size);
    data_ += utf8;
}

void Content::add_command(std::string_view utf8, AttrSet attrs, int type_size) {
    style(attrs, type_size);
    if (open_ == std::string::npos || open_kind_ != Piece::command) {
        open_ = data_.size();
        open_kind_ = Piece::command;
        data_ += static_cast<char>(kCommand);
        put32(data_, 0);
    }
    // An echo that follows another extends the same piece by raising its length in place: "..H"
    // and then "E" turns 3 into 4.
    const uint32_t length = get32(data_.data() + open_ + 1) + static_cast<uint32_t>(utf8.size());
    std::memcpy(data_.data() + open_ + 1, &length, 4);
    data_ += utf8;
}

void Content::add_run(Piece::Kind kind, AttrSet attrs, int type_size) {
    style(attrs, type_size);
    if (open_ != std::string::npos && open_kind_ == kind) {
        // The count follows the marker and the kind. Three tabs in a row take one 6-byte record
        // with count 3; a full count starts a new record.
        const uint32_t count = get32(data_.data() + open_ + 2);
        if (count < UINT32_MAX) {
            const uint32_t more = count + 1;
            std::memcpy(data_.data() + open_ + 2, &more, 4);
            return;
        }
    }
    open_ = data_.size();
    open_kind_ = kind;
    data_ += static_cast<char>(kRun);
    data_ += static_cast<char>(kind);
    put32(data_, 1);
}

void Content::clear() {
    data_.clear();
    open_ = std::string::npos;
    // The remembered style must go with the data, or style() would skip a record that the new data
    // needs.
    attrs_ = 0;
    type_size_ = 0;
}

bool Content::Cursor::next(Piece &piece) {
    while (p_ < end_) {
        const auto b = static_cast<unsigned char>(*p_);
        piece.attrs = attrs_;
        piece.type_size = type_size_;
        piece.count = 1;
        if (b < 0xF8) {
            const char *e = text_end(p_, end_);
            piece.kind = Piece::text;
            piece.utf8 = std::string_view(p_, static_cast<size_t>(e - p_));
            p_ = e;
            return true;
        }
        if (b == kStyle) {
            std::memcpy(&attrs_, p_ + 1, 2);
            type_size_ = static_cast<int>(get32(p_ + 3));
            p_ += 7;
            continue;
        }
        if (b == kRun) {
            piece.kind = static_cast<Piece::Kind>(p_[1]);
            piece.count = get32(p_ + 2);
            piece.utf8 = {};
            p_ += 6;
            return true;
        }
        const uint32_t length = get32(p_ + 1);  // kCommand
        piece.kind = Piece::command;
        piece.utf8 = std::string_view(p_ + 5, length);
        p_ += 5 + length;
        return true;
    }
    return false;
}

void Content::trim_blanks() {
    // The pieces from the first to the last one that is not all blanks (or
    // not text), the blanks at their outer ends dropped.
    size_t n = 0, first = SIZE_MAX, last = 0;
    Piece piece;
    // This pass only finds the range to keep; a blank piece between two kept ones stays.
    for (Cursor c = cursor(); c.next(piece); ++n) {
        if (piece.kind == Piece::text && piece.utf8.find_first_not_of(' ') == std::string_view::npos) continue;
        if (first == SIZE_MAX) first = n;
        last = n;
    }
    Content out;
    if (first != SIZE_MAX) {
        size_t i = 0;
        for (Cursor c = cursor(); c.next(piece); ++i) {
            if (i < first || i > last) continue;
            if (piece.kind == Piece::text) {
                std::string_view t = piece.utf8;
                if (i == first) t.remove_prefix(t.find_first_not_of(' '));
                // For "  Page 3 " the prefix takes 2 and leaves 7 characters; the last non-blank
                // is at 5, so 7 - 1 - 5 = 1 is dropped here.
                if (i == last) t.remove_suffix(t.size() - 1 - t.find_last_not_of(' '));
                out.add_text(t, piece.attrs, piece.type_size);
            } else if (piece.kind == Piece::command) {
                out.add_command(piece.utf8, piece.attrs, piece.type_size);
            } else {
                for (uint32_t k = 0; k < piece.count; ++k) out.add_run(piece.kind, piece.attrs, piece.type_size);
            }
        }
    }
    *this = std::move(out);
}

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// Stretches the string to its full capacity so that characters can be written straight at put_.
// Until it is closed, its size includes unused bytes after put_. At least 64 are free at first, 56
// of them before stop_.
void DocumentBuilder::open_text(std::string &text) {
    const size_t used = text.size();
    if (text.capacity() < used + 64) text.reserve(2 * used + 64);
    text.resize(text.capacity());
    text_ = &text;
    put_ = text.data() + used;
    stop_ = text.data() + text.size() - 8;  // room for a whole table entry
}

void DocumentBuilder::add(Paragraph &to, Piece::Kind kind, std::string_view utf8) {
    // An append to a string that is still stretched would land after its unused bytes.
    close_text();
    Content &c = to.content;
    switch (kind) {
        case Piece::text: c.add_text(utf8, attrs_, type_size_); break;
        case Piece::command: c.add_command(utf8, attrs_, type_size_); break;
        default: c.add_run(kind, attrs_, type_size_); break;
    }
}

// The format is not reset: add_body() or end_paragraph() sets it before the paragraph is delivered
// again.
void DocumentBuilder::recycle(Paragraph &p) {
    p.content.clear();
    p.kind = Paragraph::text;
    p.rest_left = p.rest_right = 0;
}

void DocumentBuilder::add_body(Piece::Kind kind, std::string_view utf8) {
    // What follows a running command belongs to it until end_running(); command echoes go to the
    // body.
    if (running_ != Running::none && kind != Piece::command) {
        add(running_para_, kind, utf8);
        return;
    }
    if (kind != Piece::command && !para_has_text_) {
        // The paragraph takes the layout in force when its text begins.
        para_.format = format_;
        para_.rest_left = format_.left;
        para_.rest_right = format_.right;
        para_has_text_ = true;
    }
    para_has_pieces_ = true;
    add(para_, kind, utf8);
    if (kind == Piece::text) open_text(para_.content.raw());
}

void DocumentBuilder::end_command() {
    if (command_.empty()) return;
    // An echo comes a character at a time with no call to end it, so it is judged when some other
    // output follows. That output is then the running text, for which a new paragraph is set up.
    const bool head = is_running_command(command_, "HEAD");
    if (head || is_running_command(command_, "FOOT")) {
        running_ = head ? Running::header : Running::footer;
        running_para_ = Paragraph{};
        running_para_.format = format_;
        running_para_.format.align = 1;  // unless the command names one
        running_para_.rest_left = format_.left;
        running_para_.rest_right = format_.right;
    }
    command_.clear();
}

void DocumentBuilder::end_running() {
    if (running_ == Running::none) return;
    running_para_.content.trim_blanks();
    std::shared_ptr<const Paragraph> p;
    // A command with no text, or only blanks, leaves null and so removes the header or footer in
    // force.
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
        // The first paragraph end straight after a page break gives no empty paragraph; a second
        // one does.
        if (after_page_break_) {
            after_page_break_ = false;
            return;
        }
        para_.kind = Paragraph::empty;
        para_.format = format_;
    }
    after_page_break_ = false;
    // The first text paragraph fixes the page's header, so a ..HEAD further down the page counts
    // from the next page on.
    if (para_.kind == Paragraph::text && !page_text_) {
        page_text_ = true;
        page_header_ = header_;
        sink_.text_begins(page_header_.get());
    }
    sink_.paragraph(para_);
    recycle(para_);
    para_has_text_ = para_has_pieces_ = false;
}

void DocumentBuilder::end_page() {
    // A page without text takes the header in force now. The footer is the last one set before the
    // page ends.
    const auto &header = page_text_ ? page_header_ : header_;
    sink_.page_end(header.get(), footer_.get());
    page_text_ = false;
    page_header_.reset();
}

void DocumentBuilder::add_char(int32_t ch) {
    close_text();  // full, or not open
    end_command();
    // A blank after nothing but command echoes joins the command's line to
    // the next one; it is no part of the text.
    if (ch == ' ' && running_ == Running::none && para_has_pieces_ && !para_has_text_) return;
    add_body(Piece::text, code_page_.decode(static_cast<unsigned char>(ch)));
}

void DocumentBuilder::out_char_kind(int32_t ch, int32_t) {
    close_text();
    // Running text ends where the next echo starts, even one without a character, so this comes
    // before the test of ch.
    end_running();
    if (ch < 0) return;  // an echo that ran into the end of the file
    command_ += static_cast<char>(ch & 0xFF);
    add_body(Piece::command, code_page_.decode(static_cast<unsigned char>(ch & 0xFF)));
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
            // Has to follow end_paragraph(), which clears the flag.
            after_page_break_ = true;
            break;
        default: break;
    }
}

void DocumentBuilder::out_attr(int32_t code, int32_t state) {
    close_text();
    end_command();
    // Each code from 0 to 15 has its own bit in the two bytes of AttrSet: code 3 is 0x0008.
    if (code < 0 || code > 15) return;
    const auto bit = static_cast<AttrSet>(1u << code);
    attrs_ = state ? static_cast<AttrSet>(attrs_ | bit) : static_cast<AttrSet>(attrs_ & ~bit);
}

void DocumentBuilder::out_align(int32_t align) {
    end_command();
    // After a running command the alignment applies to its text alone, and the body keeps its own.
    if (running_ != Running::none)
        running_para_.format.align = align;
    else
        format_.align = align;
}

void DocumentBuilder::out_indents(int32_t left, int32_t right, int32_t first) {
    end_command();
    format_.left = left;
    format_.right = right;
    format_.first = first;
    // The paragraph copied its format when its text began; a change inside it moves only the rest
    // margins and counts in full from the next one.
    if (para_has_text_) {
        para_.rest_left = left;
        para_.rest_right = right;
    }
}

void DocumentBuilder::out_tabs_begin() {
    end_command();
    pending_tabs_.clear();
}

void DocumentBuilder::out_tab_stop(const TabStopRec &stop) {
    pending_tabs_.push_back(TabStop{stop.kind, stop.align_char, stop.position});
}

// The list is replaced as a whole, so no paragraph can copy a half-built one.
void DocumentBuilder::out_tabs_end() { format_.tabs = pending_tabs_; }

void DocumentBuilder::out_margins(int32_t left, int32_t right) { sink_.margins(left, right); }

void DocumentBuilder::out_break(int32_t kind, int32_t) {
    close_text();
    end_command();
    end_running();
    // Breaks after the end of the text add no paragraph or page.
    if (ended_) return;
    if (kind == SO_BREAK_PARAGRAPH) {
        end_paragraph();
    } else if (kind == SO_BREAK_END_OF_TEXT) {
        if (para_has_pieces_) end_paragraph();
        end_page();
        ended_ = true;
    }
}

void DocumentBuilder::out_type_size(int32_t size) {
    // Text already written keeps the old size; the next character goes through style(), which
    // records the new one.
    close_text();
    end_command();
    type_size_ = size;
    format_.type_size = size;
}

void DocumentBuilder::out_spacing(int32_t, int32_t spacing, int32_t, int32_t) {
    end_command();
    format_.line_height = spacing;
}

void DocumentBuilder::finish() {
    close_text();
    end_command();
    end_running();
    // Without an end-of-text break the last paragraph and page are delivered here; ended_ keeps
    // them from being sent twice.
    if (!ended_) {
        if (para_has_pieces_) end_paragraph();
        end_page();
        ended_ = true;
    }
}

}  // namespace twview
