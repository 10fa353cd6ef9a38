// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Separate instances on separate threads, over their own copies of a
// document or over one shared copy, give exactly the single-threaded traces.
// The nested ThreadSanitizer build runs these tests too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "recording_host.h"
#include "robustness_docs.h"

namespace {

using twrobust::Doc;

// How the host reads: all at once, or a paragraph a call with a save after
// the second call and a restore into the same and into a second instance.
enum class Reading { whole, paragraphs_restored };

// Owns one reader over a block file the caller keeps alive. The host is attached before the stream
// is opened, so anything sent from then on is recorded. Teardown closes the character file while
// its proc still exists. Copying an instance would release both twice.
struct Instance {
    explicit Instance(BlockFile *file) {
        proc = VwAllocProc();
        VwLocalUp(file, &cf, proc);
        host.attach(proc);
        alignas(4) char info[64] = {};
        VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
        VwStreamSection(0, proc);
    }
    ~Instance() {
        BlockFile *back = nullptr;
        VwLocalDown(cf, &back, 0);
        VwFreeProc(proc);
    }
    // Each result is recorded after the calls its read made, since the read runs before push_back.
    // The flag is cleared first, or a kind-2 break from an earlier read would end the loop at
    // once. The count includes the read that met the break.
    int read_to_end() {
        int n = 0;
        host.saw_kind2 = false;
        while (!host.saw_kind2 && n < 100000) {
            host.calls.push_back("result " + std::to_string(VwStreamRead(cf, proc)));
            ++n;
        }
        return n;
    }
    VwProc *proc = nullptr;
    CharFile *cf = nullptr;
    twtest::RecordingHost host;
};

// The restored reading joins three stretches into one trace: the rest of the document, the same
// rest after a restore, and that rest from a second instance. They are not compared here; the
// caller compares the whole trace.
std::vector<std::string> trace(BlockFile *file, BlockFile *second, Reading how) {
    Instance a(file);
    if (how == Reading::whole) {
        a.read_to_end();
        return a.host.calls;
    }
    a.host.break_answer = 1;
    for (int i = 0; i < 2; ++i) VwStreamRead(a.cf, a.proc);
    uint8_t block[44];
    // Saving is tell, then get; restoring is the reverse, set, then seek.
    VwStreamTell(a.cf, a.proc);
    VwGetData(block, a.proc);
    a.host.calls.clear();
    const int calls = a.read_to_end();
    std::vector<std::string> all = a.host.calls;

    a.host.calls.clear();
    VwSetData(block, a.proc);
    VwStreamSeek(a.cf, a.proc);
    // Repeats the counted number of reads instead of waiting for the kind-2 flag, which is still
    // set from the first pass.
    for (int i = 0; i < calls; ++i) a.host.calls.push_back("again " + std::to_string(VwStreamRead(a.cf, a.proc)));
    all.insert(all.end(), a.host.calls.begin(), a.host.calls.end());

    Instance c(second);
    c.host.break_answer = 1;
    VwSetData(block, c.proc);
    VwStreamSeek(c.cf, c.proc);
    for (int i = 0; i < calls; ++i) c.host.calls.push_back("second " + std::to_string(VwStreamRead(c.cf, c.proc)));
    all.insert(all.end(), c.host.calls.begin(), c.host.calls.end());
    return all;
}

std::vector<std::string> own_copy_trace(const Doc &doc, Reading how) {
    twtest::MemBlockFile file(doc.bytes);
    twtest::MemBlockFile second(doc.bytes);
    return trace(file.handle(), second.handle(), how);
}

std::vector<std::string> shared_trace(const Doc &doc, Reading how) {
    twtest::ViewBlockFile file(doc.bytes);
    twtest::ViewBlockFile second(doc.bytes);
    return trace(file.handle(), second.handle(), how);
}

TEST(Threads, InstancesOnManyThreadsGiveTheSingleThreadedTraces) {
    const std::vector<Doc> docs = twrobust::robustness_docs();
    const Reading hows[] = {Reading::whole, Reading::paragraphs_restored};
    // Two entries per document, in the order of hows: entry 5 is document 2 with
    // paragraphs_restored.
    std::vector<std::vector<std::string>> expected;
    for (const Doc &d : docs) {
        for (const Reading how : hows) expected.push_back(own_copy_trace(d, how));
    }

    constexpr int kThreads = 12;
    constexpr int kRounds = 3;
    std::atomic<int> mismatches{0};
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; the rest is shared by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Threads start at different documents so that different
                // work overlaps.
                for (size_t k = 0; k < expected.size(); ++k) {
                    const size_t i = (k + static_cast<size_t>(t)) % expected.size();
                    const Doc &d = docs[i / 2];
                    const Reading how = hows[i % 2];
                    // Half the threads use the shared bytes in each round and swap in the next:
                    // thread 0 in rounds 0 and 2, thread 1 in round 1. Both kinds must match the
                    // own-copy trace.
                    const bool shared = (t + round) % 2 == 0;
                    if ((shared ? shared_trace(d, how) : own_copy_trace(d, how)) != expected[i]) ++mismatches;
                    ++runs;
                }
            }
        });
    }
    for (auto &th : threads) th.join();
    // Shows that no comparison was left out: 8 expected traces would need 12 * 3 * 8 = 288 runs.
    EXPECT_EQ(runs.load(), kThreads * kRounds * static_cast<int>(expected.size()));
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
