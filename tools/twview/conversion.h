// One document from input file to finished output text in a chosen format.
#pragma once

#include <string>

#include "code_page.h"
#include "filter_library.h"
#include "options.h"

namespace twview {

struct Conversion {
    std::string output;
    std::string error;  // "" on success: the reason, without the file name
};

// Reads `path` ("-" for standard input) through the filter. Safe to call
// from several threads at once: each call has its own filter instance.
Conversion convert(const std::string &path, const Options &options, const FilterEntryPoints &filter,
                   const CodePage &code_page);

}  // namespace twview
