// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// convert_document: a TotalWord document to Markdown, HTML or text through
// the C++ document library (twfilter::document).
//
//   convert_document letter.tw markdown > letter.md
#include <iostream>
#include <string>

#include <twfilter/document.hpp>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: convert_document FILE text|html|markdown\n";
        return 2;
    }
    const std::string format = argv[2];
    try {
        const twdoc::Document doc = twdoc::Document::open(argv[1]);
        doc.convert(format == "html"       ? twdoc::Format::html
                    : format == "markdown" ? twdoc::Format::markdown
                                           : twdoc::Format::text,
                    std::cout);
    } catch (const twdoc::Error &e) {
        std::cerr << "convert_document: " << e.what() << '\n';
        return 1;
    }
}
