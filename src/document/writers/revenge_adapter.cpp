// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/revenge_adapter.h"

#include <algorithm>
#include <cstring>

#include <librevenge-stream/RVNGStream.h>
#include <librevenge/librevenge.h>

#include "writers/command_lines.h"

namespace twdoc::revenge {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

constexpr double kTwipsPerInch = TWFILTER_TWIPS_PER_INCH;
constexpr double kTwipsPerPoint = TWFILTER_TWIPS_PER_POINT;

// A line keeps room for twenty ruler columns however its indents fall, as
// the text format lays it out.
constexpr int32_t kMinLine = 20 * TWFILTER_COLUMN_TWIPS;
constexpr int kDefaultSize = 12;
// The largest type size an office suite sets (LibreOffice stops at 999.9).
constexpr int kMaxSize = 999;
// Text goes to insertText in slices of about this many bytes, so a long
// paragraph never makes one string of its own size.
constexpr size_t kSlice = 64 * 1024;

double inches(int64_t twips) { return static_cast<double>(twips) / kTwipsPerInch; }

bool same_format(const ParagraphFormat &a, const ParagraphFormat &b) {
    return a.align == b.align && a.left == b.left && a.right == b.right && a.first == b.first &&
           a.type_size == b.type_size && a.line_height == b.line_height && a.tabs == b.tabs;
}

// Whether a page showing `p` can stay in a page span made for `kept`.
bool same_running(const std::optional<Paragraph> &kept, const Paragraph *p) {
    if (!kept || !p) return !kept && !p;
    return kept->content == p->content && same_format(kept->format, p->format) &&
           kept->rest_left == p->rest_left && kept->rest_right == p->rest_right;
}

std::string base_name(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text of one paragraph on its way to insertText, insertSpace and
// insertTab. ODF folds a run of blanks into one and drops a blank that
// starts a paragraph, so such blanks go out as insertSpace (text:s).
class TextOut {
public:
    explicit TextOut(librevenge::RVNGTextInterface &out) : out_(out) {}

    void text(std::string_view t, bool drop_controls) {
        size_t i = 0;
        while (i < t.size()) {
            size_t j = i;
            while (j < t.size() && t[j] != ' ') ++j;
            if (j > i) word(t.substr(i, j - i), drop_controls);
            for (i = j; i < t.size() && t[i] == ' '; ++i) {
                if (fold_) {
                    flush();
                    out_.insertSpace();
                } else {
                    pending_ += ' ';
                    fold_ = true;
                }
            }
        }
    }
    void repeat(std::string_view utf8, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            pending_ += utf8;
            if (pending_.size() >= kSlice) flush();
        }
        fold_ = false;
    }
    void tabs(uint32_t count) {
        flush();
        for (uint32_t k = 0; k < count; ++k) out_.insertTab();
        fold_ = true;
    }
    void flush() {
        if (pending_.empty()) return;
        out_.insertText(librevenge::RVNGString(pending_.c_str()));
        pending_.clear();
    }
    void line_break() {
        flush();
        out_.insertLineBreak();
        fold_ = true;  // as at the paragraph's start
    }

private:
    void word(std::string_view w, bool drop_controls) {
        fold_ = false;
        while (!w.empty()) {
            size_t n = std::min(w.size(), kSlice);
            while (n < w.size() && (static_cast<unsigned char>(w[n]) & 0xC0) == 0x80) ++n;
            if (drop_controls) {
                // Command echoes carry the control bytes of their line.
                for (char c : w.substr(0, n))
                    if (static_cast<unsigned char>(c) >= 0x20) pending_ += c;
            } else {
                pending_.append(w.data(), n);
            }
            w.remove_prefix(n);
            if (pending_.size() >= kSlice) flush();
        }
    }

    librevenge::RVNGTextInterface &out_;
    std::string pending_;
    bool fold_ = true;  // a blank here would be folded away
};

// What a span is made of; a change of any of it opens a new span.
struct SpanKey {
    AttrSet attrs = 0;
    int32_t size = 0;
    bool command = false;
    bool operator==(const SpanKey &) const = default;
};

// A source over a librevenge stream, which stays the caller's. Whatever the
// stream throws becomes an Error here, so that parse() of a stream answers
// false, as the import libraries do, rather than throwing.
class StreamSource final : public Source {
public:
    explicit StreamSource(librevenge::RVNGInputStream &in) : in_(in) {}
    size_t read(void *into, size_t size) override {
        return guarded([&]() -> size_t {
            unsigned long got = 0;
            const unsigned char *p = in_.read(size, got);
            if (!p || got == 0) return 0;
            got = std::min<unsigned long>(got, size);
            std::memcpy(into, p, got);
            return got;
        });
    }
    uint64_t seek(int64_t offset, Whence whence) override {
        const librevenge::RVNG_SEEK_TYPE type = whence == Whence::start     ? librevenge::RVNG_SEEK_SET
                                                : whence == Whence::current ? librevenge::RVNG_SEEK_CUR
                                                                            : librevenge::RVNG_SEEK_END;
        guarded([&] { return in_.seek(static_cast<long>(offset), type); });  // clamped to the stream by the stream
        return tell();
    }
    uint64_t tell() override {
        const long at = guarded([&] { return in_.tell(); });
        if (at < 0) throw Error("", "cannot read: the librevenge stream cannot tell its position");
        return static_cast<uint64_t>(at);
    }

private:
    template <class F>
    static auto guarded(F f) -> decltype(f()) {
        try {
            return f();
        } catch (const Error &) {
            throw;
        } catch (const std::exception &e) {
            throw Error("", std::string("cannot read: ") + e.what());
        } catch (...) {
            throw Error("", "cannot read: the librevenge stream failed");
        }
    }
    librevenge::RVNGInputStream &in_;
};

}  // namespace

