// The document as text and HTML show it, built from the output calls and
// handed on piece by piece: each paragraph as soon as it ends, with the layout
// in force when its text began and its text as runs of equal attributes, and
// each page's end with the running header and footer it shows. Only the
// paragraph being read and the current header and footer are kept.
//
// How the calls become this structure (both formats rely on it):
// - SOOutBreak kind 1 ends a paragraph. A paragraph with text is a text
//   paragraph; one with nothing is an empty paragraph (the documents mark the
//   space between paragraphs with such empty ones); one with only dot-command
//   echoes (kind-6 characters) is a command paragraph, shown only with
//   --show-commands. Kind 2 ends the text.
// - SOOutSpecial 4 (a page break, from ..PAGE) ends the page.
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
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "output_sink.h"

namespace twview {

struct TabStop {
    int kind;        // 1 left, 2 right, 3 centre, 4 decimal (on align_char)
    int align_char;  // 44 or 46 for kind 4
    int position;    // twips
};

struct ParaFormat {
    int align = 1;        // 1 left, 2 right, 3 centre, 4 justified
    int left = 0;         // twips from the left margin
    int right = 0;        // twips from the right margin
    int first = 0;        // position of the first line, twips from the left margin
    int type_size = 0;    // points; 0 when the document gave none
    int line_height = 0;  // twips; 0 when the document gave none
    std::vector<TabStop> tabs;
};

// Attribute codes as bits: bit c stands for attribute code c (2, 4, 8, 10,
// 11, 12).
using AttrSet = uint16_t;

// One piece of a paragraph's content, as Content::Cursor hands it out: text
// with one set of attributes, a dot-command echo, or a run of equal control
// pieces (tabs, no-break hyphens, no-break spaces) with the same attributes,
// counted rather than stored one by one.
struct Piece {
    enum Kind : uint8_t { text, tab, command, hyphen, hard_space };
    Kind kind = text;
    std::string_view utf8;  // text and command pieces
    uint32_t count = 1;     // tab, hyphen and hard_space: how many in a row
    AttrSet attrs = 0;
    int type_size = 0;
};

// A paragraph's content in about one byte per character whatever it holds:
// text as its UTF-8 bytes, and between them markers that UTF-8 never uses
// (bytes 0xF8 and above): a change of attributes or type size, a counted run
// of control pieces, a dot-command echo with its length.
class Content {
public:
    static constexpr unsigned char kStyle = 0xF8;    // + attrs (2 bytes) + type size (4 bytes)
    static constexpr unsigned char kRun = 0xF9;      // + kind (1 byte) + count (4 bytes)
    static constexpr unsigned char kCommand = 0xFA;  // + length (4 bytes) + the echo's UTF-8

    void add_text(std::string_view utf8, AttrSet attrs, int type_size);
    void add_command(std::string_view utf8, AttrSet attrs, int type_size);
    void add_run(Piece::Kind kind, AttrSet attrs, int type_size);  // one more tab, hyphen or hard space
    // Makes the end of the content text in this style, for text appended to
    // raw() directly (the builder's fast path).
    void open_text(AttrSet attrs, int type_size);
    std::string &raw() { return data_; }

    bool empty() const { return data_.empty(); }
    void clear();
    // Drops blanks at either end, as far as text pieces reach.
    void trim_blanks();

    class Cursor {
    public:
        explicit Cursor(const std::string &data) : p_(data.data()), end_(data.data() + data.size()) {}
        // The next piece, or false at the end.
        bool next(Piece &piece);
        bool at_end() const { return p_ == end_; }

