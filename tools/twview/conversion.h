/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// One document from input file to output in a chosen format, through the
// document library.
#pragma once

#include <memory>
#include <string>

#include <twfilter/document.hpp>

#include "options.h"
#include "output_stream.h"

namespace twview {

// Reads `path` ("-" for standard input) through the filter into `out`,
// which never writes onto that file. Returns "" on success or the reason,
// without the file name; after a failure `out` holds part of the document at
// most. `notice` is set to what a person is told once of the document even
// when it converts (its line ends were mended), or "". Safe to call from
// several threads at once: each call has its own document and filter
// instance.
std::string convert(const std::string &path, const Options &options,
                    const std::shared_ptr<const twdoc::Filter> &filter,
                    const std::shared_ptr<const twdoc::CodePage> &code_page, OutputStream &out, std::string &notice);

}  // namespace twview
