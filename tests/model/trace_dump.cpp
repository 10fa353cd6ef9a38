// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Drives the host protocol through the shared library for one document, or for
// a list of jobs, and prints every output call in the trace format of the
// shared test host, with "VwStreamRead -> R" after each read. The reference
// model (tw_model.py) prints the same protocol, so the two can be diffed.
//
//   trace_dump FILE [--answer N | --answer-pattern 0110] [--restore N] [--fresh]
//                   [--max-reads N] [--after-end N]
//   trace_dump --jobs JOBFILE      one job per line: FILE and the options above;
//                                  each job's trace follows a line "### job I"
//
// --after-end N: N further reads after the one that brought the kind-2 break
// (at the layout area they read on from there as text).
// Break answers: the k-th SOOutBreak of kind 1 of a job (counted over every
// instance of the job) is answered with digit k of the pattern, cycling.
// --restore N: a save block is taken before every read; after the first
// reading to the end, up to N of them (evenly spread) are restored into the same
// instance and read to the end again ("restore J"), and with --fresh also into a
// new instance over the same document ("restore-fresh J").
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "recording_host.h"

namespace {

struct Job {
    std::string path;
    std::string pattern = "0";
    int restore = 0;
    bool fresh = false;
    int max_reads = 2000;
    int after_end = 0;
};

bool parse_job(const std::vector<std::string> &args, Job &job) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool has_value = i + 1 < args.size();
        if ((a == "--answer" || a == "--answer-pattern") && has_value) {
            job.pattern = args[++i];
        } else if (a == "--restore" && has_value) {
            job.restore = std::stoi(args[++i]);
        } else if (a == "--max-reads" && has_value) {
            job.max_reads = std::stoi(args[++i]);
        } else if (a == "--after-end" && has_value) {
            job.after_end = std::stoi(args[++i]);
        } else if (a == "--fresh") {
            job.fresh = true;
        } else if (!a.empty() && a[0] != '-') {
            job.path = a;
        } else {
            return false;
        }
    }
    return !job.path.empty() && !job.pattern.empty();
}

class Answers {
public:
    explicit Answers(std::string pattern) : pattern_(std::move(pattern)) {}
    int32_t next() { return pattern_[count_++ % pattern_.size()] - '0'; }

private:
    std::string pattern_;
    size_t count_ = 0;
};

void take(twtest::RecordingHost &host, std::string &out) {
    for (const auto &c : host.calls) out += c + '\n';
    host.clear();
}

void read_once(twtest::Session &s, std::string &out) {
    s.host.saw_kind2 = false;
    const int32_t r = s.read();
    take(s.host, out);
    out += "VwStreamRead -> " + std::to_string(r) + '\n';
}

void read_to_end(twtest::Session &s, int max_reads, std::string &out) {
    for (int i = 0; i < max_reads; ++i) {
        read_once(s, out);
        if (s.host.saw_kind2) break;
    }
}

std::vector<uint8_t> save_block(twtest::Session &s) {
    std::vector<uint8_t> block(44);
    VwStreamTell(s.cf, s.proc);
    VwGetData(block.data(), s.proc);
    return block;
}

bool run(const Job &job, std::string &out) {
    std::ifstream in(job.path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Answers answers(job.pattern);
    auto answerer = [&answers](int) { return answers.next(); };

    twtest::Session s(bytes);
    s.host.break_answerer = answerer;
    take(s.host, out);
    std::vector<std::vector<uint8_t>> blocks;
    for (int i = 0; i < job.max_reads; ++i) {
        if (job.restore > 0) blocks.push_back(save_block(s));
        read_once(s, out);
        if (s.host.saw_kind2) break;
    }
    for (int i = 0; i < job.after_end; ++i) read_once(s, out);
    if (job.restore <= 0 || blocks.empty()) return true;

    std::set<size_t> chosen;
    for (int i = 0; i < job.restore; ++i) chosen.insert(static_cast<size_t>(i) * blocks.size() / job.restore);
    for (size_t j : chosen) {
        out += "restore " + std::to_string(j) + '\n';
        s.restore(blocks[j]);
        read_to_end(s, job.max_reads, out);
        if (job.fresh) {
            out += "restore-fresh " + std::to_string(j) + '\n';
            twtest::Session other(bytes, false);
            other.host.break_answerer = answerer;
            other.restore(blocks[j]);
            read_to_end(other, job.max_reads, out);
        }
    }
    return true;
}

std::vector<std::string> split(const std::string &text) {
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

int usage() {
    std::fputs(
        "usage: trace_dump FILE [--answer N | --answer-pattern P] [--restore N] [--fresh] [--max-reads N]\n"
        "                  [--after-end N]\n"
        "       trace_dump --jobs JOBFILE\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--jobs") {
        std::ifstream jobs(args[1]);
        if (!jobs) return usage();
        std::string text;
        int index = 0;
        for (std::string l; std::getline(jobs, l);) {
            if (split(l).empty()) continue;
            Job job;
            std::string out = "### job " + std::to_string(index++) + '\n';
            if (!parse_job(split(l), job) || !run(job, out)) {
                std::fprintf(stderr, "trace_dump: bad job: %s\n", l.c_str());
                return 2;
            }
            std::fwrite(out.data(), 1, out.size(), stdout);
        }
        return 0;
    }
    Job job;
    if (!parse_job(args, job)) return usage();
    std::string out;
    if (!run(job, out)) {
        std::fprintf(stderr, "trace_dump: cannot read %s\n", job.path.c_str());
        return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
