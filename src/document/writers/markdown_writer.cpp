// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/markdown_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "writers/command_lines.h"

#if TWDOC_HAVE_CMARK
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

// The table extension's node types: exported by the extension library, not
// declared by its header.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE, CMARK_NODE_TABLE_ROW, CMARK_NODE_TABLE_CELL;
// The library's own Unicode classes, by which its parser tells a delimiter's
// neighbours (exported, declared only by an internal header).
int cmark_utf8proc_is_punctuation(int32_t uc);
int cmark_utf8proc_is_space(int32_t uc);
}
#endif

namespace twdoc {

#if TWDOC_HAVE_CMARK

bool markdown_available() { return true; }

namespace {

// What the Markdown shows of a run's attributes.
constexpr AttrSet kStrong = attr_bit(SO_ATTR_BOLD);
constexpr AttrSet kEmph = attr_bit(SO_ATTR_ITALIC);

struct Segment {
    std::string text;
    AttrSet attrs;
};

bool is_blank(char c) { return c == ' '; }

// The pieces from `c` up to a tab (when `stop_at_tab`) or the end, as text
// segments of equal attributes; `c` is left after the tab.
std::vector<Segment> segments(Content::Cursor &c, bool stop_at_tab, bool show_commands, bool *at_tab = nullptr) {
    std::vector<Segment> out;
    if (at_tab) *at_tab = false;
    const auto add = [&](std::string_view text, AttrSet attrs) {
        attrs &= static_cast<AttrSet>(kStrong | kEmph | attr_bit(SO_ATTR_UNDERLINE) |
                                      attr_bit(SO_ATTR_DOUBLE_UNDERLINE) | attr_bit(SO_ATTR_SUPERSCRIPT) |
                                      attr_bit(SO_ATTR_SUBSCRIPT));
        if (!out.empty() && out.back().attrs == attrs)
            out.back().text += text;
        else
            out.push_back(Segment{std::string(text), attrs});
    };
    Piece piece;
    while (c.next(piece)) {
        switch (piece.kind) {
            case Piece::text: add(piece.utf8, piece.attrs); break;
            case Piece::command:
                if (show_commands) add(piece.utf8, 0);
                break;
            case Piece::tab:
                if (stop_at_tab) {
                    if (piece.count > 1) {
                        // Further tabs in a row are empty cells: hand them back
                        // one by one through a marker segment.
                        out.push_back(Segment{std::string(), 0xFFFF});
                        out.back().text.assign(piece.count - 1, '\t');
                    }
                    if (at_tab) *at_tab = true;
                    return out;
                }
                add(std::string(piece.count, ' '), piece.attrs);
                break;
            case Piece::hyphen: add(std::string(piece.count, '-'), piece.attrs); break;
            case Piece::hard_space:
                for (uint32_t k = 0; k < piece.count; ++k) add("\u00A0", piece.attrs);
                break;
        }
    }
    return out;
}

// Blanks and hard spaces at either end of a strong or emphasised run go
// outside it, where GFM's delimiter rules want them (a delimiter beside any
// white space, U+00A0 included, neither opens nor closes).
constexpr std::string_view kHardSpace = "\u00A0";
std::vector<Segment> flank(std::vector<Segment> in) {
    std::vector<Segment> out;
    const auto push = [&](std::string text, AttrSet attrs) {
        if (text.empty()) return;
        if (!out.empty() && out.back().attrs == attrs)
            out.back().text += text;
        else
            out.push_back(Segment{std::move(text), attrs});
    };
    for (Segment &s : in) {
        if (!(s.attrs & (kStrong | kEmph))) {
            push(std::move(s.text), s.attrs);
            continue;
        }
        size_t a = 0, b = s.text.size();
        for (;;) {
            if (a < b && is_blank(s.text[a]))
                ++a;
            else if (b - a >= kHardSpace.size() && s.text.compare(a, kHardSpace.size(), kHardSpace) == 0)
                a += kHardSpace.size();
            else
                break;
        }
        for (;;) {
            if (b > a && is_blank(s.text[b - 1]))
                --b;
            else if (b - a >= kHardSpace.size() &&
                     s.text.compare(b - kHardSpace.size(), kHardSpace.size(), kHardSpace) == 0)
                b -= kHardSpace.size();
            else
                break;
        }
        const auto plain = static_cast<AttrSet>(s.attrs & ~(kStrong | kEmph));
        push(s.text.substr(0, a), plain);
        push(s.text.substr(a, b - a), s.attrs);
        push(s.text.substr(b), plain);
    }
    return out;
}

cmark_node *text_node(const std::string &text) {
    cmark_node *n = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(n, text.c_str());
    return n;
}

cmark_node *html_node(const char *html) {
    cmark_node *n = cmark_node_new(CMARK_NODE_HTML_INLINE);
    cmark_node_set_literal(n, html);
    return n;
}

constexpr AttrSet kHtmlAttrs = attr_bit(SO_ATTR_UNDERLINE) | attr_bit(SO_ATTR_DOUBLE_UNDERLINE) |
                               attr_bit(SO_ATTR_SUPERSCRIPT) | attr_bit(SO_ATTR_SUBSCRIPT);

// The code point that starts (or ends, `last`) a non-empty UTF-8 string, and
// its length in bytes.
std::pair<int32_t, size_t> code_point(const std::string &t, bool last) {
    size_t at = last ? t.size() - 1 : 0;
    if (last)
        while (at > 0 && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) --at;
    const auto b = static_cast<unsigned char>(t[at]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    int32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n && at + k < t.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[at + k]) & 0x3F);
    return {cp, last ? t.size() - at : n};
}

// The character a delimiter of the segment's own meets on its side: an
// inline HTML tag's bracket, or the text's first (last) character.
int32_t edge(const Segment &s, bool last) {
    if (s.attrs & kHtmlAttrs) return last ? '>' : '<';
    return code_point(s.text, last).first;
}

bool is_punctuation(int32_t c) { return c < 0x80 ? std::ispunct(c) != 0 : cmark_utf8proc_is_punctuation(c) != 0; }
bool is_white(int32_t c) { return c < 0x80 ? std::isspace(c) != 0 : cmark_utf8proc_is_space(c) != 0; }

// GFM opens `**` or `*` before punctuation only after a blank or punctuation,
// and closes it after punctuation only before one: "a**(b)**c" stays
// literal, and so does "**b-***a*" where a bold run ends and an italic one
// begins. Where delimiters stand between punctuation and a letter, the
// letter is written as a character reference, which is punctuation to the
// delimiter and the same letter to a reader; a letter so written may be the
// edge of a run itself, so this goes on until nothing changes. Per segment:
// whether its first and its last character is written so.
std::vector<std::pair<bool, bool>> references(const std::vector<Segment> &segs) {
    std::vector<std::pair<bool, bool>> out(segs.size());
    const auto marks = [](const Segment &s) { return static_cast<AttrSet>(s.attrs & (kStrong | kEmph)); };
    const auto one_character = [](const Segment &s) { return code_point(s.text, false).second == s.text.size(); };
    // The character beside the delimiters, as the parser sees it.
    const auto punct_at = [&](size_t k, bool last) {
        const auto &[first, end] = out[k];
        if ((last ? end : first) || ((first || end) && one_character(segs[k]))) return true;
        return is_punctuation(edge(segs[k], last));
    };
    const auto letter_at = [&](size_t k, bool last) {
        return !punct_at(k, last) && !is_white(edge(segs[k], last)) && !(segs[k].attrs & kHtmlAttrs);
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 1; k < segs.size(); ++k) {
            // Which delimiters stand here, as add_inlines writes them (the
            // emphasis closes and opens again where the strong run changes).
            const AttrSet l = marks(segs[k - 1]), r = marks(segs[k]);
            const bool strong_changes = (l & kStrong) != (r & kStrong);
            const bool closes = ((l & kEmph) && (!(r & kEmph) || strong_changes)) || ((l & kStrong) && !(r & kStrong));
            const bool opens = ((r & kEmph) && (!(l & kEmph) || strong_changes)) || ((r & kStrong) && !(l & kStrong));
            // A closer needs no punctuation before it unless there is some
            // after; an opener likewise after it.
            if (closes && punct_at(k - 1, true) && letter_at(k, false)) out[k].first = changed = true;
            if (opens && punct_at(k, false) && letter_at(k - 1, true)) out[k - 1].second = changed = true;
        }
    }
    return out;
}

