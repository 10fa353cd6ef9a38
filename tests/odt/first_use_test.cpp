// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// ODT conversions that begin on many threads at once in a fresh process:
// none may fail. (libzip fills static tables at its first archive of a
// process without a lock; the writer makes that happen once before any
// thread opens an archive of its own. Unguarded, about one process in a
// hundred had a conversion refused as "Read-only archive".)
//
// Each round is a child process, so that each is the process's first use.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <twfilter/document.hpp>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: odt_first_use_test FILTER\n");
        return 2;
    }
    constexpr int kRounds = 150, kThreads = 48;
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
            for (int i = 0; i < kThreads; ++i) docs.push_back(twdoc::Document::from_bytes({}, "empty.tw", {filter, nullptr}));
            std::barrier start(kThreads);
            std::atomic<int> refused{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    try {
                        (void)docs[static_cast<size_t>(i)].convert(twdoc::Format::odt);
                    } catch (const twdoc::Error &e) {
                        std::fprintf(stderr, "round %d, thread %d: %s\n", round, i, e.what());
                        ++refused;
                    }
                });
            for (auto &t : threads) t.join();
            std::fflush(stderr);
            _exit(refused ? 1 : 0);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    std::printf("%d of %d processes had a conversion fail\n", failed, kRounds);
    return failed ? 1 : 0;
}