Adapter::Adapter(librevenge::RVNGTextInterface &out, const Options &options, std::string source_name)
    : out_(out), options_(options), source_name_(std::move(source_name)) {}

void Adapter::document_begins(const DocumentInfo &info) {
    if (begun_) return;
    begun_ = true;
    info_ = info;
    RVNGPropertyList meta;
    if (!source_name_.empty()) meta.insert("dc:source", base_name(source_name_).c_str());
    out_.setDocumentMetaData(meta);
    out_.startDocument(RVNGPropertyList());
}

void Adapter::paragraph(const Paragraph &p) {
    if (p.kind == Paragraph::command && !options_.show_commands) return;
    if (held_ == page_.size()) page_.emplace_back();
    page_[held_++] = p;
}

void Adapter::page_ends(const PageInfo &page) {
    // Empty paragraphs at either end only pad the page.
    size_t first = 0, last = held_;
    while (first < last && page_[first].kind == Paragraph::empty) ++first;
    while (last > first && page_[last - 1].kind == Paragraph::empty) --last;

    bool break_before = false;
    if (span_open_ && same_running(span_header_, page.header) && same_running(span_footer_, page.footer)) {
        break_before = true;
    } else {
        close_span();
        open_span(page.header, page.footer);
    }
    if (first == last) {
        // A page without text still is a page.
        Paragraph blank;
        blank.kind = Paragraph::empty;
        if (held_ > 0) blank.format = page_[0].format;
        write(blank, break_before);
    }
    for (size_t i = first; i < last; ++i) {
        write(page_[i], break_before);
        break_before = false;
    }
    held_ = 0;
}

void Adapter::document_ends() {
    if (!begun_) document_begins(DocumentInfo{});
    if (held_ > 0 || !span_open_) page_ends(PageInfo{});
    close_span();
    out_.endDocument();
}

void Adapter::open_span(const Paragraph *header, const Paragraph *footer) {
    // The library's sheet, its text area the filter's margins.
    const int64_t side = std::max<int64_t>(0, info_.page_margin_side);
    const int64_t top = std::max<int64_t>(0, info_.page_margin_top);
    const int64_t width = std::max<int64_t>(info_.page_width, side + text_width());
    RVNGPropertyList props;
    props.insert("fo:page-width", inches(width));
    props.insert("fo:page-height", inches(std::max<int64_t>(info_.page_height, 2 * top + TWFILTER_TWIPS_PER_INCH)));
    props.insert("fo:margin-left", inches(side));
    props.insert("fo:margin-right", inches(width - side - text_width()));
    props.insert("fo:margin-top", inches(top));
    props.insert("fo:margin-bottom", inches(top));
    out_.openPageSpan(props);
    span_open_ = true;
    RVNGPropertyList every;
    every.insert("librevenge:occurrence", "all");
    span_header_.reset();
    span_footer_.reset();
    if (header) {
        out_.openHeader(every);
        write(*header, false);
        out_.closeHeader();
        span_header_ = *header;
    }
    if (footer) span_footer_ = *footer;
}

void Adapter::close_span() {
    if (!span_open_) return;
    // The footer last, where its pages end, so that a generator of plain
    // text reads a page span in the order of its page.
    if (span_footer_) {
        RVNGPropertyList every;
        every.insert("librevenge:occurrence", "all");
        out_.openFooter(every);
        write(*span_footer_, false);
        out_.closeFooter();
    }
    out_.closePageSpan();
    span_open_ = false;
}