bool is_shortcode_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
           c == '-';
}

// Text as text nodes, but for a colon that begins ":name:": GitHub and
// pandoc read that as an emoji, which the renderer does not escape, so the
// colon is written as a character reference.
void add_literal(cmark_node *into, std::string_view text) {
    size_t from = 0;
    for (size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && is_shortcode_char(text[end])) ++end;
        if (end == at + 1 || end == text.size() || text[end] != ':') continue;
        if (at > from) cmark_node_append_child(into, text_node(std::string(text.substr(from, at - from))));
        cmark_node_append_child(into, html_node("&#58;"));
        from = at + 1;
    }
    if (from < text.size()) cmark_node_append_child(into, text_node(std::string(text.substr(from))));
}

void add_text(cmark_node *into, const std::string &text, std::pair<bool, bool> refs) {
    const auto reference = [&](int32_t cp) {
        cmark_node_append_child(into, html_node(("&#" + std::to_string(cp) + ";").c_str()));
    };
    size_t a = 0, b = text.size();
    int32_t last = -1;
    if (refs.first) {
        const auto [cp, n] = code_point(text, false);
        reference(cp);
        a = n;
    }
    if (refs.second && b > a) {
        const auto [cp, n] = code_point(text, true);
        last = cp;
        b -= n;
    }
    if (b > a) add_literal(into, std::string_view(text).substr(a, b - a));
    if (last >= 0) reference(last);
}

