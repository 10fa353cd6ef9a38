// The host loop: one filter instance per document, every call through the
// entry points from VwGetRtns, in the calling order the filter expects.
#pragma once

#include <string>

#include "block_files.h"
#include "filter_library.h"
#include "output_sink.h"

namespace twview {

struct DriveSettings {
    int32_t break_answer = 0;  // the answer to every break of kind 1
    long max_reads = 1000000;  // reads before giving up on an end of the text
};

struct DriveResult {
    std::string error;  // "" or why the document could not be read
    bool ended = true;  // a break of kind 2 arrived before the bound of reads
};

// Pulls the document in `file` through the filter into `sink`, reading until
// a read during which a break of kind 2 arrived, or until max_reads reads.
DriveResult drive(const FilterEntryPoints &filter, HostBlockFile &file, OutputSink &sink,
                  const DriveSettings &settings);

}  // namespace twview
