// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// trace_document: every output call the filter makes for a TotalWord
// document, one line each, as `twview --format trace` prints them. A host of
// its own on the host kit (twfilter::host), with the filter linked in
// (twfilter::twfilter).
//
//   trace_document letter.tw > letter.trace
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <twfilter/host/memory_file.hpp>
#include <twfilter/host/protocol.hpp>

namespace {

// Every call as its trace line: the routine's name and its fields.
struct Trace : twdoc::protocol::Recording<Trace> {
    bool ended = false;

    template <class... Fields>
    int32_t record(SoRtnId id, Fields... fields) {
        std::fputs(twdoc::protocol::routine_name(id), stdout);
        (std::printf(" %lld", static_cast<long long>(fields)), ...);
        std::putchar('\n');
        return 0;
    }
    int32_t out_break(int32_t kind, int32_t zero) {
        record(SO_OUTBREAK, kind, zero);
        if (kind == SO_BREAK_END_OF_TEXT) ended = true;
        return SO_BREAK_GO_ON;
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trace_document FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "trace_document: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const twdoc::protocol::EntryPoints filter = twdoc::protocol::linked(&VwGetRtns);
    twdoc::protocol::MemBlockFile file(std::move(bytes));
    twdoc::protocol::Instance doc(filter, file.handle());
    if (doc.failure()) {
        std::fprintf(stderr, "trace_document: %s\n", doc.failure());
        return 1;
    }
    Trace trace;
    doc.attach(trace);
    doc.open();
    // Every read that does not end the text reads on by at least one byte.
    for (size_t reads = 0; !trace.ended && reads <= file.bytes().size() + 1; ++reads)
        std::printf("VwStreamRead -> %d\n", doc.read());
    return trace.ended ? 0 : 1;
}
