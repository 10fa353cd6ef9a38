// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/revenge_adapter.h"

#include "model/builder.h"
#include "writers/leading_blanks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <librevenge-stream/RVNGStream.h>
#include <librevenge/librevenge.h>

#include "writers/command_lines.h"

namespace twdoc::revenge {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

constexpr double kTwipsPerInch = TWFILTER_TWIPS_PER_INCH;
constexpr double kTwipsPerPoint = TWFILTER_TWIPS_PER_POINT;

// What a line may take beyond its columns, less than a column: the
// fixed-pitch fonts advance 0.6001 em, so a line that fills its columns
// exactly is a twip or two wider than they are, and LibreOffice gives an
// italic word at the end of a line with a tab room for its slant; without
// this it would fold such a line's last word.
constexpr int64_t kSlack = 36;  // twips, a quarter of a column
// A line keeps room for twenty ruler columns however its indents fall, as
// the text format lays it out.
constexpr int32_t kMinLine = 20 * TWFILTER_COLUMN_TWIPS;
constexpr int kDefaultSize = 12;
// The largest type size an office suite sets (LibreOffice stops at 999.9).
constexpr int kMaxSize = 999;
// A column, and the advance of the fixed-pitch fonts: 0.6 em, a column at
// 12 points.
constexpr double kColumnPoints = 7.2;
constexpr double kAdvanceEm = 0.6;
constexpr double kRaisedScale = 0.58;  // of superscript and subscript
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

bool has_tab(const Paragraph &p) {
    Piece piece;
    for (Content::Cursor c = p.content.cursor(); c.next(piece);)
        if (piece.kind == Piece::tab) return true;
    return false;
}

std::string base_name(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where LibreOffice would set a paragraph's lines otherwise than the text
// format, and what makes it set them the same (found with the line
// layout, twfilter/layout.hpp):
// - a line break where a line of the text format begins with a word that
//   holds a tab (the text format moves the whole word to the next line,
//   LibreOffice would break it at the tab), and after a line that is one
//   word (one wider than the line runs on past its end in the text format,
//   and LibreOffice breaks it, then goes on on the same line);
// - a blank after a tab that has no room (its text would begin before the
//   point the line has reached): the text format sets such a tab one column
//   wide, LibreOffice none, and the blank is that column;
// - a second tab before a tab of a hanging first line that passes the left
//   indent: LibreOffice stops such a tab at the indent, as if a stop stood
//   there, and only the second one goes on to where the text format's goes.
struct LinePlan {
    std::vector<uint64_t> breaks;    // shown characters before each line that starts after a line break
    std::vector<uint64_t> roomless;  // ordinals of the tabs with a blank after them
    std::vector<uint64_t> doubled;   // ordinals of the tabs with a tab before them
};

uint64_t column_of(int32_t twips) {
    return twips <= 0 ? 0 : static_cast<uint64_t>((int64_t{twips} + TWFILTER_COLUMN_TWIPS / 2) / TWFILTER_COLUMN_TWIPS);
}

// Whether the single tab of `spans[i]` has no room: the next stop is a
// right, centre or decimal one and the text after the tab (on this line,
// up to the next tab) would have to begin before the tab's own column.
bool roomless_tab(const std::vector<Span> &spans, size_t i, const ParagraphFormat &f) {
    const Span &tab = spans[i];
    if (tab.tabs != 1 || tab.width != 1) return false;
    const TabStop *stop = nullptr;
    for (const TabStop &t : f.tabs)
        if (column_of(t.position) > tab.column) {
            stop = &t;
            break;
        }
    if (!stop || stop->kind == SO_TAB_LEFT) return false;
    const uint64_t from = tab.column + 1;
    uint64_t end = from, before = UINT64_MAX;
    for (size_t k = i + 1; k < spans.size() && spans[k].kind != Span::tab; ++k) {
        const Span &s = spans[k];
        if (before == UINT64_MAX && stop->kind == SO_TAB_CHAR && s.kind == Span::text) {
            const size_t at = s.utf8.find(static_cast<char>(stop->align_char));
            if (at != std::string_view::npos) before = s.column + utf8_length(s.utf8.substr(0, at)) - from;
        }
        end = s.column + s.width;
    }
    const uint64_t width = end - from;
    const uint64_t back = stop->kind == SO_TAB_RIGHT    ? width
                          : stop->kind == SO_TAB_CENTER ? width / 2
                                                        : (before == UINT64_MAX ? width : before);
    const uint64_t at = column_of(stop->position);
    return back >= at || at - back <= tab.column;
}

LinePlan plan_lines(const Paragraph &p, LineLayout &layout) {
    LinePlan plan;
    if (p.kind == Paragraph::empty) return plan;
    // The left indent, where a hanging first line stops a tab in LibreOffice.
    const uint64_t indent = column_of(p.rest_left);
    const bool hanging = column_of(p.format.first) < indent;
    layout.start(p);
    std::vector<Span> spans;  // a whole line's, its parts joined
    Line line;
    uint64_t tab_ordinal = 0;
    bool previous_one_word = false;
    const auto finish = [&](uint64_t shown_before) {
        // The first word: up to a blank within a text span or a gap between spans.
        bool one_word = !spans.empty(), first_has_tab = false, in_first = true;
        uint64_t end = spans.empty() ? 0 : spans.front().column;
        for (size_t i = 0; i < spans.size(); ++i) {
            const Span &s = spans[i];
            const bool gap = s.column > end;
            const bool blank = (s.kind == Span::text || s.kind == Span::command) && s.utf8.find(' ') != std::string_view::npos;
            if (gap) in_first = false;
            if (in_first && s.kind == Span::tab) first_has_tab = true;
            if (blank) in_first = false;
            if (gap || blank) one_word = false;
            end = s.column + s.width;
            if (s.kind == Span::tab) {
                if (roomless_tab(spans, i, p.format)) plan.roomless.push_back(tab_ordinal);
                if (hanging && line.number == 0 && s.column < indent && s.column + s.width > indent)
                    plan.doubled.push_back(tab_ordinal);
                tab_ordinal += s.tabs;
            }
        }
        if (line.number > 0 && (first_has_tab || previous_one_word)) plan.breaks.push_back(shown_before);
        previous_one_word = one_word;
    };
    // The characters before a line are told before it is taken.
    uint64_t shown = layout.shown();
    while (layout.next(line)) {
        if (line.begins) spans.clear();
        spans.insert(spans.end(), line.spans.begin(), line.spans.end());
        if (line.ends) {
            finish(shown);
            shown = layout.shown();
        }
    }
    return plan;
}

// The text of one paragraph on its way to insertText, insertSpace,
// insertTab and insertLineBreak. ODF folds a run of blanks into one and
// drops a blank that starts a paragraph, so such blanks go out as
// insertSpace (text:s). The blanks where the plan breaks the line are a
// line break instead.
class TextOut {
public:
    TextOut(librevenge::RVNGTextInterface &out, const LinePlan &plan) : out_(out), plan_(plan) {}

    void text(std::string_view t, bool drop_controls) {
        size_t i = 0;
        while (i < t.size()) {
            size_t j = i;
            while (j < t.size() && t[j] != ' ') ++j;
            if (j > i) word(t.substr(i, j - i), drop_controls);
            if (j < t.size() && next_break_ < plan_.breaks.size() && plan_.breaks[next_break_] == shown_) {
                ++next_break_;
                flush();
                out_.insertLineBreak();
                fold_ = true;
                for (i = j; i < t.size() && t[i] == ' ';) ++i;
                continue;
            }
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
        shown_ += count;
        fold_ = false;
    }
    void tabs(uint32_t count) {
        flush();
        for (uint32_t k = 0; k < count; ++k, ++tab_) {
            if (next_doubled_ < plan_.doubled.size() && plan_.doubled[next_doubled_] == tab_) {
                ++next_doubled_;
                out_.insertTab();
            }
            out_.insertTab();
            // After the tab, so that the text before it, which a centre or
            // right stop before may align, keeps its width.
            if (next_roomless_ < plan_.roomless.size() && plan_.roomless[next_roomless_] == tab_) {
                ++next_roomless_;
                out_.insertSpace();
            }
        }
        fold_ = true;
    }
    void flush() {
        if (pending_.empty()) return;
        out_.insertText(librevenge::RVNGString(pending_.c_str()));
        pending_.clear();
    }

private:
    void word(std::string_view w, bool drop_controls) {
        fold_ = false;
        shown_ += utf8_length(w);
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
    const LinePlan &plan_;
    std::string pending_;
    bool fold_ = true;  // a blank here would be folded away
    uint64_t shown_ = 0;  // characters written, as the line layout counts them
    uint64_t tab_ = 0;    // tabs written
    size_t next_break_ = 0, next_roomless_ = 0, next_doubled_ = 0;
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
    : out_(out), options_(options), source_name_(std::move(source_name)), styles_(std::make_unique<Styles>()) {}

void Adapter::document_begins(const DocumentInfo &info) {
    if (begun_) return;
    begun_ = true;
    info_ = info;
    if (options_.paper) info_.use(*options_.paper);
    // Lines as the text format sets them on this sheet.
    LayoutOptions lo;
    lo.margin_right = info_.margin_right;
    lo.show_commands = options_.show_commands;
    lo.max_columns = static_cast<uint32_t>(std::max<int64_t>(area_width() / TWFILTER_COLUMN_TWIPS, 1));
    layout_.set_options(lo);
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
    // The sheet with column 0 at its left margin; the text area reaches to
    // the sheet's right edge, or the filter's right margin before it.
    const int64_t left = std::clamp<int64_t>(info_.page_margin_left, 0, info_.page_width - TWFILTER_TWIPS_PER_INCH);
    const int64_t top = std::clamp<int64_t>(info_.page_margin_top, 0, info_.page_height / 4);
    RVNGPropertyList props;
    props.insert("fo:page-width", inches(info_.page_width));
    props.insert("fo:page-height", inches(info_.page_height));
    props.insert("fo:margin-left", inches(left));
    props.insert("fo:margin-right", inches(info_.page_width - left - area_width()));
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

// A paragraph's properties as numbers: equal keys make equal property
// lists, so each distinct one is made once. The key is their bytes.
struct ParagraphKey {
    int64_t margin_left = 0, margin_right = 0, indent = 0;  // twips
    int32_t align = 0;                                      // into kAligns
    int32_t line_height = 0;                                // twips; 0 for none
    int32_t break_before = 0;
    int32_t unused = 0;  // so that no byte of the key is padding
    // Then each tab stop's kind, decimal character and position as written.
};
static_assert(sizeof(ParagraphKey) == 40, "a key without padding");

// Span properties, by what makes a span.
struct SpanStyleKey {
    AttrSet attrs = 0;
    int32_t size = 0;
    bool command = false;
    auto operator<=>(const SpanStyleKey &) const = default;
};

struct Adapter::Styles {
    std::unordered_map<std::string, RVNGPropertyList> paragraphs;
    std::map<SpanStyleKey, RVNGPropertyList> spans;
    std::string key;  // the one being looked up, its storage kept
};

namespace {
constexpr const char *kAligns[] = {"start", "end", "center", "justify"};
}

Adapter::~Adapter() = default;

const RVNGPropertyList &Adapter::paragraph_properties(const Paragraph &p, bool break_before) {
    const ParagraphFormat &f = p.format;
    // Indents count from the filter's margins, which are the text area's,
    // and nothing starts left of the margin, as in the text format. Only a
    // paragraph with text has indents of its own for the lines after the
    // first; an empty one keeps the layout's. Lines end at the right indent
    // (the layout's, as the text format ends them), at most at the sheet's
    // edge.
    const bool text = p.kind == Paragraph::text || p.role != Paragraph::body;
    const int64_t left = std::max<int64_t>(0, text ? p.rest_left : f.left);
    // The blanks the text begins with indent its first line.
    const size_t lead = p.kind == Paragraph::empty ? 0 : leading_blanks(p, options_.show_commands);
    const int64_t first = std::max<int64_t>(0, f.first) + static_cast<int64_t>(lead) * TWFILTER_COLUMN_TWIPS;
    int64_t right_edge = text_width() - f.right;
    right_edge = std::max(right_edge, std::max(left, first) + kMinLine);
    // The text format never moves a line with a tab: a paragraph of such
    // lines (a row of a table, a running header with a tab) stays at its
    // indent; justified it may stay, since stretching moves no line's start.
    const bool moved = !text || !has_tab(p);
    int align = 0;
    // The room a line is given goes where it moves no line: to the right of
    // a line that starts at its indent, to the left of one that ends at the
    // right indent, half to either side of a centred one.
    int64_t room_left = 0;
    switch (f.align) {
        case SO_ALIGN_RIGHT:
            align = moved ? 1 : 0;
            if (moved) room_left = kSlack;
            break;
        case SO_ALIGN_CENTER:
            align = moved ? 2 : 0;
            if (moved) room_left = kSlack / 2;
            break;
        case SO_ALIGN_JUSTIFY: align = 3; break;
        default: break;
    }
    ParagraphKey k;
    k.margin_left = left - room_left;
    k.margin_right = std::max<int64_t>(0, area_width() - right_edge) - (kSlack - room_left);
    k.indent = first - left;
    k.align = align;
    // A line no higher than the page.
    k.line_height = f.line_height > 0 ? std::min(f.line_height, info_.page_height) : 0;
    k.break_before = break_before;
    std::string &key = styles_->key;
    key.assign(reinterpret_cast<const char *>(&k), sizeof k);
    // From the paragraph's left margin, as an office suite reads them, or
    // as the document has them.
    const int64_t tab_origin = options_.tabs_from_text_area ? 0 : left;
    for (const TabStop &t : f.tabs) {
        const int32_t stop[3] = {t.kind, t.align_char, static_cast<int32_t>(int64_t{t.position} - tab_origin)};
        key.append(reinterpret_cast<const char *>(stop), sizeof stop);
    }
    const auto found = styles_->paragraphs.find(key);
    if (found != styles_->paragraphs.end()) return found->second;

    RVNGPropertyList props;
    props.insert("fo:margin-left", inches(k.margin_left));
    props.insert("fo:margin-right", inches(k.margin_right));
    props.insert("fo:text-indent", inches(k.indent));
    props.insert("fo:text-align", kAligns[k.align]);
    if (k.line_height > 0)
        props.insert("fo:line-height", static_cast<double>(k.line_height) / kTwipsPerPoint, librevenge::RVNG_POINT);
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
            stop.insert("style:position", inches(int64_t{t.position} - tab_origin));
            tabs.append(stop);
        }
        props.insert("style:tab-stops", tabs);
    }
    if (k.break_before) props.insert("fo:break-before", "page");
    return styles_->paragraphs.emplace(key, std::move(props)).first->second;
}

const RVNGPropertyList &Adapter::span_properties(AttrSet attrs, int32_t size, bool command) {
    const SpanStyleKey key{attrs, size, command};
    const auto found = styles_->spans.find(key);
    if (found != styles_->spans.end()) return found->second;
    RVNGPropertyList s;
    s.insert("style:font-name", options_.font.c_str());
    const int points = size > 0 ? std::min(size, kMaxSize) : kDefaultSize;
    s.insert("fo:font-size", static_cast<double>(points), librevenge::RVNG_POINT);
    // Every character a column wide, as the text format sets them, where
    // the type is smaller than that (superscript and subscript too).
    const bool raised = has(attrs, SO_ATTR_SUPERSCRIPT) || has(attrs, SO_ATTR_SUBSCRIPT);
    const double spacing = kColumnPoints - kAdvanceEm * points * (raised ? kRaisedScale : 1.0);
    if (spacing > 0.005) s.insert("fo:letter-spacing", spacing, librevenge::RVNG_POINT);
    if (has(attrs, SO_ATTR_BOLD)) s.insert("fo:font-weight", "bold");
    if (has(attrs, SO_ATTR_ITALIC)) s.insert("fo:font-style", "italic");
    const bool twice = has(attrs, SO_ATTR_DOUBLE_UNDERLINE);
    if (twice || has(attrs, SO_ATTR_UNDERLINE)) {
        s.insert("style:text-underline-type", twice ? "double" : "single");
        s.insert("style:text-underline-style", "solid");
        s.insert("style:text-underline-width", "auto");
        s.insert("style:text-underline-color", "font-color");
    }
    if (has(attrs, SO_ATTR_SUPERSCRIPT))
        s.insert("style:text-position", "super 58%");
    else if (has(attrs, SO_ATTR_SUBSCRIPT))
        s.insert("style:text-position", "sub 58%");  // kRaisedScale
    if (command) s.insert("fo:color", "#999999");
    return styles_->spans.emplace(key, std::move(s)).first->second;
}

void Adapter::write(const Paragraph &p, bool break_before) {
    out_.openParagraph(paragraph_properties(p, break_before));
    if (p.kind != Paragraph::empty) {
        // A shown command on a line of its own.
        bool first = true;
        for_command_lines(p, options_.show_commands, [&](const Paragraph &part) {
            if (!first) out_.insertLineBreak();
            first = false;
            write_content(part);
        });
    }
    out_.closeParagraph();
}

void Adapter::write_content(const Paragraph &p) {
    const LinePlan plan = plan_lines(p, layout_);
    TextOut text(out_, plan);
    BlankSkipper skip(leading_blanks(p, options_.show_commands));  // the first line's indent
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
        out_.openSpan(span_properties(key.attrs, key.size, key.command));
    };
    Piece piece;
    for (Content::Cursor c = p.content.cursor(); c.next(piece);) {
        if (piece.kind == Piece::command && !options_.show_commands) continue;
        if (!skip.trim(piece, true)) continue;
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
