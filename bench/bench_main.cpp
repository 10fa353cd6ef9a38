// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The benchmarks, side by side in one run, and the ratios between them.
//
// Every compared pair runs in the same process, with repetitions interleaved
// at random, and the ratios are taken between medians: the machines these run
// on are shared, so only ratios taken this way mean anything.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <twfilter/host/memory_file.hpp>

#include "counting_host.h"
#include "documents.h"
#include "floor_pass.h"

namespace {

using twbench::DocKind;

// Times passes over documents built in memory and prints how the filter compares with the floor
// loop, with itself under another break answer, and across document sizes. Documents are built
// once and shared by pointer; benchmarks over them are registered by name, run together, and their
// medians kept by the reporter. Those names tie the halves together: the ratio lines look medians
// up by the same strings used at registration, and a name that was not run drops its line. With
// TWBENCH_LINKED defined, only the plain 64 MiB document is built and run.
constexpr size_t kMiB = size_t{1} << 20;

// A document with its lookup name. bytes is the built size, which can differ from the size asked
// for.
struct Doc {
    std::string name;
    std::unique_ptr<twdoc::protocol::MemBlockFile> file;
    size_t bytes;
};

// Owns the documents until the program exits. Adding to a std::map does not move its elements, so
// the Doc pointers held by main and the benchmark lambdas stay valid while more documents are
// built.
std::map<std::string, Doc> &docs() {
    static std::map<std::string, Doc> d;
    return d;
}

// Returns the document for this kind and size, building it on first request. The name counts whole
// MiB, so 64 * kMiB of kPlain becomes "plain_64MiB", and two sizes within the same MiB would share
// one entry.
Doc &doc(DocKind kind, size_t bytes) {
    const std::string name = std::string(twbench::kind_name(kind)) + "_" + std::to_string(bytes / kMiB) + "MiB";
    Doc &d = docs()[name];
    // operator[] has just made an empty entry if the name was new, so a null file marks a document
    // not built yet.
    if (!d.file) {
        d.name = name;
        d.file = std::make_unique<twdoc::protocol::MemBlockFile>(twbench::make_document(kind, bytes));
        // make_document adds whole paragraphs, so the real length is kept; every per-byte figure
        // divides by it.
        d.bytes = d.file->bytes().size();
    }
    return d;
}

// Turns counts summed over all iterations into counters, so it must run after the timing loop.
// With 2 passes over 1000 bytes and 2000 calls, calls/byte is 2000 / 2 / 1000 = 1.
void report(benchmark::State &state, const Doc &d, const twbench::Counts &c) {
    const double passes = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(d.bytes) * state.iterations());
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(c.calls()), benchmark::Counter::kIsRate);
    state.counters["calls/byte"] = static_cast<double>(c.calls()) / passes / static_cast<double>(d.bytes);
    state.counters["reads/pass"] = static_cast<double>(c.reads) / passes;
}

using FloorFn = void (*)(BlockFile *, SOOutCharRtn, intptr_t, intptr_t);

void run_floor(benchmark::State &state, Doc *d, FloorFn floor) {
    twbench::Counts c;
    for (auto _ : state) {
        floor(d->file->handle(), &twbench::twbench_count_char, reinterpret_cast<intptr_t>(&c), 0);
        // The floor loop does not count its own reads, so a whole pass is entered as one read and
        // reads/pass comes out as 1.
        ++c.reads;
    }
    report(state, *d, c);
}

// Times the filter with a fixed reply to kind 1 breaks: answer is what Counts::out_break returns
// for them, while end-of-text breaks get 0 regardless.
void run_filter(benchmark::State &state, Doc *d, int32_t answer) {
    twbench::Counts c;
    c.break_answer = answer;
    for (auto _ : state) twbench::stream_document(d->file->handle(), c);
    report(state, *d, c);
}

// Keeps the medians of every benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Times are nanoseconds per iteration, which here means per pass over the document.
    struct Median {
        double cpu_ns;
        double real_ns;
        std::map<std::string, double> counters;
    };
    // Keyed by the run name without the "_median" suffix. Options that add to the run name, such
    // as UseRealTime, would make the lookups by registered name miss.
    std::map<std::string, Median> medians;

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            // Medians exist only when a benchmark is repeated; with --benchmark_repetitions=1
            // nothing is stored and no ratio is printed.
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            // Adjusted times come in the run's own unit. For milliseconds the multiplier is 1e3,
            // so the factor is 1e6 and 2.5 ms becomes 2,500,000 ns.
            const double per_iter_to_ns = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            Median m{r.GetAdjustedCPUTime() * per_iter_to_ns, r.GetAdjustedRealTime() * per_iter_to_ns, {}};
            for (const auto &[k, v] : r.counters) m.counters[k] = v.value;
            medians[r.run_name.str()] = m;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// A median's name and the document it was measured on. The two must belong together, since the
// document's size divides the median.
struct Named {
    std::string bench;
    const Doc *doc;
};

