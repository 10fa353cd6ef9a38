// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twbench_pass MODE KIND MIB: one pass over a document built in memory, for
// callgrind. Only twbench_measured_pass is meant to be counted
// (--collect-atstart=no --toggle-collect=twbench_measured_pass), so building
// the document costs nothing in the figures.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <twfilter/host/memory_file.hpp>

#include "counting_host.h"
#include "documents.h"
#include "floor_pass.h"

enum class Mode { kFloor, kFilter, kAnswer1 };

extern "C" [[gnu::noinline]] void twbench_measured_pass(Mode mode, BlockFile *file, twbench::Counts *c) {
    if (mode == Mode::kFloor) {
        twbench::floor_pass(file, &twbench::twbench_count_char, reinterpret_cast<intptr_t>(c), 0);
    } else {
        c->break_answer = mode == Mode::kAnswer1 ? 1 : 0;
        twbench::stream_document(file, *c);
    }
}

int main(int argc, char **argv) {
    twbench::DocKind kind{};
    Mode mode{};
    if (argc == 4 && std::strcmp(argv[1], "floor") == 0) {
        mode = Mode::kFloor;
    } else if (argc == 4 && std::strcmp(argv[1], "filter") == 0) {
        mode = Mode::kFilter;
    } else if (argc == 4 && std::strcmp(argv[1], "answer1") == 0) {
        mode = Mode::kAnswer1;
    } else {
        argc = 0;
    }
    if (argc != 4 || !twbench::kind_from_name(argv[2], kind)) {
        std::fprintf(stderr, "usage: %s floor|filter|answer1 KIND MIB\n", argv[0]);
        return 2;
    }
    twdoc::protocol::MemBlockFile file(twbench::make_document(kind, std::strtoull(argv[3], nullptr, 10) << 20));
    twbench::Counts counts;
    twbench_measured_pass(mode, file.handle(), &counts);
    std::printf("%s %s: %zu bytes, %llu output calls, %llu reads\n", argv[1], argv[2], file.bytes().size(),
                static_cast<unsigned long long>(counts.calls()), static_cast<unsigned long long>(counts.reads));
    return 0;
}
