// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Conversions that begin on many threads at once in a fresh process: none may
// fail, and all give the same bytes. The libraries under the writers set up
// static state on their first use without a lock, which the writers make
// happen once:
// - ODT: libzip fills static tables at its first archive; unguarded, about
//   one process in a hundred had a conversion refused as "Read-only archive".
// - Markdown: registering the table extension twice renumbers its node
//   types; unguarded, the renderer aborted on a table it no longer knew.
//
// Each round is a child process, so that each is the process's first use.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <twfilter/document.hpp>

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: first_use_test FILTER FORMAT DOCUMENT ROUNDS\n");
        return 2;
    }
    const twdoc::FormatInfo *info = twdoc::format_by_name(argv[2]);
    if (!info) {
        std::fprintf(stderr, "first_use_test: no format %s\n", argv[2]);
        return 2;
    }
    const twdoc::Format format = info->format;
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && !in) {
        std::perror(argv[3]);
        return 2;
    }
    const int kRounds = std::atoi(argv[4]);
    if (kRounds <= 0) {
        std::fprintf(stderr, "first_use_test: ROUNDS must be a positive number\n");
        return 2;
    }
    constexpr int kThreads = 48;
    const auto filter = twdoc::Filter::load(argv[1]);  // before any fork, with one thread
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            std::vector<twdoc::Document> docs;
            for (int i = 0; i < kThreads; ++i) docs.push_back(twdoc::Document::from_bytes(bytes, "doc.tw", {filter, nullptr}));
            std::vector<std::string> out(kThreads);
            std::barrier start(kThreads);
            std::atomic<int> refused{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    try {
                        out[static_cast<size_t>(i)] = docs[static_cast<size_t>(i)].convert(format);
                    } catch (const twdoc::Error &e) {
                        std::fprintf(stderr, "round %d, thread %d: %s\n", round, i, e.what());
                        ++refused;
                    }
                });
            for (auto &t : threads) t.join();
            // ODT archives carry no time stamps of their own, so every output
            // must be the same.
            for (int i = 1; i < kThreads; ++i)
                if (out[static_cast<size_t>(i)] != out[0]) {
                    std::fprintf(stderr, "round %d, thread %d: a different output\n", round, i);
                    ++refused;
                }
            std::fflush(stderr);
            _exit(refused ? 1 : 0);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    std::printf("%d of %d processes had a conversion fail\n", failed, kRounds);
    return failed ? 1 : 0;
}
