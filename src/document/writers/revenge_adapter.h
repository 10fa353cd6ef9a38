/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The Listener behind twdoc::revenge::parse (twfilter/revenge.hpp, where the
// calls it makes are listed): the document's events become calls of a
// librevenge::RVNGTextInterface.
//
// A page is held until it ends, because the footer a page shows is the one
// in force at its end and a page span has to be opened with it; then the
// page either continues the open page span (same running header and footer:
// its first paragraph breaks the page) or opens one of its own.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <twfilter/layout.hpp>
#include <twfilter/revenge.hpp>

namespace librevenge {
class RVNGPropertyList;
}

namespace twdoc::revenge {

class Adapter final : public Listener {
public:
    Adapter(librevenge::RVNGTextInterface &out, const Options &options, std::string source_name);
    ~Adapter() override;

    void document_begins(const DocumentInfo &info) override;
    void paragraph(const Paragraph &p) override;
    void page_ends(const PageInfo &page) override;
    void document_ends() override;

private:
    void open_span(const Paragraph *header, const Paragraph *footer);
    void close_span();
    void write(const Paragraph &p, bool break_before);
    // The property lists of a paragraph and of a span, each distinct one
    // made once and kept: an office suite's generator matches every list it
    // is given against the automatic styles it has.
    const librevenge::RVNGPropertyList &paragraph_properties(const Paragraph &p, bool break_before);
    const librevenge::RVNGPropertyList &span_properties(AttrSet attrs, int32_t size, bool command);
    void write_content(const Paragraph &p);
    // The filter's right margin from its left one: the line the indents
    // count in.
    int64_t text_width() const { return std::max<int64_t>(info_.margin_right, TWFILTER_TWIPS_PER_INCH); }
    // The page's text area: that line, cut at the sheet's right edge.
    int64_t area_width() const {
        return std::clamp<int64_t>(info_.page_width - info_.page_margin_left, TWFILTER_TWIPS_PER_INCH, text_width());
    }

    librevenge::RVNGTextInterface &out_;
    Options options_;
    std::string source_name_;
    DocumentInfo info_;
    bool begun_ = false;
    bool span_open_ = false;
    std::optional<Paragraph> span_header_, span_footer_;
    // The page being read; `held_` of them are in use (the rest keep their
    // storage for the next page).
    std::vector<Paragraph> page_;
    size_t held_ = 0;
    LineLayout layout_;  // the text format's lines, where ODF is told how to keep them
    struct Styles;
    std::unique_ptr<Styles> styles_;
};

}  // namespace twdoc::revenge