// Appends the segments to `parent` as inline nodes: strong outside emphasis,
// each opened where its run begins and closed where it ends, the other
// attributes as inline HTML around each piece of text.
void add_inlines(cmark_node *parent, const std::vector<Segment> &segs) {
    cmark_node *strong = nullptr, *emph = nullptr;
    const auto refs = references(segs);
    for (size_t i = 0; i < segs.size(); ++i) {
        const Segment &s = segs[i];
        const bool want_strong = s.attrs & kStrong, want_emph = s.attrs & kEmph;
        if (emph && (!want_emph || want_strong != (strong != nullptr))) emph = nullptr;
        if (strong && !want_strong) strong = nullptr;
        if (want_strong && !strong) {
            strong = cmark_node_new(CMARK_NODE_STRONG);
            cmark_node_append_child(parent, strong);
        }
        if (want_emph && !emph) {
            emph = cmark_node_new(CMARK_NODE_EMPH);
            cmark_node_append_child(strong ? strong : parent, emph);
        }
        cmark_node *into = emph ? emph : strong ? strong : parent;
        struct Html {
            SoAttrCode code;
            const char *open, *close;
        };
        static constexpr Html kHtml[] = {
            {SO_ATTR_UNDERLINE, "<u>", "</u>"},
            {SO_ATTR_DOUBLE_UNDERLINE, "<u class=\"double\">", "</u>"},
            {SO_ATTR_SUPERSCRIPT, "<sup>", "</sup>"},
            {SO_ATTR_SUBSCRIPT, "<sub>", "</sub>"},
        };
        for (const Html &h : kHtml)
            if (has(s.attrs, h.code)) cmark_node_append_child(into, html_node(h.open));
        add_text(into, s.text, refs[i]);
        for (auto it = std::rbegin(kHtml); it != std::rend(kHtml); ++it)
            if (has(s.attrs, it->code)) cmark_node_append_child(into, html_node(it->close));
    }
}