    private:
        const char *p_, *end_;
        AttrSet attrs_ = 0;
        int type_size_ = 0;
    };
    Cursor cursor() const { return Cursor(data_); }

private:
    void style(AttrSet attrs, int type_size);
    std::string data_;
    size_t open_ = std::string::npos;  // the run or command that an equal piece extends
    Piece::Kind open_kind_ = Piece::text;
    AttrSet attrs_ = 0;
    int type_size_ = 0;
};

struct Paragraph {
    enum Kind { text, empty, command };
    Kind kind = text;
    ParaFormat format;
    int rest_left = 0;  // indents of the lines after the first
    int rest_right = 0;
    Content content;
};

// What DocumentBuilder hands on, in document order.
class PageSink {
public:
    virtual ~PageSink() = default;
    // The margins, in twips (the filter announces them before any text).
    virtual void margins(int left, int right) = 0;
    // The current page's first text paragraph comes next; `header` (or null)
    // is the running header the page shows. Called once per page with text.
    virtual void text_begins(const Paragraph * /*header*/) {}
    // The next paragraph of the current page; valid only during the call.
    virtual void paragraph(const Paragraph &p) = 0;
    // The current page is complete; a new one begins. `header` is the one
    // given to text_begins, if the page had text.
    virtual void page_end(const Paragraph *header, const Paragraph *footer) = 0;
};

// Number of characters (code points) in UTF-8 text.
size_t utf8_length(std::string_view text);

class DocumentBuilder final : public OutputSink {
public:
    DocumentBuilder(const CodePage &code_page, PageSink &sink)
        : code_page_(code_page), sink_(sink), table_(code_page.table()) {}

    // Closes what is still open: the last page ends.
    void finish();

    // The paragraph's text grows by one character. While the body's last
    // piece is plain text with the current attributes, `text_` points at it,
    // opened to its capacity, and characters are stored at put_ until
    // close_text() cuts it to what was stored.
    void out_char(int32_t ch) override {
        if (put_ < stop_) {
            std::memcpy(put_, &table_[static_cast<unsigned char>(ch)], 8);
            put_ += table_[static_cast<unsigned char>(ch)].size;
        } else {
            add_char(ch);
        }
    }

    void out_char_kind(int32_t ch, int32_t kind) override;
    void out_special(int32_t code, int32_t variant) override;
    void out_attr(int32_t code, int32_t state) override;
    void out_align(int32_t align) override;
    void out_indents(int32_t left, int32_t right, int32_t first) override;
    void out_tabs_begin() override;
    void out_tabs_end() override;
    void out_tab_stop(const TabStopRec &stop) override;
    void out_margins(int32_t left, int32_t right) override;
    void out_break(int32_t kind, int32_t zero) override;
    void out_section_start(int32_t) override {}
    void out_type_size(int32_t size) override;
    void out_spacing(int32_t three, int32_t spacing, int32_t zero1, int32_t zero2) override;
    void read_done(int32_t) override {}

private:
    enum class Running { none, header, footer };

    void add_char(int32_t ch);
    void open_text(std::string &text);
    void add(Paragraph &to, Piece::Kind kind, std::string_view utf8);
    void close_text() {
        if (!text_) return;
        text_->resize(static_cast<size_t>(put_ - text_->data()));
        text_ = nullptr;
        put_ = stop_ = nullptr;
    }
    void add_body(Piece::Kind kind, std::string_view utf8 = {});
    void recycle(Paragraph &p);
    void end_command();
    void end_running();
    void end_paragraph();
    void end_page();

    const CodePage &code_page_;
    PageSink &sink_;
    const std::array<CodePage::Utf8, 256> table_;  // a copy close at hand
    std::string *text_ = nullptr;
    char *put_ = nullptr, *stop_ = nullptr;
    ParaFormat format_;
    std::vector<TabStop> pending_tabs_;
    AttrSet attrs_ = 0;
    int type_size_ = 0;

    Paragraph para_;
    bool para_has_text_ = false;
    bool para_has_pieces_ = false;
    bool after_page_break_ = false;  // the break that ends the ..PAGE line adds nothing
    std::string command_;            // the current run of kind-6 characters

    Running running_ = Running::none;
    Paragraph running_para_;
    std::shared_ptr<const Paragraph> header_, footer_;
    bool page_text_ = false;                     // the current page's text has begun
    std::shared_ptr<const Paragraph> page_header_;  // the header it began under
    bool ended_ = false;
};

}  // namespace twview
