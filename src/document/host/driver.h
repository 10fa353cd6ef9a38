/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The host loop: one filter instance per reading, every call through the
// entry points from VwGetRtns, in the calling order the filter expects. The
// calls go to a CallSink; anything a sink or the source throws stops at the
// filter's boundary and is rethrown once the filter has returned.
#pragma once

#include <exception>
#include <string>

#include "host/call_sink.h"
#include "host/protocol.h"
#include "input/sources.h"

namespace twdoc {

// Forwards every output call to a sink of type Sink (SOOutChar directly,
// when Sink is a final class, so its character path is inlined).
template <class Sink>
struct Forwarder : protocol::Handler {
    explicit Forwarder(Sink &s) : sink(s) {}
    Sink &sink;
    int32_t break_answer = SO_BREAK_GO_ON;
    bool saw_end = false;
    bool bad_user_word = false;
    std::exception_ptr failure;

    template <typename F>
    int32_t guard(F f) {
        try {
            f();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        return 0;
    }
    // The character path: a sink that can store a character without anything
    // that may throw (try_char) keeps the exception handling out of it.
    int32_t out_char(int32_t ch) {
        if constexpr (requires { sink.try_char(ch); }) {
            if (sink.try_char(ch)) return 0;
        }
        return slow_char(ch);
    }
    [[gnu::noinline]] int32_t slow_char(int32_t ch) {
        return guard([&] { sink.out_char(ch); });
    }
    int32_t out_char_kind(int32_t ch, int32_t kind) {
        return guard([&] { sink.out_char_kind(ch, kind); });
    }
    int32_t out_special(int32_t code, int32_t variant) {
        return guard([&] { sink.out_special(code, variant); });
    }
    int32_t out_attr(int32_t code, int32_t state) {
        return guard([&] { sink.out_attr(code, state); });
    }
    int32_t out_align(int32_t align) {
        return guard([&] { sink.out_align(align); });
    }
    int32_t out_indents(int32_t l, int32_t r, int32_t f) {
        return guard([&] { sink.out_indents(l, r, f); });
    }
    int32_t out_tabs_begin() {
        return guard([&] { sink.out_tabs_begin(); });
    }
    int32_t out_tabs_end() {
        return guard([&] { sink.out_tabs_end(); });
    }
    int32_t out_tab_stop(const TabStopRec *stop) {
        return guard([&] { sink.out_tab_stop(*stop); });
    }
    int32_t out_margins(int32_t l, int32_t r) {
        return guard([&] { sink.out_margins(l, r); });
    }
    int32_t out_break(int32_t kind, int32_t zero) {
        guard([&] { sink.out_break(kind, zero); });
        if (kind == SO_BREAK_END_OF_TEXT) saw_end = true;
        // After a failure the read ends at the next paragraph.
        if (failure) return SO_BREAK_STOP;
        return kind == SO_BREAK_PARAGRAPH ? break_answer : SO_BREAK_GO_ON;
    }
    int32_t out_section_start(int32_t zero) {
        return guard([&] { sink.out_section_start(zero); });
    }
    int32_t out_type_size(int32_t size) {
        return guard([&] { sink.out_type_size(size); });
    }
    int32_t out_spacing(int32_t k, int32_t s, int32_t z1, int32_t z2) {
        return guard([&] { sink.out_spacing(k, s, z1, z2); });
    }
    void on_bad_user_words() { bad_user_word = true; }
};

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
