// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Feeds every corpus input and regression fixture through the fuzz target's
// protocol driver (or with --positions the positions driver), with any
// compiler. The driver aborts on a fault, after the input's name has been
// printed.
//
//   corpus_replay [--positions] [--known-failures LIST] [--expect-failures] PATH...
//
// PATH is a file or a directory of inputs. Inputs named in LIST (one name a
// line, '#' starts a comment) are skipped, or with --expect-failures are the
// only ones run, each in a child process that must fail: a known failure
// that passes means the fault is mended and its line must go.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "positions_driver.h"
#include "protocol_driver.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> read_list(const std::string &path) {
    std::set<std::string> names;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const auto last = line.find_first_of(" \t", first);
        names.insert(line.substr(first, last == std::string::npos ? last : last - first));
    }
    return names;
}

std::vector<uint8_t> read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Driver = void (*)(const uint8_t *, size_t);

// True when running the input in a child process fails: the driver's abort,
// or a sanitizer's report.
bool aborts(Driver run_input, const std::vector<uint8_t> &bytes) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        run_input(bytes.data(), bytes.size());
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

int main(int argc, char **argv) {
    Driver run_input = &twfuzz::run_protocol;
    std::set<std::string> known;
    bool expect_failures = false;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--positions") == 0) {
            run_input = &twfuzz::run_positions;
        } else if (std::strcmp(argv[i], "--known-failures") == 0 && i + 1 < argc) {
            known = read_list(argv[++i]);
        } else if (std::strcmp(argv[i], "--expect-failures") == 0) {
            expect_failures = true;
        } else if (fs::is_directory(argv[i])) {
            for (const auto &e : fs::directory_iterator(argv[i])) {
                if (e.is_regular_file()) inputs.push_back(e.path());
            }
        } else if (fs::is_regular_file(argv[i])) {
            inputs.emplace_back(argv[i]);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());

    int run = 0;
    int skipped = 0;
    int mended = 0;
    for (const auto &p : inputs) {
        const std::string name = p.filename().string();
        const bool is_known = known.count(name) != 0;
        if (is_known != expect_failures) {
            ++skipped;
            continue;
        }
        const std::vector<uint8_t> bytes = read_file(p);
        std::printf("%s\n", p.string().c_str());
        std::fflush(stdout);
        if (expect_failures) {
            if (!aborts(run_input, bytes)) {
                std::printf("  passes now: remove it from the known failures\n");
                ++mended;
            }
        } else {
            run_input(bytes.data(), bytes.size());
        }
        ++run;
    }
    std::printf("%d inputs run, %d skipped\n", run, skipped);
    if (run == 0 && !expect_failures) {
        std::printf("no inputs\n");
        return 1;
    }
    return mended == 0 ? 0 : 1;
}