// Prints a's time per byte over b's, so 2.0 against 1.6 ns/B gives 1.250. A benchmark left out by
// a command-line filter silently drops the line. The target is only printed; nothing compares the
// ratio with it or changes the exit status.
void ratio_line(const MedianReporter &rep, const char *what, const Named &a, const Named &b, const char *target) {
    auto ia = rep.medians.find(a.bench);
    auto ib = rep.medians.find(b.bench);
    if (ia == rep.medians.end() || ib == rep.medians.end()) return;
    // Per byte, so documents of different sizes compare.
    const double pa = ia->second.cpu_ns / static_cast<double>(a.doc->bytes);
    const double pb = ib->second.cpu_ns / static_cast<double>(b.doc->bytes);
    const double ra = ia->second.real_ns / static_cast<double>(a.doc->bytes);
    const double rb = ib->second.real_ns / static_cast<double>(b.doc->bytes);
    std::printf("%-44s %7.3f ns/B / %7.3f ns/B = %6.3f (wall %6.3f)   %s\n", what, pa, pb, pa / pb, ra / rb, target);
}

}  // namespace

int main(int argc, char **argv) {
    // Defaults for a shared machine; flags given on the command line come
    // later and win.
    std::vector<char *> args{argv[0]};
    // Initialize takes char **, so the flags sit in writable arrays instead of string literals.
    static char reps[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    static char min_time[] = "--benchmark_min_time=0.3";
    args.insert(args.end(), {reps, interleave, aggregates, min_time});
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    // Removes the flags it recognizes from args and lowers n; what remains after the program name
    // is reported as unrecognized and ends the run.
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    // The documents whose cost once grew with the square of their size, at
    // four sizes each: time per byte must not grow with the size.
    struct Scaling {
        DocKind kind;
        // In ascending order: the report uses sizes[0] as the base and sizes[2] as the 16 MiB
        // document.
        std::vector<Doc *> sizes;
    };
    std::vector<Scaling> scaling;
    std::fprintf(stderr, "building documents...\n");
    Doc *plain64 = &doc(DocKind::kPlain, 64 * kMiB);
#ifdef TWBENCH_LINKED
    // These aliases let the report below compile unchanged. No 1 or 256 MiB benchmark is
    // registered in this build, so those ratio lines drop out, and the empty heavy and scaling
    // lists print nothing.
    Doc *plain1 = plain64;
    Doc *plain256 = plain64;
    std::vector<Doc *> heavy;
#else
    Doc *plain1 = &doc(DocKind::kPlain, 1 * kMiB);
    Doc *plain256 = &doc(DocKind::kPlain, 256 * kMiB);
    std::vector<Doc *> heavy;
    for (DocKind k : {DocKind::kAttributes, DocKind::kTabs, DocKind::kFormats, DocKind::kLayouts, DocKind::kMixed}) {
        heavy.push_back(&doc(k, 16 * kMiB));
    }
    // kLayouts is also in the heavy list; its 16 MiB document comes from the cache instead of
    // being built again.
    for (DocKind k : {DocKind::kNoArea, DocKind::kWindows, DocKind::kLongDefinition, DocKind::kLayouts}) {
        Scaling sc{k, {}};
        for (size_t mib : {1, 4, 16, 64}) sc.sizes.push_back(&doc(k, mib * kMiB));
        scaling.push_back(sc);
    }
#endif

    std::set<std::string> registered;
    // Registers a benchmark unless the name is taken, as happens for layouts_16MiB. The lambdas
    // run only later, inside RunSpecifiedBenchmarks, so they capture document pointers by value.
    const auto reg = [&registered](const std::string &name, auto fn) {
        if (!registered.insert(name).second) return;  // a document in two groups runs once
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond);
    };
#ifdef TWBENCH_LINKED
    // The filter built into the host: only the plain-text comparison.
    std::printf("The filter built into the host (not as a library)\n");
    reg("plain_64MiB/floor_in_host",
        [plain64](benchmark::State &s) { run_floor(s, plain64, &twbench::floor_pass_in_host); });
    reg("plain_64MiB/filter", [plain64](benchmark::State &s) { run_filter(s, plain64, 0); });
    reg("plain_64MiB/filter_answer1", [plain64](benchmark::State &s) { run_filter(s, plain64, 1); });
#else
    reg("plain_64MiB/floor", [plain64](benchmark::State &s) { run_floor(s, plain64, &twbench::floor_pass); });
    reg("plain_64MiB/floor_in_host",
        [plain64](benchmark::State &s) { run_floor(s, plain64, &twbench::floor_pass_in_host); });
    reg("plain_64MiB/filter", [plain64](benchmark::State &s) { run_filter(s, plain64, 0); });
    reg("plain_64MiB/filter_answer1", [plain64](benchmark::State &s) { run_filter(s, plain64, 1); });
    for (Doc *d : heavy) {
        reg(d->name + "/filter", [d](benchmark::State &s) { run_filter(s, d, 0); });
        reg(d->name + "/filter_answer1", [d](benchmark::State &s) { run_filter(s, d, 1); });
    }
    for (const Scaling &sc : scaling) {
        for (Doc *d : sc.sizes) {
            reg(d->name + "/filter", [d](benchmark::State &s) { run_filter(s, d, 0); });
            reg(d->name + "/filter_answer1", [d](benchmark::State &s) { run_filter(s, d, 1); });
        }
    }
    reg("plain_1MiB/floor", [plain1](benchmark::State &s) { run_floor(s, plain1, &twbench::floor_pass); });
    reg("plain_1MiB/filter", [plain1](benchmark::State &s) { run_filter(s, plain1, 0); });
    reg("plain_256MiB/floor", [plain256](benchmark::State &s) { run_floor(s, plain256, &twbench::floor_pass); });
    reg("plain_256MiB/filter", [plain256](benchmark::State &s) { run_filter(s, plain256, 0); });

#endif

    MedianReporter rep;
    // Runs everything and fills rep.medians; the ratios below need it finished.
    benchmark::RunSpecifiedBenchmarks(&rep);

    std::printf("\nRatios of medians (CPU time per byte; wall-clock ratio in brackets)\n");
    ratio_line(rep, "filter / floor, plain 64 MiB", {"plain_64MiB/filter", plain64}, {"plain_64MiB/floor", plain64},
               "target <= 1.25");
    ratio_line(rep, "filter / floor linked into the host, 64 MiB", {"plain_64MiB/filter", plain64},
               {"plain_64MiB/floor_in_host", plain64}, "(for reference)");
    ratio_line(rep, "floor in a library / floor in the host, 64 MiB", {"plain_64MiB/floor", plain64},
               {"plain_64MiB/floor_in_host", plain64}, "(cost of calling into the host)");
    ratio_line(rep, "answer 1 / answer 0, plain 64 MiB", {"plain_64MiB/filter_answer1", plain64},
               {"plain_64MiB/filter", plain64}, "target <= 1.5");
    // Per byte, a cost that grows in step with size gives about 1 here, although one document is
    // 256 times the other.
    ratio_line(rep, "filter 256 MiB / 1 MiB", {"plain_256MiB/filter", plain256}, {"plain_1MiB/filter", plain1},
               "target within 0.90..1.10");
    ratio_line(rep, "floor 256 MiB / 1 MiB", {"plain_256MiB/floor", plain256}, {"plain_1MiB/floor", plain1},
               "(for reference)");
    ratio_line(rep, "filter / floor, plain 1 MiB", {"plain_1MiB/filter", plain1}, {"plain_1MiB/floor", plain1},
               "(for reference)");
    ratio_line(rep, "filter / floor, plain 256 MiB", {"plain_256MiB/filter", plain256},
               {"plain_256MiB/floor", plain256}, "(for reference)");
    for (Doc *d : heavy) {
        ratio_line(rep, (d->name + " filter / plain 64 MiB filter").c_str(), {d->name + "/filter", d},
                   {"plain_64MiB/filter", plain64}, "(no target)");
    }
    for (Doc *d : heavy) {
        ratio_line(rep, (d->name + " answer 1 / answer 0").c_str(), {d->name + "/filter_answer1", d},
                   {d->name + "/filter", d}, "target <= 1.5");
    }
    std::printf("\nDocuments that once cost the square of their size: time per byte against the smallest\n");
    for (const Scaling &sc : scaling) {
        for (const char *mode : {"filter", "filter_answer1"}) {
            // Compares each larger size with the 1 MiB document. Linear cost stays near 1, while
            // purely quadratic cost would reach about 64 at 64 MiB.
            for (size_t i = 1; i < sc.sizes.size(); ++i) {
                const std::string what = sc.sizes[i]->name + " / " + sc.sizes[0]->name + " " + mode;
                ratio_line(rep, what.c_str(), {sc.sizes[i]->name + "/" + mode, sc.sizes[i]},
                           {sc.sizes[0]->name + "/" + mode, sc.sizes[0]}, "target <= 1.3");
            }
        }
        // The 16 MiB document, the same size as the heavy ones.
        const Doc *big = sc.sizes[2];
        ratio_line(rep, (big->name + " answer 1 / answer 0").c_str(), {big->name + "/filter_answer1", big},
                   {big->name + "/filter", big}, "target <= 1.5");
        ratio_line(rep, (big->name + " / plain 64 MiB").c_str(), {big->name + "/filter", big},
                   {"plain_64MiB/filter", plain64}, sc.kind == DocKind::kLayouts ? "target <= 2" : "(no target)");
    }
    std::printf("\nHeavy documents (medians)\n");
    for (Doc *d : heavy) {
        auto it = rep.medians.find(d->name + "/filter");
        if (it == rep.medians.end()) continue;
        const double secs = it->second.cpu_ns * 1e-9;
        // Turns calls per byte back into calls per pass, to match secs. For 16,000,000 bytes in
        // 0.04 s at 1.25 calls/byte, that is 20 million calls, printed as 400 MB/s and 500 M
        // calls/s.
        const double calls = it->second.counters["calls/byte"] * static_cast<double>(d->bytes);
        std::printf("%-16s %8.1f MB/s  %7.1f M output calls/s  %.3f calls/byte\n", d->name.c_str(),
                    static_cast<double>(d->bytes) / secs / 1e6, calls / secs / 1e6, it->second.counters["calls/byte"]);
    }
    benchmark::Shutdown();
    return 0;
}
