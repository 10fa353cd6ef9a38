/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The table of formats: each row is what front-ends see of a format (its
// FormatInfo) and how its writer is made. A writer is one of two kinds:
//
// - a Listener of the document's events (text, HTML, Markdown, ODT), which
//   the builder feeds;
// - a CallSink of the filter's own calls (the trace), which is handed to the
//   host loop as its own type, so that its calls reach it directly.
//
// A new format is its writer's two files, its value of Format
// (document.hpp), its row in registry.cpp (a static_assert keeps the rows in
// the values' order) and its line in CMakeLists.txt; twview's --format, its
// help and the Python module's FORMATS follow from the row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <twfilter/document.hpp>

#include "host/driver.h"
#include "writers/output.h"

namespace twdoc {

// What a writer is made with.
struct WriterArgs {
    Output &out;     // the buffer into the sink, for writers of text
    ByteSink &sink;  // the sink itself, for a writer that hands over whole pieces (a package)
    const ConvertOptions &options;
    const std::string &name;  // the document's, as opened
};

// The reading a writer of calls is driven by.
struct CallFeed {
    const protocol::EntryPoints &entry;
    SourceBlockFile &file;
    int32_t break_answer;
    uint64_t max_reads;

    // Reads the document through the filter into `sink`; the bound of reads
    // ends it as much as the end of the text does (the record shows them).
    template <class Sink>
    void operator()(Sink &sink) const {
        drive(entry, file, sink, break_answer, max_reads);
    }
};

struct WriterRow {
    FormatInfo info;
    // Exactly one of the two.
    std::unique_ptr<Listener> (*events)(const WriterArgs &) = nullptr;
    void (*calls)(const WriterArgs &, const CallFeed &) = nullptr;
    // The writer takes the whole document in one reading, whatever the
    // answer to paragraph breaks (ODT).
    bool reads_on = false;
    // The memory the writer takes per byte of a document as people write
    // them, when it holds the whole document until its end (ODT); 0 for a
    // writer that streams.
    uint32_t memory_per_byte = 0;
    // Why this build has no writer for the format; null when it has one.
    const char *missing = nullptr;
};

// The row of `format`: Error(unknown_format) for a value of none, or a
// format whose writer this build lacks.
const WriterRow &writer_for(Format format);

// Error("", "cannot convert to NAME: it would take about ...") when the
// row's estimate for a document of `size` bytes passes `limit`
// (ConvertOptions::memory_limit).
void check_memory(const WriterRow &row, uint64_t size, uint64_t limit);

}  // namespace twdoc
