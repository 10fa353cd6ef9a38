// --format text: the document as UTF-8 plain text, laid out in columns of
// 144 twips (the ruler's column, ten characters to the inch).
//
// - A text paragraph is filled to the width of its layout: the left indent
//   and first-line position give the leading blanks, the right indent the
//   line end; alignment right and centre pad on the left, justified
//   paragraphs stretch every line but the last. The blank the filter sends at
//   a line join is an ordinary blank. An empty paragraph is an empty line.
// - A tab (SOOutSpecial 1) is written as '\t'; it counts to the next multiple
//   of eight columns when filling, and a line with a tab is never stretched.
//   SOOutSpecial 3 is a hyphen '-', SOOutSpecial 6 a no-break space (U+00A0).
// - Attributes, type size and line spacing have no plain-text form.
// - A page starts with its running header and ends with its footer, each
//   set off by an empty line; pages are separated by a line holding a form
//   feed.
// - Dot-command echoes appear only with --show-commands, where they are
//   written where they came.
#pragma once

#include <string>

#include "document.h"

namespace twview {

std::string render_text(const Document &doc, bool show_commands);

}  // namespace twview