// Blanks at the ends of a block would be lost or read as indentation.
void trim(std::vector<Segment> &segs) {
    while (!segs.empty()) {
        std::string &t = segs.front().text;
        const size_t a = t.find_first_not_of(' ');
        if (a != std::string::npos) {
            t.erase(0, a);
            break;
        }
        segs.erase(segs.begin());
    }
    while (!segs.empty()) {
        std::string &t = segs.back().text;
        const size_t b = t.find_last_not_of(' ');
        if (b != std::string::npos) {
            t.erase(b + 1);
            break;
        }
        segs.pop_back();
    }
}

// The cells of a paragraph with tabs, each as its segments.
std::vector<std::vector<Segment>> cells(const Paragraph &p, bool show_commands) {
    std::vector<std::vector<Segment>> out;
    Content::Cursor c = p.content.cursor();
    for (;;) {
        bool at_tab = false;
        auto segs = segments(c, true, show_commands, &at_tab);
        // A marker segment stands for empty cells after the one it ends.
        size_t empties = 0;
        if (!segs.empty() && segs.back().attrs == 0xFFFF) {
            empties = segs.back().text.size();
            segs.pop_back();
        }
        trim(segs);
        out.push_back(flank(std::move(segs)));
        for (size_t k = 0; k < empties; ++k) out.emplace_back();
        if (!at_tab) break;
    }
    return out;
}

bool has_tab(const Paragraph &p) {
    Piece piece;
    for (Content::Cursor c = p.content.cursor(); c.next(piece);)
        if (piece.kind == Piece::tab) return true;
    return false;
}

// What the table rule reads of a cell.
struct CellKind {
    bool empty = true;
    bool prose = false;    // a sentence, not a value
    bool number = false;   // figures: digits and their signs and separators
    bool set_off = false;  // bold, italic or underlined throughout
};

// A cell of more words or characters than these is prose.
constexpr size_t kProseWords = 4;
constexpr size_t kProseChars = 40;

CellKind kind_of(const std::vector<Segment> &cell) {
    CellKind k;
    std::string text;
    bool set_off = true;
    constexpr AttrSet kSetOff = kStrong | kEmph | attr_bit(SO_ATTR_UNDERLINE) | attr_bit(SO_ATTR_DOUBLE_UNDERLINE);
    for (const Segment &s : cell) {
        text += s.text;
        if (s.text.find_first_not_of(' ') != std::string::npos && !(s.attrs & kSetOff)) set_off = false;
    }
    size_t words = 0, chars = 0, digits = 0, others = 0;
    bool in_word = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool blank = c == ' ';
        if (!blank && !in_word) ++words;
        in_word = !blank;
        if ((c & 0xC0) != 0x80) ++chars;
        if (c >= '0' && c <= '9')
            ++digits;
        else if (!blank && !std::strchr(".,+-%/'", c))
            ++others;
    }
    k.empty = words == 0;
    if (k.empty) return k;
    k.prose = words > kProseWords || chars > kProseChars;
    k.number = digits > 0 && others == 0;
    k.set_off = set_off;
    return k;
}

// How a run of paragraphs with tabs on the same stops is written.
enum class Rows { lines, table, table_with_header };

// They are a table when every row has as many cells and no cell is prose;
// GFM's tables need a header row, which the first row is when it differs in
// kind from the others: set off (bold, italic, underlined) where they are
// not, or text over a column of figures.
Rows rows_kind(const std::vector<std::vector<std::vector<Segment>>> &rows) {
    if (rows.size() < 2) return Rows::lines;
    std::vector<std::vector<CellKind>> kinds;
    for (const auto &row : rows) {
        if (row.size() != rows.front().size()) return Rows::lines;
        kinds.emplace_back();
        for (const auto &cell : row) {
            kinds.back().push_back(kind_of(cell));
            if (kinds.back().back().prose) return Rows::lines;
        }
    }
    const auto all_set_off = [](const std::vector<CellKind> &row) {
        bool any = false;
        for (const CellKind &c : row) {
            if (c.empty) continue;
            if (!c.set_off) return false;
            any = true;
        }
        return any;
    };
    bool header = all_set_off(kinds.front());
    for (size_t r = 1; header && r < kinds.size(); ++r) header = !all_set_off(kinds[r]);
    for (size_t col = 0; !header && col < kinds.front().size(); ++col) {
        const CellKind &top = kinds.front()[col];
        if (top.empty || top.number) continue;
        bool figures = false, only = true;
        for (size_t r = 1; r < kinds.size(); ++r) {
            const CellKind &c = kinds[r][col];
            if (c.empty) continue;
            figures = figures || c.number;
            only = only && c.number;
        }
        header = figures && only;
    }
    return header ? Rows::table_with_header : Rows::table;
}

