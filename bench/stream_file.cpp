// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twbench_stream FILE [ANSWER]: streams a document from disk through the
// filter with a counting host answering ANSWER (default 0) to every
// paragraph break, and reports the time taken, the bytes the file delivered
// and the process's peak resident memory, so that runs on documents of
// different sizes show whether time, reads or memory grow faster than they.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "counting_host.h"
#include "file_block_file.h"

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FILE [ANSWER]\n", argv[0]);
        return 2;
    }
    twbench::FileBlockFile file{};
    if (!twbench::open_file_block(file, argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    twbench::Counts counts;
    if (argc == 3) counts.break_answer = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
    const auto t0 = std::chrono::steady_clock::now();
    twbench::stream_document(&file.rtns, counts);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double delivered = static_cast<double>(file.delivered) / static_cast<double>(file.size ? file.size : 1);
    twbench::close_file_block(file);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %.3f s, %llu output calls, %llu reads, %.2f times the file delivered, peak RSS %ld KiB\n",
                argv[1], secs, static_cast<unsigned long long>(counts.calls()),
                static_cast<unsigned long long>(counts.reads), delivered, usage.ru_maxrss);
    return 0;
}
