// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/trace_writer.h"

namespace twdoc {

// Expands the routine table into one method per output routine, each handing its name and listed
// fields to the header's line() formatter.
#define TWDOC_TRACE_LINE(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    void TraceWriter::METHOD(TWDOC_LIST PARAMS) { line(NAME TWDOC_COMMA_LIST FIELDS); }
TWDOC_OUTPUT_ROUTINES(TWDOC_TRACE_LINE)
#undef TWDOC_TRACE_LINE

void TraceWriter::read_done(int32_t result) { line("VwStreamRead ->", result); }

}  // namespace twdoc
