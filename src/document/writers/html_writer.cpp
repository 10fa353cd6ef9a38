// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/html_writer.h"

#include <algorithm>
#include <cstdio>

#include "writers/command_lines.h"

namespace twdoc {

namespace {

constexpr int kDefaultSize = 12;      // points, when the document gives none
constexpr double kCharEm = 0.6;       // advance of the fixed-pitch font
constexpr int kDefaultTabStep = TWFILTER_TWIPS_PER_INCH / 2;  // twips, past the last stop

const char *kStyle = R"(body { margin: 0; padding: 24px 0; background: #d6d6d6; }
.page { box-sizing: content-box; width: 612pt; min-height: 684pt; margin: 0 auto 24px; padding: 54pt 36pt;
  display: flex; flex-direction: column; background: #fff; color: #111; box-shadow: 0 1px 5px rgba(0, 0, 0, .35);
  font-family: "Liberation Mono", "Courier New", "DejaVu Sans Mono", monospace; font-size: 12pt; line-height: 1.2;
  break-after: page; }
.page p { margin: 0; white-space: pre-wrap; overflow-wrap: break-word; }
.head { color: #444; border-bottom: 0.5pt solid #bbb; padding-bottom: 4pt; margin-bottom: 14pt; }
.foot { color: #444; border-top: 0.5pt solid #bbb; padding-top: 4pt; margin-top: auto; }
.body { margin-bottom: 14pt; }
.tab { display: inline-block; }
.u2 { text-decoration: underline double; }
.cmd { color: #999; }
@media print { body { background: none; padding: 0; } .page { box-shadow: none; margin: 0; } }
)";

std::string points(int twips) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%gpt", twips / double{TWFILTER_TWIPS_PER_POINT});
    return buf;
}

void escape(std::string_view text, std::string &out) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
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

class ParagraphWriter {
public:
    ParagraphWriter(const Paragraph &p, bool show_commands, ChunkWriter &out)
        : p_(p), show_(show_commands), w_(out), out_(out.buf()) {}

    void write(const char *element, int margin_left) {
        const ParagraphFormat &f = p_.format;
        out_ += '<';
        out_ += element;
        out_ += " style=\"";
        out_ += "margin-left:" + points(p_.rest_left - margin_left) + ";margin-right:" + points(p_.rest_right) +
                ";text-indent:" + points(f.first - p_.rest_left);
        const char *align = "left";
        switch (f.align) {
            case SO_ALIGN_RIGHT: align = "right"; break;
            case SO_ALIGN_CENTER: align = "center"; break;
            case SO_ALIGN_JUSTIFY: align = "justify"; break;
            default: break;
        }
        out_ += std::string(";text-align:") + align;
        if (f.type_size > 0) out_ += ";font-size:" + std::to_string(f.type_size) + "pt";
        if (f.line_height > 0) out_ += ";line-height:" + points(f.line_height);
        out_ += "\">";
        if (p_.kind == Paragraph::empty) {
            out_ += "<br>";
        } else {
            x_ = f.first - margin_left;
            Piece piece, before;
            bool any = false;
            for (Content::Cursor c = p_.content.cursor(); c.next(piece);) {
                if (shown(piece)) {
                    if (any && command_line_break(before, piece)) {
                        out_ += "<br>";
                        x_ = p_.rest_left - margin_left;
                    }
                    before = piece;
                    any = true;
                }
                write_piece(piece, c);
                w_.check();
            }
        }
        out_ += "</";
        out_ += element;
        out_ += ">\n";
    }

private:
    int size_of(const Piece &piece) const {
        if (piece.type_size > 0) return piece.type_size;
        return p_.format.type_size > 0 ? p_.format.type_size : kDefaultSize;
    }
    double advance(const Piece &piece, size_t chars) const { return chars * kCharEm * size_of(piece) * TWFILTER_TWIPS_PER_POINT; }
    bool shown(const Piece &piece) const { return piece.kind != Piece::command || show_; }

    // Width of the text from `after` to the next tab, and the width up to
    // `align_char` in it (all of it when the character is absent).
    void segment(Content::Cursor after, int align_char, double &width, double &before_align) const {
        width = 0;
        before_align = -1;
        Piece piece;
        while (after.next(piece) && piece.kind != Piece::tab) {
            if (!shown(piece)) continue;
            const std::string_view t = piece.utf8;
            if (before_align < 0 && align_char > 0 && piece.kind == Piece::text) {
                const auto at = t.find(static_cast<char>(align_char));
                if (at != std::string_view::npos) before_align = width + advance(piece, utf8_length(t.substr(0, at)));
            }
            width += advance(piece, piece.kind == Piece::text || piece.kind == Piece::command ? utf8_length(t)
                                                                                             : piece.count);
        }
        if (before_align < 0) before_align = width;
    }

    // One tab; `last` when no tab follows it directly, so that its segment
    // is the text from `after` on.
    void tab(const Piece &piece, bool last, const Content::Cursor &after) {
        const TabStop *stop = nullptr;
        for (const auto &s : p_.format.tabs)
            if (s.position > x_ + 0.5) {
                stop = &s;
                break;
            }
        double target = stop ? stop->position : (static_cast<int>(x_) / kDefaultTabStep + 1) * kDefaultTabStep;
        if (stop && stop->kind != SO_TAB_LEFT) {
            double width = 0, before = 0;
            if (last) segment(after, stop->kind == SO_TAB_CHAR ? stop->align_char : 0, width, before);
            if (stop->kind == SO_TAB_RIGHT) target -= width;
            if (stop->kind == SO_TAB_CENTER) target -= width / 2;
            if (stop->kind == SO_TAB_CHAR) target -= before;
        }
        double gap = target - x_;
        if (gap < advance(piece, 1) / 2) gap = advance(piece, 1);  // no room: one blank
        char buf[64];
        std::snprintf(buf, sizeof buf, "<span class=\"tab\" style=\"width:%.1fpt\"></span>",
                      gap / TWFILTER_TWIPS_PER_POINT);
        out_ += buf;
        x_ += gap;
    }

    void write_piece(const Piece &piece, const Content::Cursor &after) {
        if (piece.kind == Piece::tab) {
            for (uint32_t k = 0; k < piece.count; ++k) {
                tab(piece, k + 1 == piece.count, after);
                w_.check();
            }
            return;
        }
        if (!shown(piece)) return;
        std::string open, close;
        if (piece.kind == Piece::command) {
            open += "<span class=\"cmd\">";
            close = "</span>";
        }
        if (piece.type_size > 0 && piece.type_size != p_.format.type_size) {
            open += "<span style=\"font-size:" + std::to_string(piece.type_size) + "pt\">";
            close.insert(0, "</span>");
        }
        for (const Tag &t : kTags) {
            if (has(piece.attrs, t.code)) {
                open += t.open;
                close.insert(0, t.close);
            }
        }
        switch (piece.kind) {
            case Piece::hyphen:
            case Piece::hard_space: {
                // Each its own element, as a lone one is.
                const std::string one = open + (piece.kind == Piece::hyphen ? "\u2011" : "&nbsp;") + close;
                w_.repeat(one, piece.count);
                x_ += advance(piece, piece.count);
                break;
            }
            default: {
                out_ += open;
                // In slices, so that a long text goes out as it is written.
                std::string_view t = piece.utf8;
                while (!t.empty()) {
                    size_t n = std::min(t.size(), ChunkWriter::kChunk);
                    while (n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) ++n;
                    escape(t.substr(0, n), out_);
                    t.remove_prefix(n);
                    w_.check();
                }
                x_ += advance(piece, utf8_length(piece.utf8));
                out_ += close;
                break;
            }
        }
    }

    const Paragraph &p_;
    bool show_;
    ChunkWriter &w_;
    std::string &out_;
    double x_ = 0;  // twips from the left margin, as if the line did not wrap
};

}  // namespace

HtmlWriter::HtmlWriter(Output &out, const std::string &title, bool show_commands)
    : PageWriter(out, show_commands) {
    std::string head =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"generator\" content=\"twview\">\n<title>";
    escape(title, head);
    head += "</title>\n<style>\n";
    head += kStyle;
    head += "</style>\n</head>\n<body>\n";
    out_.write(head);
}

void HtmlWriter::write_paragraph(const Paragraph &p, ByteSink &to) {
    ChunkWriter w(text_, to);
    ParagraphWriter(p, show_commands_, w).write("p", margin_left_);
    w.flush();
}

void HtmlWriter::write_running(const Paragraph *p, const char *element, const char *cls, ByteSink &to) {
    if (!p) return;
    ChunkWriter w(text_, to);
    w.buf().append("<").append(element).append(" class=\"").append(cls).append("\">\n");
    ParagraphWriter(*p, show_commands_, w).write("p", margin_left_);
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

void HtmlWriter::document_ends() { out_.write("</body>\n</html>\n"); }

}  // namespace twdoc
