/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What makes a file one twless shows: a TotalWord document ends with its
// layout area ("+++LIFETREE" and the layout definitions the text selects).
// Without it the filter would take its layouts from the start of the text,
// so a file that lacks it is refused, as truncated when its text begins like
// a TotalWord document's and as no TotalWord document otherwise. Only the
// file's first 64 KiB and its last MiB are read.
#pragma once

#include <string>

#include <twfilter/document.hpp>

namespace twless {

struct Check {
    std::string fault;      // why the file is not shown; "" when it is
    uint64_t layout_area;   // where the layout area begins (the size without one)
};
// `source` has `size` bytes; its position goes back to the start. Read
// failures are thrown.
Check check_document(twdoc::Source &source, uint64_t size);

}  // namespace twless
