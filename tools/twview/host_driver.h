// The host loop: one filter instance per document, every call through the
// entry points from VwGetRtns, in the calling order the filter expects.
#pragma once

#include <string>

#include "block_files.h"
#include "filter_library.h"
#include "output_sink.h"

namespace twview {

struct DriveSettings {
    int32_t break_answer = 0;    // the answer to every break of kind 1
    uint64_t max_reads = 1000000;  // reads before giving up on an end of the text
};

struct DriveResult {
    std::string error;  // "" or why the document could not be read
    bool ended = true;  // a break of kind 2 arrived before the bound of reads
};

namespace detail {

// Handed to the filter as the first user word; the second is a check value
// that every call must bring back unchanged.
struct Context {
    OutputSink *sink;
    int32_t break_answer;
    bool saw_end = false;
    bool bad_user_word = false;
};
constexpr intptr_t kUser2 = 0x7477;  // "tw"

inline Context &ctx(intptr_t u1, intptr_t u2) {
    auto &c = *reinterpret_cast<Context *>(u1);
    if (u2 != kUser2) c.bad_user_word = true;
    return c;
}

// SOOutChar comes once per character: for a sink of a known final type the
// routine calls it directly, so its character path can be inlined.
template <typename Sink>
int32_t on_char(int32_t ch, intptr_t u1, intptr_t u2) {
    static_cast<Sink *>(ctx(u1, u2).sink)->out_char(ch);
    return 0;
}

}  // namespace detail

// Pulls the document in `file` through the filter into `sink`, reading until
// a read during which a break of kind 2 arrived, or until max_reads reads.
// `char_routine` is registered for SOOutChar.
DriveResult drive(const FilterEntryPoints &filter, HostBlockFile &file, OutputSink &sink, const DriveSettings &settings,
                  SoRoutine char_routine);

template <typename Sink>
DriveResult drive(const FilterEntryPoints &filter, HostBlockFile &file, Sink &sink, const DriveSettings &settings) {
    return drive(filter, file, sink, settings, reinterpret_cast<SoRoutine>(&detail::on_char<Sink>));
}

}  // namespace twview
