// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// A selected layout that has no definition to apply (number 0, or digits
// that read as no number) announces nothing and leaves no tab stops or first
// indent of the layout before it in force, so that a restored position reads
// on exactly as the first time.
#include <gtest/gtest.h>

#include "layout_docs.h"

namespace twtest::layout {
namespace {

const std::vector<Definition> kArea = {{1, "\\01;/48;", ""}, {2, "\\01;/48;#05;+0A;", ""}};

std::string document(const std::string &missing) {
    return select(2) + "x\t\x08\x04\x03\x08 y\r\n" + "..LAYOUT" + missing + "\r\n" + "\t\x08\x04\x03\x08\r\n" +
           "  z\r\n" + area(kArea);
}

Calls indents_of(const Calls &calls) {
    Calls out;
    for (const auto &c : calls) {
        if (c.rfind("SOOutIndents", 0) == 0) out.push_back(c);
    }
    return out;
}

class MissingLayout : public ::testing::TestWithParam<const char *> {};

TEST_P(MissingLayout, LeavesNoStopsOrFirstIndentBehind) {
    Session s(document(GetParam()));
    EXPECT_EQ(s.read(), 0);
    // Layout 1 at the start, layout 2 at its selection line, the indent
    // sequence at its second stop, then the same sequence with no stop left.
    EXPECT_EQ(indents_of(s.host.calls), seq("SOOutIndents 0 1872 0", "SOOutIndents 0 1872 720",
                                            "SOOutIndents 1440 1872 720", "SOOutIndents 0 1872 0"));
}

TEST_P(MissingLayout, RestoredPositionReadsOnAsTheFirstTime) {
    Session a(document(GetParam()));
    a.host.break_answer = 1;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<size_t> marks;
    for (int i = 0; i < 50 && !a.host.saw_kind2; ++i) {
        blocks.push_back(a.save());
        marks.push_back(a.host.calls.size());
        a.read();
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Calls expected(a.host.calls.begin() + static_cast<long>(marks[i]), a.host.calls.end());
        Session fresh(document(GetParam()));
        fresh.host.break_answer = 1;
        fresh.read();  // the first read builds this instance's index
        fresh.host.clear();
        fresh.restore(blocks[i]);
        fresh.read_to_end(50);
        EXPECT_EQ(fresh.host.calls, expected) << "restored block " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, MissingLayout, ::testing::Values("000", "abc", "-05"));

}  // namespace
}  // namespace twtest::layout
