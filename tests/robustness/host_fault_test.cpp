// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// A host whose file fails reads, seeks or tells at chosen calls: every read
// still returns a valid result, nothing crashes, and reading ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "recording_host.h"
#include "robustness_docs.h"

namespace {

using twrobust::Doc;
using twtest::Op;
using twtest::Session;

struct Outcome {
    std::vector<std::string> calls;
    int reads = 0;
    bool ended = false;  // a kind-2 break arrived
    bool bad_result = false;
    int seeks = 0, tells = 0, host_reads = 0;
};

struct Fault {
    Op op;
    int nth;
    bool lasting;
};

// Reads with a host that ends every call at its first break, so that the
// document takes as many calls as it has paragraphs; stops at a kind-2 break.
Outcome read_document(const Doc &doc, const Fault *fault) {
    Session s(doc.bytes);
    s.host.break_answer = 1;
    if (fault) s.file.fail(fault->op, fault->nth, fault->lasting);
    s.file.reset_counts();
    Outcome run;
    // Every call that does not end the data reads on by at least one byte; a
    // failing host may cost a few extra calls, never an endless read.
    const int limit = 4 * (static_cast<int>(doc.bytes.size()) + 2) + 16;
    while (run.reads < limit && !s.host.saw_kind2) {
        const int32_t r = s.read();
        ++run.reads;
        if (r != 0 && r != -1) run.bad_result = true;
    }
    run.ended = s.host.saw_kind2;
    run.calls = s.host.calls;
    run.seeks = s.file.calls(Op::seek);
    run.tells = s.file.calls(Op::tell);
    run.host_reads = s.file.calls(Op::read);
    return run;
}

// Every call near the start, then ever wider steps, and the last calls.
std::vector<int> fault_points(int count) {
    std::vector<int> points;
    for (int p = 1; p <= count + 1; p = p < 16 ? p + 1 : p * 5 / 4) points.push_back(p);
    for (int p : {count - 1, count, count + 1}) {
        if (p >= 1) points.push_back(p);
    }
    return points;
}

const char *op_name(Op op) { return op == Op::read ? "read" : op == Op::seek ? "seek" : "tell"; }

class HostFaults : public testing::TestWithParam<Doc> {};

// The buffer retries a failed seek at its next refill and seeks whenever a
// tell fails, so one failing call of either kind loses nothing.
TEST_P(HostFaults, OneFailedSeekOrTellChangesNoOutput) {
    const Outcome clean = read_document(GetParam(), nullptr);
    ASSERT_TRUE(clean.ended);
    for (const Op op : {Op::seek, Op::tell}) {
        const int count = op == Op::seek ? clean.seeks : clean.tells;
        for (const int nth : fault_points(count)) {
            if (nth > count) continue;
            const Fault f{op, nth, false};
            const Outcome run = read_document(GetParam(), &f);
            ASSERT_TRUE(run.ended) << op_name(op) << " call " << nth;
            ASSERT_EQ(clean.calls, run.calls) << op_name(op) << " call " << nth << " failed";
        }
    }
}

// Whatever fails from whichever call on, each read returns 0 or -1 and a
// kind-2 break comes within the bound.
TEST_P(HostFaults, EveryFaultStillEndsTheDocument) {
    const Outcome clean = read_document(GetParam(), nullptr);
    for (const Op op : {Op::read, Op::seek, Op::tell}) {
        const int count = op == Op::read ? clean.host_reads : op == Op::seek ? clean.seeks : clean.tells;
        for (const int nth : fault_points(count)) {
            for (const bool lasting : {false, true}) {
                const Fault f{op, nth, lasting};
                const Outcome run = read_document(GetParam(), &f);
                EXPECT_TRUE(run.ended) << op_name(op) << " from call " << nth << (lasting ? " on" : " only") << ", "
                                       << run.reads << " reads";
                EXPECT_FALSE(run.bad_result) << op_name(op) << " call " << nth;
            }
        }
    }
}

// A read that reports success with a count of 0xFFFFFFFF (what storing a
// failed read(2)'s result as the count gives) is a failed read: reading
// ends, on an empty file at the first call, and nothing is sent that the
// file does not hold.
TEST_P(HostFaults, OverReportingReadEndsTheData) {
    const Outcome clean = read_document(GetParam(), nullptr);
    for (const int nth : fault_points(clean.host_reads)) {
        for (const bool lasting : {false, true}) {
            Session s(GetParam().bytes);
            s.host.break_answer = 1;
            s.file.reads_over_report = true;
            s.file.fail(Op::read, nth, lasting);
            s.read_to_end(4 * (static_cast<int>(GetParam().bytes.size()) + 2) + 16);
            EXPECT_TRUE(s.host.saw_kind2) << "read " << nth << (lasting ? " on" : " only");
            EXPECT_LE(s.file.delivered(), 2 * GetParam().bytes.size() + 16 * 4096) << "read " << nth;
        }
    }
    Session empty(std::vector<uint8_t>{});
    empty.file.reads_over_report = true;
    empty.file.fail(Op::read, 1, true);
    EXPECT_EQ(empty.read(), VWREAD_END_OF_DATA);
    EXPECT_EQ(empty.host.calls.back(), "SOOutBreak 2 0");
}

// Two seeks failing in a row (the positioning, then the refill that retries
// it) must not make the buffer read from wherever the host stands: that
// refill is the end of the data. Text comes out as in a clean reading up to
// where it stops, and no indent or stop appears that a clean reading lacks.
TEST_P(HostFaults, TwoFailedSeeksInARowNeverReadFromTheWrongPlace) {
    const Outcome clean = read_document(GetParam(), nullptr);
    const auto only = [](const std::vector<std::string> &calls, const std::string &routine) {
        std::vector<std::string> out;
        for (const auto &c : calls) {
            if (c.rfind(routine + " ", 0) == 0) out.push_back(c);
        }
        return out;
    };
    const std::vector<std::string> clean_chars = only(clean.calls, "SOOutChar");
    std::vector<std::string> clean_layout = only(clean.calls, "SOOutIndents");
    for (const auto &c : only(clean.calls, "SOOutTabStop")) clean_layout.push_back(c);
    for (const int nth : fault_points(clean.seeks)) {
        if (nth > clean.seeks) continue;
        Session s(GetParam().bytes);
        s.host.break_answer = 1;
        s.file.fail(Op::seek, nth, false, 2);
        s.read_to_end(4 * (static_cast<int>(GetParam().bytes.size()) + 2) + 16);
        ASSERT_TRUE(s.host.saw_kind2) << "seek " << nth;
        const std::vector<std::string> chars = only(s.host.calls, "SOOutChar");
        ASSERT_LE(chars.size(), clean_chars.size()) << "seek " << nth;
        EXPECT_TRUE(std::equal(chars.begin(), chars.end(), clean_chars.begin())) << "seek " << nth;
        for (const char *routine : {"SOOutIndents", "SOOutTabStop"}) {
            for (const auto &c : only(s.host.calls, routine)) {
                EXPECT_NE(std::find(clean_layout.begin(), clean_layout.end(), c), clean_layout.end())
                    << c << " after seek " << nth;
            }
        }
    }
}

// A failing read counts as the end of the data: from the failing call on,
// reading ends with a kind-2 break; failing from the first call on reads as
// an empty file.
TEST_P(HostFaults, FailedReadEndsWhereTheDataStops) {
    const Outcome clean = read_document(GetParam(), nullptr);
    for (const int nth : fault_points(clean.host_reads)) {
        const Fault f{Op::read, nth, true};
        const Outcome run = read_document(GetParam(), &f);
        ASSERT_TRUE(run.ended);
        ASSERT_EQ(run.calls.back(), "SOOutBreak 2 0");
        if (nth == 1) {
            // Nothing at all could be read: the first call sees an empty file.
            Session empty(std::vector<uint8_t>{});
            empty.host.break_answer = 1;
            empty.read();
            EXPECT_EQ(empty.host.calls, run.calls);
        }
    }
}

std::string doc_name(const testing::TestParamInfo<Doc> &info) {
    std::string n = info.param.name;
    for (char &c : n) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return n;
}

INSTANTIATE_TEST_SUITE_P(Documents, HostFaults, testing::ValuesIn(twrobust::robustness_docs()), doc_name);

}  // namespace
