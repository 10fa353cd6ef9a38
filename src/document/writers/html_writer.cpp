// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/html_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "writers/command_lines.h"

namespace twdoc {

namespace {

// The sheet's size, column 0's place and the page box that holds both come
// first (write_head). Each line of a paragraph is a block of its own, laid
// out by the line layout as the text format sets it, its spans at their
// columns: every character advances one column (0.1 inch, 7.2pt) at 12
// points and below, smaller type spaced out to the pitch (letter-spacing
// resolves em at each element's own size), larger type keeps its own wider
// advance. A line folds only at the sheet's edge, which a line of the text
// format passes only with a word wider than the sheet; it may reach a point
// beyond it, since the font's advance is 0.6001 em and a line that ends at
// the edge is a little wider than its columns.
const char *kStyle = R"(body { margin: 0; padding: 24px 0; background: #d6d6d6; }
.page { box-sizing: border-box; margin: 0 auto 24px; display: flex; flex-direction: column; background: #fff;
  color: #111; box-shadow: 0 1px 5px rgba(0, 0, 0, .35);
  font-family: "Liberation Mono", "Courier New", "DejaVu Sans Mono", monospace; font-size: 12pt; line-height: 1.2;
  break-after: page; }
.page, .page * { letter-spacing: max(0pt, 7.2pt - 0.6em); }
.page p { margin: 0; }
.l { display: block; white-space: pre-wrap; overflow-wrap: anywhere; margin-right: -1pt; }
.head { color: #444; border-bottom: 0.5pt solid #bbb; padding-bottom: 4pt; margin-bottom: 14pt; }
.foot { color: #444; border-top: 0.5pt solid #bbb; padding-top: 4pt; margin-top: auto; }
.body { margin-bottom: 14pt; }
.tab { display: inline-block; }
.u2 { text-decoration: underline double; }
.cmd { color: #999; }
@media print { body { background: none; padding: 0; } .page { box-shadow: none; margin: 0; } }
)";

constexpr double kColumnPoints = double{TWFILTER_COLUMN_TWIPS} / TWFILTER_TWIPS_PER_POINT;  // 7.2

std::string points(int twips) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%gpt", twips / double{TWFILTER_TWIPS_PER_POINT});
    return buf;
}

}  // namespace

// The CSS lengths a document's paragraphs use again and again, each
// formatted once: the columns of most lines and tabs, and the line heights.
struct HtmlWriter::Lengths {
    static constexpr uint64_t kKept = 512;
    std::vector<std::string> columns = std::vector<std::string>(kKept);
    int32_t line_height = -1;
    std::string line_height_text;

