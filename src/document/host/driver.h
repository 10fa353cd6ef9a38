/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The host loop: one filter instance per reading, every call through the
// entry points from VwGetRtns, in the calling order the filter expects. The
// calls go to a CallSink through the host kit's Forwarder
// (twfilter/host/call_sink.hpp); anything a sink or the source throws stops
// at the filter's boundary and is rethrown once the filter has returned.
#pragma once

#include <exception>
#include <string>

#include <twfilter/host/call_sink.hpp>
#include <twfilter/host/protocol.hpp>

#include "input/sources.h"

namespace twdoc {

using protocol::CallSink;
using protocol::Forwarder;

struct DriveResult {
    bool ended = true;  // a break of SO_BREAK_END_OF_TEXT arrived before the bound of reads
    uint64_t reads = 0;
};

// Reads the document in `file` from its start through the filter into
// `sink`, until a read during which the text ended, or `max_reads` reads.
// Throws Error("", reason) when the instance cannot be made or the filter
// passed back foreign user words, and rethrows what the source or the sink
// threw.
template <class Sink>
DriveResult drive(const protocol::EntryPoints &f, SourceBlockFile &file, Sink &sink, int32_t break_answer,
                  uint64_t max_reads);

// After a reading: throws what went wrong, if anything did.
void check_reading(const SourceBlockFile &file, bool bad_user_word, const std::exception_ptr &failure);

template <class Sink>
DriveResult drive(const protocol::EntryPoints &f, SourceBlockFile &file, Sink &sink, int32_t break_answer,
                  uint64_t max_reads) {
    protocol::Instance instance(f, file.handle());
    if (instance.failure()) throw Error(ErrorKind::filter, "", instance.failure());
    Forwarder<Sink> forward(sink);
    forward.break_answer = break_answer;
    instance.attach(forward);
    instance.open();
    DriveResult result;
    while (!forward.saw_end && result.reads < max_reads && !forward.failure) {
        const int32_t r = instance.read();
        ++result.reads;
        forward.guard([&] { sink.read_done(r); });
    }
    result.ended = forward.saw_end;
    check_reading(file, forward.bad_user_word, forward.failure);
    return result;
}

}  // namespace twdoc
