/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The document model built from the filter's output calls and handed on to
// a Listener piece by piece: each paragraph as soon as it ends, with the layout
// in force when its text began and its text as runs of equal attributes, and
// each page's end with the running header and footer it shows. Only the
// paragraph being read and the current header and footer are kept.
//
// How the calls become this structure (every writer relies on it):
// - SOOutBreak kind 1 ends a paragraph. A paragraph with text is a text
//   paragraph; one with nothing is an empty paragraph (the documents mark the
//   space between paragraphs with such empty ones); one with only dot-command
//   echoes (SO_CHARKIND_COMMAND characters) is a command paragraph. Kind 2
//   ends the text.
// - SOOutSpecial SO_SPECIAL_PAGE_BREAK (from ..PAGE) ends the page.
// - A ..HEAD or ..FOOT echo starts the running header or footer: the ordinary
//   characters after it, up to the next echo or break, are its text (blanks
//   at either end dropped), and the SOOutAlign that follows the echo is its
//   alignment, not the body's. A page shows the header in force when its
//   first text paragraph begins (or when it ends, if it has no text) and the
//   footer in force when it ends; both stay in force until the next ..HEAD
//   or ..FOOT. The digits of the command are not interpreted.
// - SOOutIndents within a paragraph's text sets the indents of its following
//   lines (a hanging indent); the first line keeps its own.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <twfilter/document.hpp>
#include <twfilter/host/call_sink.hpp>

namespace twdoc {

// Number of characters (code points) in UTF-8 text.
size_t utf8_length(std::string_view text);

class DocumentBuilder final : public protocol::CallSink {
public:
    DocumentBuilder(const CodePage &code_page, Listener &listener, DocumentInfo info)
        : code_page_(code_page), listener_(listener), table_(code_page.table()), info_(std::move(info)) {}

    // Closes what is still open: the last page ends, then the document.
    void finish();

    // What a saved position has to bring back besides the filter's block:
    // the page, the running header and footer, and the format in force,
    // which the next read announces only in part. Taken between reads only.
    struct State {
        uint32_t page = 1;
        bool page_text = false;
        std::shared_ptr<const Paragraph> header, footer, page_header;
        FormatState format;
    };
    State state() const {
        return {page_, page_text_, header_, footer_, page_header_, FormatState{format_, attrs_, type_size_}};
    }
    // The same into `into`, whose buffers are reused: what a reader does at
    // every read without allocating.
    void save_state(State &into) const {
        into.page = page_;
        into.page_text = page_text_;
        if (into.header != header_) into.header = header_;
        if (into.footer != footer_) into.footer = footer_;
        if (into.page_header != page_header_) into.page_header = page_header_;
        into.format.layout = format_;
        into.format.attrs = attrs_;
        into.format.type_size = type_size_;
    }
    void restore(const State &s);
    // Called by the listener during Listener::paragraph: the paragraph being
    // delivered is swapped into `into`, and what `into` held comes back to
    // the builder, which clears it and builds the next paragraph in its
    // buffers. A reader keeps its paragraphs so without copying them.
    void hand_over(Paragraph &into) {
        // Member by member: the buffers change hands, the rest is copied.
        Content &from = para_.content, &to = into.content;
        from.data_.swap(to.data_);
        to.open_ = from.open_;
        to.open_kind_ = from.open_kind_;
        to.attrs_ = from.attrs_;
        to.type_size_ = from.type_size_;
        para_.format.tabs.swap(into.format.tabs);
        into.format.align = para_.format.align;
        into.format.left = para_.format.left;
        into.format.right = para_.format.right;
        into.format.first = para_.format.first;
        into.format.type_size = para_.format.type_size;
        into.format.line_height = para_.format.line_height;
        into.kind = para_.kind;
        into.role = para_.role;
        into.page = para_.page;
        into.rest_left = para_.rest_left;
        into.rest_right = para_.rest_right;
    }
    // Skimming, the body's paragraphs are built with only what their lines
    // need (Reader::skim says what); the state, the running texts and the
    // events are the same. Changed between reads only.
    void set_skim(bool on) { skim_ = on; }
    const Paragraph *header() const { return header_.get(); }
    const Paragraph *footer() const { return footer_.get(); }
    bool ended() const { return ended_; }

    // The paragraph's text grows by one character. While the body's last
    // piece is plain text with the current attributes (of the paragraph or
    // of the running header or footer being read), `text_` points at it,
    // opened by some room, and characters are stored at put_ until
    // close_text() cuts it to what was stored.
    void out_char(int32_t ch) override {
        if (!try_char(ch)) add_char(ch);
    }
    // The same while there is room, which can fail but never throw.
    bool try_char(int32_t ch) {
        if (put_ >= stop_) return false;
        // One load of the whole entry, its length the last byte, so nothing
        // is read again after the store.
        uint64_t entry;
        std::memcpy(&entry, &table_[static_cast<unsigned char>(ch)], 8);
        std::memcpy(put_, &entry, 8);
        put_ += entry_size(entry);
        return true;
    }