    // `columns` columns in points, as a CSS length.
    void column_points(uint64_t n, std::string &out) {
        if (n >= kKept) {
            out += format(static_cast<double>(n) * kColumnPoints);
            return;
        }
        std::string &kept = columns[n];
        if (kept.empty()) kept = format(static_cast<double>(n) * kColumnPoints);
        out += kept;
    }
    const std::string &line_height_points(int32_t twips) {
        if (twips != line_height) {
            line_height = twips;
            line_height_text = points(twips);
        }
        return line_height_text;
    }
    static std::string format(double pt) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%gpt", pt);
        return buf;
    }
};

namespace {

// The text with &, <, > and " as references, the runs between them at once.
void escape(std::string_view text, std::string &out) {
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char *ref;
        switch (text[i]) {
            case '&': ref = "&amp;"; break;
            case '<': ref = "&lt;"; break;
            case '>': ref = "&gt;"; break;
            case '"': ref = "&quot;"; break;
            default: continue;
        }
        out.append(text.data() + from, i - from);
        out += ref;
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

struct Tag {
    SoAttrCode code;
    const char *open, *close;
};
constexpr Tag kTags[] = {
    {SO_ATTR_BOLD, "<b>", "</b>"},
    {SO_ATTR_ITALIC, "<i>", "</i>"},
    {SO_ATTR_UNDERLINE, "<u>", "</u>"},
    {SO_ATTR_DOUBLE_UNDERLINE, "<span class=\"u2\">", "</span>"},
    {SO_ATTR_SUBSCRIPT, "<sub>", "</sub>"},
    {SO_ATTR_SUPERSCRIPT, "<sup>", "</sup>"},
};

// One paragraph: a <p> of its type size and line spacing holding its lines.
class ParagraphWriter {
public:
    ParagraphWriter(const Paragraph &p, LineLayout &layout, ChunkWriter &out, HtmlWriter::Lengths &lengths)
        : p_(p), layout_(layout), w_(out), out_(out.buf()), lengths_(lengths) {}

    void write() {
        const ParagraphFormat &f = p_.format;
        out_ += "<p";
        if (f.type_size > 0 || f.line_height > 0) {
            out_ += " style=\"";
            if (f.type_size > 0) out_ += "font-size:" + std::to_string(f.type_size) + "pt";
            if (f.type_size > 0 && f.line_height > 0) out_ += ';';
            if (f.line_height > 0) {
                out_ += "line-height:";
                out_ += lengths_.line_height_points(f.line_height);
            }
            out_ += '"';
        }
        out_ += '>';
        // A shown command on a line of its own.
        for_command_lines(p_, layout_.options().show_commands, [&](const Paragraph &part) {
            layout_.start(part);
            Line line;
            while (layout_.next(line)) {
                if (line.begins) begin_line(line);
                for (const Span &s : line.spans) {
                    span(s);
                    w_.check();
                }
                if (line.ends) out_ += "</span>";
            }
        });
        out_ += "</p>\n";
    }

private:
    void begin_line(const Line &line) {
        col_ = 0;
        out_ += "<span class=\"l\"";
        if (line.spans.empty()) {
            out_ += "><br>";  // an empty line keeps its height
            return;
        }
        const uint64_t start = line.spans.front().column;
        if (start > 0) {
            out_ += " style=\"padding-left:";
            lengths_.column_points(start, out_);
            out_ += '"';
        }
        out_ += '>';
        col_ = start;
    }

    void span(const Span &s) {
        // What lies between two spans is blank.
        if (s.column > col_) w_.repeat(" ", s.column - col_);
        col_ = s.column + s.width;
        if (s.kind == Span::tab) {
            out_ += "<span class=\"tab\" style=\"width:";
            lengths_.column_points(s.width, out_);
            out_ += "\"></span>";
            return;
        }
        std::string open, close;
        if (s.kind == Span::command) {
            open += "<span class=\"cmd\">";
            close = "</span>";
        }
        if (s.type_size > 0 && s.type_size != p_.format.type_size) {
            open += "<span style=\"font-size:" + std::to_string(s.type_size) + "pt\">";
            close.insert(0, "</span>");
        }
        for (const Tag &t : kTags) {
            if (has(s.attrs, t.code)) {
                open += t.open;
                close.insert(0, t.close);
            }
        }
        out_ += open;
        switch (s.kind) {
            case Span::hyphen: w_.repeat("\u2011", s.width); break;
            case Span::hard_space: w_.repeat("&nbsp;", s.width); break;
            default: {
                // In slices, so that a long text goes out as it is written.
                std::string_view t = s.utf8;
                while (!t.empty()) {
                    size_t n = std::min(t.size(), ChunkWriter::kChunk);
                    while (n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) ++n;
                    escape(t.substr(0, n), out_);
                    t.remove_prefix(n);
                    w_.check();
                }
                break;
            }
        }
        out_ += close;
    }

    const Paragraph &p_;
    LineLayout &layout_;
    ChunkWriter &w_;
    std::string &out_;
    HtmlWriter::Lengths &lengths_;
    uint64_t col_ = 0;  // where the line written so far ends
};

// The line layout on the sheet: lines end by its right edge at the latest.
LayoutOptions sheet_layout(const DocumentInfo &info, bool show_commands) {
    LayoutOptions o;
    o.margin_right = info.margin_right;
    o.show_commands = show_commands;
    const int64_t room = int64_t{info.page_width} - info.page_margin_left;
    o.max_columns = static_cast<uint32_t>(std::max<int64_t>(room / TWFILTER_COLUMN_TWIPS, 1));
    return o;
}

}  // namespace

HtmlWriter::HtmlWriter(Output &out, const std::string &title, bool show_commands)
    : PageWriter(out, show_commands), title_(title), lengths_(std::make_unique<Lengths>()) {
    DocumentInfo letter;
    layout_.set_options(sheet_layout(letter, show_commands));
}

HtmlWriter::~HtmlWriter() = default;

void HtmlWriter::document_begins(const DocumentInfo &info) {
    info_ = info;
    layout_.set_options(sheet_layout(info, show_commands_));
    write_head();
}

void HtmlWriter::write_head() {
    if (head_) return;
    head_ = true;
    std::string head =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"generator\" content=\"twview\">\n<title>";
    escape(title_, head);
    head += "</title>\n<style>\n";
    // The sheet, printed without margins of the browser's own; the page box
    // is the sheet, with column 0 at its left margin.
    head += std::string("@page { size: ") + (info_.paper == Paper::a4 ? "A4" : "letter") + "; margin: 0; }\n";
    head += ".page { width: " + points(info_.page_width) + "; min-height: " + points(info_.page_height) +
            "; padding: " + points(info_.page_margin_top) + " 0 " + points(info_.page_margin_top) + " " +
            points(info_.page_margin_left) + "; }\n";
    head += kStyle;
    head += "</style>\n</head>\n<body>\n";
    out_.write(head);
}

void HtmlWriter::write_paragraph(const Paragraph &p, ByteSink &to) {
    ChunkWriter w(text_, to);
    ParagraphWriter(p, layout_, w, *lengths_).write();
    w.flush();
}

void HtmlWriter::write_running(const Paragraph *p, const char *element, const char *cls, ByteSink &to) {
    if (!p) return;
    ChunkWriter w(text_, to);
    w.buf().append("<").append(element).append(" class=\"").append(cls).append("\">\n");
    ParagraphWriter(*p, layout_, w, *lengths_).write();
    w.buf().append("</").append(element).append(">\n");
    w.flush();
}

void HtmlWriter::open_page(const Paragraph *header, bool, ByteSink &to) {
    to.write("<section class=\"page\">\n");
    write_running(header, "header", "head", to);
    to.write("<div class=\"body\">\n");
}

void HtmlWriter::close_page(const Paragraph *footer, ByteSink &to) {
    to.write("</div>\n");
    write_running(footer, "footer", "foot", to);
    to.write("</section>\n");
}

void HtmlWriter::document_ends() {
    write_head();
    out_.write("</body>\n</html>\n");
}

}  // namespace twdoc