void Adapter::paragraph_properties(const Paragraph &p, RVNGPropertyList &props) const {
    const ParagraphFormat &f = p.format;
    // Indents count from the filter's margins, which are the page's, and
    // nothing starts left of the margin, as in the text format. Only a
    // paragraph with text has indents of its own for the lines after the
    // first; an empty one keeps the layout's.
    const bool text = p.kind == Paragraph::text || p.role != Paragraph::body;
    const int64_t left = std::max<int64_t>(0, text ? p.rest_left : f.left);
    const int64_t first = std::max<int64_t>(0, f.first);
    int64_t right_edge = text_width() - (text ? p.rest_right : f.right);
    right_edge = std::max(right_edge, std::max(left, first) + kMinLine);
    props.insert("fo:margin-left", inches(left));
    props.insert("fo:margin-right", inches(text_width() - right_edge));
    props.insert("fo:text-indent", inches(first - left));
    const char *align = "start";
    switch (f.align) {
        case SO_ALIGN_RIGHT: align = "end"; break;
        case SO_ALIGN_CENTER: align = "center"; break;
        case SO_ALIGN_JUSTIFY: align = "justify"; break;
        default: break;
    }
    props.insert("fo:text-align", align);
    // A line no higher than the page.
    if (f.line_height > 0)
        props.insert("fo:line-height", static_cast<double>(std::min(f.line_height, info_.page_height)) / kTwipsPerPoint,
                     librevenge::RVNG_POINT);
    if (!f.tabs.empty()) {
        RVNGPropertyListVector tabs;
        for (const TabStop &t : f.tabs) {
            RVNGPropertyList stop;
            switch (t.kind) {
                case SO_TAB_RIGHT: stop.insert("style:type", "right"); break;
                case SO_TAB_CENTER: stop.insert("style:type", "center"); break;
                case SO_TAB_CHAR:
                    stop.insert("style:type", "char");
                    stop.insert("style:char", t.align_char == SO_TAB_ALIGN_POINT ? "." : ",");
                    break;
                default: stop.insert("style:type", "left"); break;
            }
            // From the paragraph's left margin, as an office suite reads them.
            stop.insert("style:position", inches(int64_t{t.position} - left));
            tabs.append(stop);
        }
        props.insert("style:tab-stops", tabs);
    }
}

void Adapter::write(const Paragraph &p, bool break_before) {
    RVNGPropertyList props;
    paragraph_properties(p, props);
    if (break_before) props.insert("fo:break-before", "page");
    out_.openParagraph(props);
    if (p.kind != Paragraph::empty) write_content(p);
    out_.closeParagraph();
}

void Adapter::write_content(const Paragraph &p) {
    TextOut text(out_);
    bool open = false;
    SpanKey key;
    const auto span = [&](const Piece &piece) {
        const SpanKey k{piece.attrs, piece.type_size > 0 ? piece.type_size : p.format.type_size,
                        piece.kind == Piece::command};
        if (open && k == key) return;
        text.flush();
        if (open) out_.closeSpan();
        key = k;
        open = true;
        RVNGPropertyList s;
        s.insert("style:font-name", options_.font.c_str());
        const int size = key.size > 0 ? std::min(key.size, kMaxSize) : kDefaultSize;
        s.insert("fo:font-size", static_cast<double>(size), librevenge::RVNG_POINT);
        if (has(key.attrs, SO_ATTR_BOLD)) s.insert("fo:font-weight", "bold");
        if (has(key.attrs, SO_ATTR_ITALIC)) s.insert("fo:font-style", "italic");
        const bool twice = has(key.attrs, SO_ATTR_DOUBLE_UNDERLINE);
        if (twice || has(key.attrs, SO_ATTR_UNDERLINE)) {
            s.insert("style:text-underline-type", twice ? "double" : "single");
            s.insert("style:text-underline-style", "solid");
            s.insert("style:text-underline-width", "auto");
            s.insert("style:text-underline-color", "font-color");
        }
        if (has(key.attrs, SO_ATTR_SUPERSCRIPT))
            s.insert("style:text-position", "super 58%");
        else if (has(key.attrs, SO_ATTR_SUBSCRIPT))
            s.insert("style:text-position", "sub 58%");
        if (key.command) s.insert("fo:color", "#999999");
        out_.openSpan(s);
    };
    Piece piece, before;
    bool any = false;
    for (Content::Cursor c = p.content.cursor(); c.next(piece);) {
        if (piece.kind == Piece::command && !options_.show_commands) continue;
        if (any && command_line_break(before, piece)) text.line_break();
        before = piece;
        any = true;
        span(piece);
        switch (piece.kind) {
            case Piece::text: text.text(piece.utf8, false); break;
            case Piece::command: text.text(piece.utf8, true); break;
            case Piece::tab: text.tabs(piece.count); break;
            case Piece::hyphen: text.repeat("\u2011", piece.count); break;
            case Piece::hard_space: text.repeat("\u00A0", piece.count); break;
        }
    }
    text.flush();
    if (open) out_.closeSpan();
}

// ---------------------------------------------------------------------------

void parse(const Document &doc, librevenge::RVNGTextInterface &document, const Options &options) {
    Adapter adapter(document, options, doc.name());
    doc.read(adapter);
}

namespace {
constexpr const char *kStreamName = "librevenge stream";
}

bool parse(librevenge::RVNGInputStream *input, librevenge::RVNGTextInterface *document, const Options &options,
           std::string *error, OpenOptions open) {
    try {
        if (!input || !document) throw Error("", "no stream or no interface given");
        const Document doc = Document::open(std::make_unique<StreamSource>(*input), kStreamName, std::move(open));
        Adapter adapter(*document, options, "");  // a stream has no file name to keep
        doc.read(adapter);
        return true;
    } catch (const Error &e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace twdoc::revenge
