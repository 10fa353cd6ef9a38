// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The host kit's sinks (twfilter::host; see twfilter/host/protocol.hpp): the
// filter's output calls as C++ calls that may throw. A CallSink receives
// every routine of TWDOC_OUTPUT_ROUTINES with its parameters (the user words
// left out) and the result of every VwStreamRead; a Forwarder is the handler
// that hands them to it and keeps exceptions out of the filter's C frames.
// The document library's builder and trace writer are such sinks.
#pragma once

#include <exception>

#include <twfilter/host/protocol.hpp>

namespace twdoc::protocol {

// The filter's output calls in call order, each a method of the table's
// name and parameters, and read_done(result) after each VwStreamRead. A sink
// may throw from any of them (see Forwarder).
class CallSink {
public:
    virtual ~CallSink() = default;
#define TWDOC_SINK_METHOD(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) virtual void METHOD(TWDOC_LIST PARAMS) = 0;
    TWDOC_OUTPUT_ROUTINES(TWDOC_SINK_METHOD)
#undef TWDOC_SINK_METHOD
    virtual void read_done(int32_t result) = 0;
};

// Every output call handed to `sink` (a CallSink, or any class with its
// methods: one of a final class is called directly), answering 0. What the
// sink throws is kept in `failure`, the first exception only, and goes no
// further: rethrow it once the filter has returned.
template <class Sink>
struct Forwarding : Handler {
    explicit Forwarding(Sink &s) : sink(s) {}
    Sink &sink;
    std::exception_ptr failure;

    // Runs f, keeping what it throws; 0.
    template <typename F>
    int32_t guard(F f) {
        try {
            f();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        return 0;
    }
#define TWDOC_FORWARD(ID, NAME, METHOD, TYPE, PARAMS, ARGS, FIELDS) \
    int32_t METHOD(TWDOC_LIST PARAMS) {                             \
        return guard([&] { sink.METHOD ARGS; });                    \
    }
    TWDOC_OUTPUT_ROUTINES(TWDOC_FORWARD)
#undef TWDOC_FORWARD
};

// The handler of a reading into a sink: Forwarding, and the reading kept in
// step with it. The answer to a paragraph's break is break_answer, and
// SO_BREAK_STOP once the sink has failed, so that the read ends at the next
// paragraph; saw_end is set at SO_BREAK_END_OF_TEXT; bad_user_word when user
// word 2 did not come back. A sink that can store a character without
// anything that may throw (bool try_char(int32_t), false when it cannot;
// bool try_char_kind(int32_t, int32_t) for SOOutCharKind) keeps the
// exception handling out of the character path.
template <class Sink>
struct Forwarder : Forwarding<Sink> {
    using Forwarding<Sink>::Forwarding;
    using Forwarding<Sink>::sink;
    using Forwarding<Sink>::failure;
    using Forwarding<Sink>::guard;
    int32_t break_answer = SO_BREAK_GO_ON;
    bool saw_end = false;
    bool bad_user_word = false;

    int32_t out_char(int32_t ch) {
        if constexpr (requires { sink.try_char(ch); }) {
            if (sink.try_char(ch)) return 0;
        }
        return slow_char(ch);
    }
    [[gnu::noinline]] int32_t slow_char(int32_t ch) { return Forwarding<Sink>::out_char(ch); }
    // The same for a command echo's characters (bool try_char_kind(int32_t,
    // int32_t)).
    int32_t out_char_kind(int32_t ch, int32_t kind) {
        if constexpr (requires { sink.try_char_kind(ch, kind); }) {
            if (sink.try_char_kind(ch, kind)) return 0;
        }
        return slow_char_kind(ch, kind);
    }
    [[gnu::noinline]] int32_t slow_char_kind(int32_t ch, int32_t kind) {
        return Forwarding<Sink>::out_char_kind(ch, kind);
    }
    int32_t out_break(int32_t kind, int32_t zero) {
        Forwarding<Sink>::out_break(kind, zero);
        if (kind == SO_BREAK_END_OF_TEXT) saw_end = true;
        if (failure) return SO_BREAK_STOP;
        return kind == SO_BREAK_PARAGRAPH ? break_answer : SO_BREAK_GO_ON;
    }
    void on_bad_user_words() { bad_user_word = true; }
};

}  // namespace twdoc::protocol
