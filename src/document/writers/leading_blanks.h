/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The blanks a paragraph's text begins with, as the text format takes them:
// each shifts the first line a column to the right (so they are an indent,
// not text that a justified line stretches). Writers of other formats add
// them to the first line's indent and leave them out of the text.
#pragma once

#include <cstddef>
#include <string_view>

#include <twfilter/document.hpp>

namespace twdoc {

// The blanks at the start of `p`'s text and command pieces that show, up to
// the first other character or piece.
inline size_t leading_blanks(const Paragraph &p, bool show_commands) {
    size_t n = 0;
    Piece piece;
    for (Content::Cursor c = p.content.cursor(); c.next(piece);) {
        if (piece.kind == Piece::command && !show_commands) continue;
        if (piece.kind != Piece::text && piece.kind != Piece::command) break;
        const size_t k = piece.utf8.find_first_not_of(' ');
        if (k != std::string_view::npos) return n + k;
        n += piece.utf8.size();
    }
    return n;
}

// Hands out what is left of each piece once `count` leading blanks are
// taken off the text and command pieces that show.
class BlankSkipper {
public:
    explicit BlankSkipper(size_t count) : left_(count) {}
    // Trims `piece` in place; false when nothing of it is left to write.
    bool trim(Piece &piece, bool shown) {
        if (left_ == 0 || !shown || (piece.kind != Piece::text && piece.kind != Piece::command)) return true;
        const size_t k = std::min(left_, piece.utf8.size());
        piece.utf8.remove_prefix(k);
        left_ -= k;
        return !piece.utf8.empty();
    }

private:
    size_t left_;
};

}  // namespace twdoc
