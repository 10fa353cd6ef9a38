// One document from input file to output in a chosen format, written as it
// is read.
#pragma once

#include <string>

#include "code_page.h"
#include "filter_library.h"
#include "options.h"
#include "output_stream.h"

namespace twview {

// Reads `path` ("-" for standard input) through the filter into `out`.
// Returns "" on success or the reason, without the file name; after a
// failure `out` holds part of the document at most. Safe to call from several
// threads at once: each call has its own filter instance.
std::string convert(const std::string &path, const Options &options, const FilterEntryPoints &filter,
                    const CodePage &code_page, OutputStream &out);

}  // namespace twview
