// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/text_writer.h"

namespace twdoc {

void TextWriter::render(const Paragraph &p, ChunkWriter &out) {
    layout_.start(p);
    Line line;
    uint64_t col = 0;
    while (layout_.next(line)) {
        if (line.begins) col = 0;
        for (const Span &s : line.spans) {
            out.repeat(" ", s.column - col);
            switch (s.kind) {
                case Span::text:
                case Span::command:
                    out.append(s.utf8);
                    break;
                case Span::tab:
                    if (keep_tabs_)
                        out.repeat("\t", s.tabs);
                    else
                        out.repeat(" ", s.width);
                    break;
                case Span::hyphen:
                case Span::hard_space:
                    out.repeat(s.utf8, s.width);
                    break;
            }
            col = s.column + s.width;
        }
        if (line.ends) {
            out.buf() += '\n';
            out.check();
        }
    }
}

void TextWriter::write_paragraph(const Paragraph &p, ByteSink &to) {
    ChunkWriter out(chunk_, to);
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
