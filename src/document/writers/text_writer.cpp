// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/text_writer.h"

#include "writers/command_lines.h"

namespace twdoc {

namespace {

// A line's spans written at their columns: blanks between them, a tab as
// blanks or tab characters.
struct Writer {
    ChunkWriter &out;
    std::string &b;
    const bool keep_tabs;
    uint64_t col = 0;

    // `n` blanks: at once when they fit a chunk, as nearly all do.
    void blanks(uint64_t n) {
        if (n < ChunkWriter::kChunk)
            b.append(static_cast<size_t>(n), ' ');
        else
            out.repeat(" ", n);
    }

    void add(Span::Kind kind, const Piece &, uint64_t column, uint64_t width, std::string_view utf8, uint64_t tabs) {
        // Most gaps are one blank, most runs one character.
        const uint64_t gap = column - col;
        if (gap == 1)
            b += ' ';
        else if (gap > 1)
            blanks(gap);
        switch (kind) {
            case Span::text:
            case Span::command:
                b.append(utf8);
                break;
            case Span::tab:
                if (keep_tabs)
                    out.repeat("\t", tabs);
                else
                    blanks(width);
                break;
            case Span::hyphen:
            case Span::hard_space:
                if (width == 1)
                    b.append(utf8);
                else
                    out.repeat(utf8, width);
                break;
        }
        out.check();
        col = column + width;
    }
    void end_line() {
        b += '\n';
        out.check();
        col = 0;
    }
};

}  // namespace

void TextWriter::render(const Paragraph &p, ChunkWriter &out) {
    Writer writer{out, out.buf(), keep_tabs_};
    // A shown command on a line of its own.
    for_command_lines(p, show_commands_, [&](const Paragraph &part) {
        layout_.start(part);
        layout_.each_line(writer);
    });
}

void TextWriter::write_paragraph(const Paragraph &p, ByteSink &to) {
    ChunkWriter out(chunk_, to);
    if (p.kind == Paragraph::empty)
        out.buf() += '\n';  // its one empty line, as the layout gives it
    else
        render(p, out);
    out.flush();
}

void TextWriter::open_page(const Paragraph *header, bool first, ByteSink &to) {
    ChunkWriter out(chunk_, to);
    if (!first) out.append("\f\n");
    if (header) {
        render(*header, out);
        out.buf() += '\n';
    }
    out.flush();
}

void TextWriter::close_page(const Paragraph *footer, ByteSink &to) {
    if (!footer) return;
    ChunkWriter out(chunk_, to);
    out.buf() += '\n';
    render(*footer, out);
    out.flush();
}

}  // namespace twdoc
