/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Deterministic benchmark documents, built in memory: the same size and kind
// always gives the same bytes, so runs on different days compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace twbench {

enum class DocKind {
    kPlain,       // 70-character lines, CR LF, byte-20 paragraphs of ~500 bytes
    kAttributes,  // attribute toggles around most words
    kTabs,        // table rows: tab-separated cells on a ruler with stops
    kFormats,     // in-line type-size and indent-to-tab sequences
    kLayouts,     // a layout selection line before every paragraph
    kMixed,       // all of the above
    // Documents whose cost once grew with the square of their size:
    kNoArea,          // plain paragraphs and no layout area at all
    kWindows,         // selections alternating between layouts below and above 200; the area a tenth of the file
    kLongDefinition,  // plain paragraphs, one layout whose item line is a tenth of the file
};

const char *kind_name(DocKind kind);
bool kind_from_name(const std::string &name, DocKind &kind);

// A document of about `bytes` bytes (whole paragraphs, then the layout area).
std::vector<uint8_t> make_document(DocKind kind, size_t bytes);

}  // namespace twbench