struct Node {
    cmark_node *n;
    ~Node() {
        if (n) cmark_node_free(n);
    }
};

// The extensions' registration is not locked: two threads registering at once
// make the table extension twice, each time renumbering its node types, and
// the renderer then meets a table node it does not know and aborts.
cmark_syntax_extension *table_extension() {
    static std::once_flag once;
    static cmark_syntax_extension *table = nullptr;
    std::call_once(once, [] {
        cmark_gfm_core_extensions_ensure_registered();
        table = cmark_find_syntax_extension("table");
    });
    return table;
}

}  // namespace

MarkdownWriter::MarkdownWriter(Output &out, bool show_commands, bool headers)
    : out_(out), show_commands_(show_commands), headers_(headers) {}

MarkdownWriter::~MarkdownWriter() = default;

void MarkdownWriter::before_block() {
    if (page_break_due_) {
        page_break_due_ = false;
        write_block(cmark_node_new(CMARK_NODE_THEMATIC_BREAK));
    }
}

void MarkdownWriter::write_block(void *block) {
    Node doc{cmark_node_new(CMARK_NODE_DOCUMENT)};
    cmark_node_append_child(doc.n, static_cast<cmark_node *>(block));
    char *md = cmark_render_commonmark(doc.n, CMARK_OPT_DEFAULT, 0);
    std::unique_ptr<char, decltype(&std::free)> text(md, &std::free);
    if (!md) throw Error("", "cmark-gfm could not render a block");
    if (!first_block_) out_.put('\n');
    first_block_ = false;
    out_.write(md, std::strlen(md));
}

void MarkdownWriter::write_paragraph(const Paragraph &p) {
    const bool commands = show_commands_ || p.kind == Paragraph::command;
    // Each shown command on a line of its own: the lines joined by hard
    // line breaks.
    std::vector<Content> lines;
    if (commands) lines = command_lines(p.content);
    std::vector<std::vector<Segment>> parts;
    const auto add = [&](const Content &content) {
        Content::Cursor c = content.cursor();
        auto segs = segments(c, false, commands);
        trim(segs);
        if (!segs.empty()) parts.push_back(flank(std::move(segs)));
    };
    if (lines.empty()) add(p.content);
    for (const Content &line : lines) add(line);
    if (parts.empty()) return;
    before_block();
    cmark_node *para = cmark_node_new(CMARK_NODE_PARAGRAPH);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) cmark_node_append_child(para, cmark_node_new(CMARK_NODE_LINEBREAK));
        add_inlines(para, parts[k]);
    }
    write_block(para);
}

