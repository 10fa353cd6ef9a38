/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Shown dot commands stand on lines of their own, as each stands on a line
// of the document: what every writer does with a paragraph that holds one
// (the letter's "..HEAD1ER", "..FOOT1EC" and "..LAYOUT002", three lines).
#pragma once

#include <utility>
#include <vector>

#include <twfilter/document.hpp>

namespace twdoc {

// Whether a line ends between shown pieces `before` and `next`.
inline bool command_line_break(const Piece &before, const Piece &next) {
    return before.kind == Piece::command || next.kind == Piece::command;
}

// The paragraph's content as its lines, each command a line and the pieces
// between commands a line; a single line (no command beside other pieces)
// gives nothing, so that such a paragraph is written as it is.
inline std::vector<Content> command_lines(const Content &content) {
    std::vector<Content> lines;
    Piece piece, before;
    bool any = false, split = false;
    for (Content::Cursor c = content.cursor(); c.next(piece);) {
        if (!any || command_line_break(before, piece)) {
            split = split || any;
            lines.emplace_back();
        }
        Content &line = lines.back();
        switch (piece.kind) {
            case Piece::text: line.add_text(piece.utf8, piece.attrs, piece.type_size); break;
            case Piece::command: line.add_command(piece.utf8, piece.attrs, piece.type_size); break;
            default:
                for (uint32_t k = 0; k < piece.count; ++k) line.add_run(piece.kind, piece.attrs, piece.type_size);
                break;
        }
        before = piece;
        any = true;
    }
    if (!split) lines.clear();
    return lines;
}

// Calls `each(q)` with the paragraph to lay out for each of p's lines:
// p itself, when commands are not shown or none stands beside other pieces;
// else a paragraph of p's format per line, those after the first starting
// where p's later lines start.
template <class Each>
void for_command_lines(const Paragraph &p, bool show_commands, Each &&each) {
    std::vector<Content> lines;
    if (show_commands && p.kind != Paragraph::empty) lines = command_lines(p.content);
    if (lines.empty()) {
        each(p);
        return;
    }
    Paragraph line;
    line.kind = p.kind;
    line.role = p.role;
    line.page = p.page;
    line.format = p.format;
    line.rest_left = p.rest_left;
    line.rest_right = p.rest_right;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k == 1) line.format.first = p.rest_left;
        line.content = std::move(lines[k]);
        each(static_cast<const Paragraph &>(line));
    }
}

}  // namespace twdoc