    // A command echo's character: while the echo is open (see out_char),
    // stored at put_ as well, the echo's length counted when it is closed.
    void out_char_kind(int32_t ch, int32_t kind) override {
        if (!try_char_kind(ch, kind)) add_command_char(ch, kind);
    }
    // The same while the echo is open and has room, which can fail but
    // never throw.
    bool try_char_kind(int32_t ch, int32_t) {
        if (ch < 0 || put_ >= command_stop_) return false;
        command_.add(static_cast<char>(ch & 0xFF));
        uint64_t entry;
        std::memcpy(&entry, &table_[static_cast<unsigned char>(ch & 0xFF)], 8);
        std::memcpy(put_, &entry, 8);
        put_ += entry_size(entry);
        return true;
    }
    void out_special(int32_t code, int32_t variant) override;
    void out_attr(int32_t code, int32_t state) override;
    void out_align(int32_t align) override;
    void out_indents(int32_t left, int32_t right, int32_t first) override;
    void out_tabs_begin() override;
    void out_tabs_end() override;
    void out_tab_stop(const TabStopRec *stop) override;
    void out_margins(int32_t left, int32_t right) override;
    void out_break(int32_t kind, int32_t zero) override;
    void out_section_start(int32_t) override {}
    void out_type_size(int32_t size) override;
    void out_spacing(int32_t kind, int32_t spacing, int32_t zero1, int32_t zero2) override;
    void read_done(int32_t) override {}

private:
    enum class Running { none, header, footer };

    static size_t entry_size(uint64_t entry) {
        static_assert(offsetof(CodePage::Utf8, size) == 7, "the length is the entry's last byte");
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<size_t>(entry >> 56);
        else
            return static_cast<size_t>(entry & 0xFF);
    }

    void begin();  // document_begins, once, before anything else
    void add_char(int32_t ch);
    void open_text(std::string &text);
    void add_command_char(int32_t ch, int32_t kind);
    void close_command(size_t used);
    void add(Paragraph &to, Piece::Kind kind, std::string_view utf8);
    [[gnu::noinline]] void add_skimmed(Content &c, Piece::Kind kind, std::string_view utf8);
    // Skimming, the body's content takes no attributes or type sizes.
    bool skimmed(const Content &c) const { return skim_ && &c == &para_.content; }
    void close_text() {
        if (!text_) return;
        const size_t used = static_cast<size_t>(put_ - text_->data());
        if (command_open_)
            close_command(used);
        else
            run_ += used - opened_at_;
        text_->resize(used);
        text_ = nullptr;
        put_ = stop_ = command_stop_ = nullptr;
        restyle_ = false;
    }
    // The attributes or the type size changed: an open run of text stays
    // open, and its next character, sent the slow way, writes the change's
    // marker in place (restyled_text).
    void restyle() {
        if (!text_ || restyle_) return;
        restyle_ = true;
        run_stop_ = stop_;
        stop_ = put_;
    }
    bool restyled_text();
    void add_body(Piece::Kind kind, std::string_view utf8 = {});
    void open_body_text();  // a new run of text in the body, or the running header or footer
    void begin_text();      // the paragraph's text begins, if it had none
    void recycle(Paragraph &p);
    void end_command();
    void end_running();
    void end_paragraph();
    void end_page();

    static constexpr size_t kMinRoom = 64, kMaxRoom = size_t{1} << 20;
    // "..HEAD" or "..FOOT" and one more character: what end_command looks at.
    static constexpr size_t kCommandHead = 7;

    const CodePage &code_page_;
    Listener &listener_;
    const std::array<CodePage::Utf8, 256> table_;  // a copy close at hand
    DocumentInfo info_;
    bool begun_ = false;
    std::string *text_ = nullptr;
    char *put_ = nullptr, *stop_ = nullptr;
    size_t room_ = kMinRoom;  // what open_text opens the text by
    size_t opened_at_ = 0;    // where it opened it
    size_t run_ = 0;          // the bytes of the text run being read, or of the last one
    // text_ is the paragraph's content opened after a command echo, whose
    // length stands at command_length_ and counted command_counted_ bytes;
    // its characters go up to command_stop_, and stop_ is put_'s start, so
    // that no character of the text is stored into it.
    bool restyle_ = false;      // see restyle(); stop_ is put_ until then, run_stop_ the run's own
    char *run_stop_ = nullptr;
    bool command_open_ = false;
    char *command_stop_ = nullptr;
    size_t command_length_ = 0, command_counted_ = 0;
    ParagraphFormat format_;
    std::vector<TabStop> pending_tabs_;
    AttrSet attrs_ = 0;
    int32_t type_size_ = 0;

    Paragraph para_;
    bool para_has_text_ = false;
    bool para_has_pieces_ = false;
    bool after_page_break_ = false;  // the break that ends the ..PAGE line adds nothing
    // The current run of command characters, its first kCommandHead: a
    // fixed array, so that the echo's character path stays a few loads and
    // stores.
    struct CommandHead {
        std::array<char, kCommandHead> bytes{};
        uint8_t size = 0;
        bool empty() const { return size == 0; }
        void clear() { size = 0; }
        void add(char c) {
            if (size < kCommandHead) bytes[size++] = c;
        }
    };
    CommandHead command_;

    Running running_ = Running::none;
    Paragraph running_para_;
    std::shared_ptr<const Paragraph> header_, footer_;
    uint32_t page_ = 1;
    bool page_text_ = false;                        // the current page's text has begun
    std::shared_ptr<const Paragraph> page_header_;  // the header it began under
    bool ended_ = false;
    bool skim_ = false;
    std::string skimmed_;  // where a skimmed command echo goes
};

}  // namespace twdoc
