// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twdoc and librevenge: a TotalWord document driven into any
// librevenge::RVNGTextInterface, as the import libraries of that ecosystem do
// it, so that its generators (libodfgen's OdtGenerator for OpenDocument, the
// raw, text and HTML generators of librevenge itself) take it from there.
//
//     twdoc::Document doc = twdoc::Document::open("letter.tw");
//     OdtGenerator odt;                    // with its document handlers
//     twdoc::revenge::parse(doc, odt);
//
// or, for an office suite's import that holds a librevenge stream:
//
//     twdoc::revenge::parse(input, &generator);
//
// Only pointers and references to librevenge's types appear here, so this
// header needs none of librevenge's; the program that implements or holds
// one includes librevenge's headers itself (pkg-config librevenge-0.0).
//
// The calls, in order:
//     setDocumentMetaData (dc:source: the document's file name), startDocument
//     openPageSpan        fo:page-width, fo:page-height and fo:margin-* in
//                         inches: DocumentInfo's sheet (Letter or A4,
//                         Options::paper), with column 0 at its left margin
//                         and a text area to its right edge (the filter's
//                         8.5-inch line, cut there; the documents' usual
//                         2-inch right indent gives them 6.5-inch lines)
//       openHeader        (librevenge:occurrence all) the running header, one
//                         paragraph
//       openParagraph     each paragraph of the span's pages: fo:margin-left,
//                         fo:margin-right, fo:text-indent (inches),
//                         fo:text-align (start, end, center, justify; start
//                         for a paragraph with a tab, whose lines the text
//                         format never moves), fo:line-height (points, when
//                         the layout gives one), style:tab-stops
//                         (style:type left, right, center or char with
//                         style:char; style:position in inches from the
//                         paragraph's left margin, or from the text area's
//                         with tabs_from_text_area), and fo:break-before
//                         page for the first paragraph of a page that
//                         continues the page span.
//                         Indents are those the text format lays out: kept
//                         within the text area's left edge, leaving a line
//                         of twenty ruler columns at least; the blanks that
//                         begin the text add to the first line's indent, a
//                         column each; a line ends at the layout's right
//                         indent, at most at the sheet's edge, with a
//                         quarter column of room (the fonts' advance is
//                         0.6001 em) where it moves no line: at the right
//                         of a paragraph set at its indent, at the left of
//                         one aligned right, half either side of a centred
//                         one. A line height is at most the page's.
//         openSpan        per run of equal attributes: style:font-name (the
//                         font), fo:font-size (points), fo:letter-spacing
//                         (points, for type below 12 points: every character
//                         advances a tenth of an inch, as in the text
//                         format; larger type keeps its own advance),
//                         fo:font-weight bold,
//                         fo:font-style italic, style:text-underline-type
//                         single or double (with style:text-underline-style
//                         solid), style:text-position super or sub
//           insertText    text; a hard space (byte 0) is U+00A0, the
//                         document's own hyphen (byte 22) U+2011, a no-break
//                         hyphen, as the HTML format writes them
//           insertSpace   each blank that ODF would otherwise fold away: the
//                         second and later of a run, and one that follows a
//                         tab; and one after a tab that has no room (the
//                         column the text format gives it, where an office
//                         suite gives it none)
//           insertTab     a tab, to the paragraph's tab stops; two where a
//                         tab of a hanging first line passes the left indent
//                         (an office suite stops the first at the indent)
//           insertLineBreak where the text format's line ends before a word
//                         that holds a tab, or after a line of one word
//                         (where an office suite would break the line
//                         elsewhere); the blanks there are left out
//       openFooter        (librevenge:occurrence all) the running footer, one
//                         paragraph, last in the span as on its pages
//     closePageSpan ... endDocument
//
// Consecutive pages with the same running header and footer share one page
// span, and a new page within it starts with fo:break-before; a page whose
// header or footer differs opens a page span of its own. Empty paragraphs at
// either end of a page are left out (they only pad the page), as in the
// text and HTML formats. Dot-command echoes are left out unless
// show_commands, which writes them in grey.
//
// Memory: a page's paragraphs are held until the page ends (its footer is
// known only then), in about one byte per character. The generator behind
// the interface may keep far more: libodfgen keeps the whole document until
// endDocument.
#pragma once

#include <optional>
#include <string>

#include <twfilter/document.hpp>

namespace librevenge {
class RVNGInputStream;
class RVNGTextInterface;
}  // namespace librevenge

namespace twdoc::revenge {

struct Options {
    // The typeface of all text: the documents were laid out on a fixed pitch
    // of ten characters to the inch at 12 points, which a monospaced font
    // with an advance of 0.6 em (Liberation Mono, Courier New, DejaVu Sans
    // Mono) keeps.
    std::string font = "Liberation Mono";
    bool show_commands = false;  // dot-command echoes, in grey
    // The sheet of the page spans; none: the locale's (locale_paper()).
    std::optional<Paper> paper;
    // Where style:position counts from: the paragraph's left indent (what
    // office suites read by default), or the text area's left edge, column
    // 0, as the documents count their tab stops, for a generator whose
    // document says so (the ODT writer tells LibreOffice with its setting
    // TabsRelativeToIndent false, so that tabs past the last stop also go to
    // the next half inch from column 0, as in the text format).
    bool tabs_from_text_area = false;
};

// The whole document into `document`; Error as Document::read. A failure
// midway leaves `document` where it was, between its startDocument and
// endDocument.
TWDOC_API void parse(const Document &doc, librevenge::RVNGTextInterface &document, const Options &options = {});

// The import libraries' form: the document read from a librevenge stream
// (seekable, as they all are; it is read as the document is converted and
// must stay open until this returns), named `name` in errors. False, with
// the reason in *error when given, if it could not be read, or if it is no
// TotalWord document (twdoc::identify; open.force reads it anyway).
TWDOC_API bool parse(librevenge::RVNGInputStream *input, librevenge::RVNGTextInterface *document,
           const Options &options = {}, std::string *error = nullptr, OpenOptions open = {});

}  // namespace twdoc::revenge