void MarkdownWriter::flush_rows() {
    if (rows_.empty()) return;
    std::vector<std::vector<std::vector<Segment>>> table;
    size_t columns = 0;
    for (const Paragraph &p : rows_) {
        table.push_back(cells(p, show_commands_));
        columns = std::max(columns, table.back().size());
    }
    if (rows_kind(table) != Rows::table_with_header) {
        // Not a table, or one GFM cannot hold without a header: each row a
        // line of its own, its tabs blanks.
        const std::vector<Paragraph> rows = std::move(rows_);
        rows_.clear();
        for (const Paragraph &p : rows) write_paragraph(p);
        return;
    }
    columns = std::min<size_t>(columns, UINT16_MAX);
    // A column after a tab takes the alignment of the stop that tab goes to.
    std::vector<uint8_t> align(columns, 0);
    const auto &stops = rows_.front().format.tabs;
    for (size_t k = 1; k < columns && k - 1 < stops.size(); ++k) {
        switch (stops[k - 1].kind) {
            case SO_TAB_RIGHT:
            case SO_TAB_CHAR: align[k] = 'r'; break;
            case SO_TAB_CENTER: align[k] = 'c'; break;
            default: break;
        }
    }
    rows_.clear();
    before_block();
    cmark_syntax_extension *ext = table_extension();
    if (!ext) throw Error("", "cmark-gfm has no table extension");
    cmark_node *t = cmark_node_new_with_ext(CMARK_NODE_TABLE, ext);
    Node guard{t};
    cmark_gfm_extensions_set_table_columns(t, static_cast<uint16_t>(columns));
    cmark_gfm_extensions_set_table_alignments(t, static_cast<uint16_t>(columns), align.data());
    bool header = true;
    for (auto &row : table) {
        cmark_node *r = cmark_node_new_with_ext(CMARK_NODE_TABLE_ROW, ext);
        cmark_node_append_child(t, r);
        if (header) cmark_gfm_extensions_set_table_row_is_header(r, 1);
        header = false;
        row.resize(columns);
        for (const auto &cell : row) {
            // Made without the extension and given it after: cmark-gfm
            // 0.29 allocates a cell's private data with the extension but
            // never frees it, and a cell renders without it.
            cmark_node *c = cmark_node_new(CMARK_NODE_TABLE_CELL);
            cmark_node_set_syntax_extension(c, ext);
            cmark_node_append_child(r, c);
            add_inlines(c, cell);
        }
    }
    guard.n = nullptr;
    write_block(t);
}

void MarkdownWriter::paragraph(const Paragraph &p) {
    if (p.kind == Paragraph::text && has_tab(p)) {
        if (!rows_.empty() && rows_.front().format.tabs != p.format.tabs) flush_rows();
        rows_.push_back(p);
        return;
    }
    flush_rows();
    if (p.kind == Paragraph::text || (p.kind == Paragraph::command && show_commands_)) write_paragraph(p);
}

// A running header or footer after the comment that says what it is, on a
// line of its own (an HTML block, which ends with the comment's line).
void MarkdownWriter::write_running(const Paragraph &p, const char *mark) {
    Content::Cursor c = p.content.cursor();
    auto segs = segments(c, false, show_commands_);
    trim(segs);
    if (segs.empty()) return;
    before_block();
    cmark_node *comment = cmark_node_new(CMARK_NODE_HTML_BLOCK);
    cmark_node_set_literal(comment, mark);
    write_block(comment);
    cmark_node *para = cmark_node_new(CMARK_NODE_PARAGRAPH);
    add_inlines(para, flank(std::move(segs)));
    write_block(para);
}

void MarkdownWriter::page_begins(const PageInfo &page) {
    if (!headers_ || !page.header) return;
    flush_rows();
    write_running(*page.header, "<!-- running header -->\n");
}

void MarkdownWriter::page_ends(const PageInfo &page) {
    flush_rows();
    if (headers_ && page.footer) write_running(*page.footer, "<!-- running footer -->\n");
    page_break_due_ = true;
}

void MarkdownWriter::document_ends() {
    flush_rows();
    page_break_due_ = false;
}

#else  // without cmark-gfm

bool markdown_available() { return false; }

MarkdownWriter::MarkdownWriter(Output &out, bool show_commands, bool headers)
    : out_(out), show_commands_(show_commands), headers_(headers) {
    throw Error("", "this build of the library has no Markdown writer (cmark-gfm was not found)");
}
MarkdownWriter::~MarkdownWriter() = default;
void MarkdownWriter::paragraph(const Paragraph &) {}
void MarkdownWriter::page_begins(const PageInfo &) {}
void MarkdownWriter::page_ends(const PageInfo &) {}
void MarkdownWriter::document_ends() {}
void MarkdownWriter::flush_rows() {}
void MarkdownWriter::write_paragraph(const Paragraph &) {}
void MarkdownWriter::write_running(const Paragraph &, const char *) {}
void MarkdownWriter::write_block(void *) {}
void MarkdownWriter::before_block() {}

#endif

}  // namespace twdoc
