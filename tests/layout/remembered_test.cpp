// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What the reader remembers of a file between calls (each window's
// positions, each definition's parsed effect) changes no output: the state
// it is replayed against decides, a scan or parse during which the host
// failed is read again, and a new file starts from nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

using Block = std::vector<uint8_t>;

constexpr size_t kJustify = 24;  // byte positions in the save block
constexpr size_t kAlign = 26;
constexpr size_t kLayoutNum = 12;

void put16(Block &b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, sizeof v); }

// The calls of each read of a host that ends every call at its first break.
std::vector<Calls> per_call(Session &s, int limit = 10000) {
    std::vector<Calls> out;
    s.host.break_answer = SO_BREAK_STOP;
    s.host.saw_kind2 = false;
    while (!s.host.saw_kind2 && static_cast<int>(out.size()) < limit) out.push_back(read_once(s).calls);
    return out;
}

// Justification replayed from a remembered definition still depends on the
// alignment in force: "FJt" sends SOOutAlign 4 only when another alignment
// is in force, whatever the remembered parse says.
struct AlignCase {
    const char *name;
    uint16_t justify, align;
    Calls layout;  // what applying "FJt;" announces
    long long align_after;
};

class JustifyReplay : public testing::TestWithParam<AlignCase> {};

TEST_P(JustifyReplay, FollowsTheStateNotTheFirstParse) {
    const AlignCase &c = GetParam();
    Session s("first\x14\r\nsecond\x14\r\n" + area({{1, "+01;", "FJt;"}}), false);
    s.host.break_answer = SO_BREAK_STOP;
    read_once(s);  // parses and remembers layout 1
    Block block = s.save();
    put16(block, kJustify, c.justify);
    block[kAlign] = static_cast<uint8_t>(c.align);
    for (int i = 0; i < 2; ++i) {  // the remembered effect, twice over
        s.restore(block);
        const Calls got = read_once(s).calls;
        EXPECT_EQ(Calls(got.begin(), got.begin() + static_cast<long>(c.layout.size() + 5)),
                  seq("SOOutTypeSize 0") + c.layout + tabs({stop(1, 144)}) + seq(line("SOOutAlign", {c.align_after})))
            << "restore " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(States, JustifyReplay,
                         testing::Values(AlignCase{"JustifiedAlreadyInForce", 0, SO_ALIGN_JUSTIFY, {}, SO_ALIGN_JUSTIFY},
                                         AlignCase{"LeftInForce", 0, SO_ALIGN_LEFT, seq("SOOutAlign 4"), SO_ALIGN_JUSTIFY},
                                         AlignCase{"CentredInForce", 0, SO_ALIGN_CENTER, seq("SOOutAlign 4"), SO_ALIGN_JUSTIFY},
                                         AlignCase{"AlreadyJustified", 1, SO_ALIGN_LEFT, {}, SO_ALIGN_LEFT}),
                         [](const auto &info) { return std::string(info.param.name); });

// A block naming a layout of another window, set without VwStreamSeek: the
// call start itself makes that window current before applying the layout.
TEST(RestoredWindow, CallStartSwitchesWindowWithoutASeek) {
    const std::string doc = select(5) + "x\x14\r\ny\x14\r\nz\r\n" +
                            area({{1, "+01;", "TS9;"}, {5, "+0A;", "TS10;"}, {250, "+14;", "TS11;"}});
    Session s(doc, false);
    s.host.break_answer = SO_BREAK_STOP;
    read_once(s);
    read_once(s);
    Block block = s.save();
    put16(block, kLayoutNum, 250);
    VwSetData(block.data(), s.proc);
    const Calls got = read_once(s).calls;
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(Calls(got.begin(), got.begin() + 5),
              seq("SOOutTypeSize 10", "SOOutTypeSize 11") + tabs({stop(1, 20 * 144)}));
}

// A parse during which a host read failed is not the definition: the next
// call parses again, and once the state it leaves has been announced (the
// type size at the start of the call after), every call is as for a host
// that never failed.
TEST(FailedHost, ParseDuringAFailureIsReadAgain) {
    const std::string doc =
        "one\x14\r\ntwo\x14\r\nthree\x14\r\n" + area({{1, "\\02;+01;<0A;", "LD8;TS12;RP1;"}});
    Session clean(doc, false);
    const std::vector<Calls> want = per_call(clean);
    ASSERT_EQ(want.size(), 4u);
    // The first read: the scan (the file, then its end), then the parse's read.
    Session s(doc, false);
    s.file.fail(Op::read, 3);
    const std::vector<Calls> got = per_call(s);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_NE(got[0], want[0]) << "the failure did not hit the parse";
    for (size_t i = 2; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "call " << i;
}

// A scan of the layout area cut short by a failed read is not the index:
// the window it did not reach is scanned again at its first switch.
TEST(FailedHost, ScanDuringAFailureIsReadAgain) {
    std::string text;
    for (int n : {1, 201, 2, 202, 1, 201}) text += select(n) + "text\x14\r\n";
    // Window 0 lies in the scan's first buffer, window 1 beyond its second.
    const std::string doc = text + area({{1, "+01;", "TS9;"}, {2, "+02;", "TS10;"}}) + std::string(3000, 'x') +
                            "\r\n" + definition({201, "+03;", "TS11;"}) + definition({202, "+04;", "TS12;"});
    Session clean(doc, false);
    const std::vector<Calls> want = per_call(clean);
    Session s(doc, false);
    s.file.fail(Op::read, 2);
    EXPECT_EQ(per_call(s), want);
}

// Without a layout area the layout is parsed from the top of the file, and
// an item's skip runs to the next ';'. Where the first scan has shown that
// none follows, the skip ends without reading on; where one follows, even
// as the very next byte, the items after it still count.
struct SkipCase {
    const char *name;
    std::string doc;
    Calls layout;
};

class SkipWithoutLayoutArea : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipWithoutLayoutArea, EndsOnlyWhereNoSemicolonFollows) {
    const SkipCase &c = GetParam();
    long long type_size = 0;
    for (const std::string &call : c.layout) {
        if (call.rfind("SOOutTypeSize ", 0) == 0) type_size = std::stoll(call.substr(14));
    }
    const Read r = read_document(c.doc);
    const Calls want = first_start(c.layout + tabs(), type_size);
    ASSERT_GE(r.calls.size(), want.size());
    EXPECT_EQ(Calls(r.calls.begin(), r.calls.begin() + static_cast<long>(want.size())), want);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SkipWithoutLayoutArea,
    testing::Values(SkipCase{"SemicolonNext", "x\r\n;TS12\r\ntext\x14", seq("SOOutTypeSize 12")},
                    SkipCase{"SemicolonAfterOne", "x\r\nx;TS12\r\ntext\x14", seq("SOOutTypeSize 12")},
                    SkipCase{"SemicolonFar", "x\r\n" + std::string(5000, 'y') + ";TS12\r\ntext", seq("SOOutTypeSize 12")},
                    SkipCase{"LastSemicolonOnTheRulerLine", "a;b\r\nTS12\r\ntext\x14", {}},
                    SkipCase{"NoSemicolon", "x\r\nTS12\r\n" + std::string(5000, 'y'), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Two documents with their definitions at the same positions: an instance
// handed the second one announces the second one's layouts.
TEST(NewFile, NothingOfTheLastFileStays) {
    const std::string a = "aaa\x14\r\n" + area({{1, "+01;", "TS9;"}});
    const std::string b = "bbb\x14\r\n" + area({{1, "+02;", "TS8;"}});
    ASSERT_EQ(a.size(), b.size());
    Session fresh(b, false);
    const std::vector<Calls> want = per_call(fresh);
    for (const bool hand_over : {false, true}) {
        Session s(a, false);
        per_call(s);
        MemBlockFile other(b);
        CharFile *cf = s.cf;
        if (hand_over) {
            // The second file handed over to the same instance.
            VwLocalUp(other.handle(), &cf, s.proc);
            ASSERT_NE(cf, nullptr);
            s.host.attach(s.proc);
        } else {
            // The same file, now holding the other bytes, after a new open only.
            s.file.bytes() = std::vector<uint8_t>(b.begin(), b.end());
            VwCharSeek(cf, 0, CHAR_SEEK_START);
        }
        FileInfo info{};
        VwStreamOpen(0, 0, 0, &info, s.proc);
        std::vector<Calls> got;
        s.host.saw_kind2 = false;
        while (!s.host.saw_kind2 && got.size() < 100) {
            s.host.clear();
            VwStreamRead(cf, s.proc);
            got.push_back(s.host.calls);
        }
        EXPECT_EQ(got, want) << (hand_over ? "after VwLocalUp" : "after VwStreamOpen");
        if (hand_over) {
            BlockFile *back = nullptr;
            VwLocalDown(cf, &back, 0);
        }
    }
}

}  // namespace
