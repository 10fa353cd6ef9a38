// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Saving a position between reads and restoring it, into the same instance or
// a fresh one, gives the host the same calls as the first time.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

using Block = std::vector<uint8_t>;

// A host that stops at every paragraph break and saves before every read.
struct Recording {
    std::vector<Block> blocks;  // blocks[i]: saved before read i
    std::vector<Calls> reads;   // reads[i]: the calls of read i

    Calls from(size_t i) const {
        Calls out;
        for (size_t k = i; k < reads.size(); ++k) out = out + reads[k];
        return out;
    }
};

int32_t stop_always(int) { return 1; }

Recording record(Session &s) {
    Recording rec;
    s.host.break_answerer = stop_always;
    s.host.saw_kind2 = false;
    for (int guard = 0; guard < 100000 && !s.host.saw_kind2; ++guard) {
        rec.blocks.push_back(s.save());
        rec.reads.push_back(read_once(s).calls);
    }
    return rec;
}

Calls read_rest(Session &s) {
    Calls out;
    s.host.saw_kind2 = false;
    for (int guard = 0; guard < 100000 && !s.host.saw_kind2; ++guard) out = out + read_once(s).calls;
    return out;
}

std::vector<uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> sample(const std::string &name) {
    std::ifstream in(std::string(TWLAYOUT_SAMPLES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Attributes on across a break, an in-line type size, blanks weighed at a
// call start, justification, and layouts in three windows.
const std::string kMixed =
    "..LAYOUT250\r\n\x12\x1c\nBold text\r\n\r\n..LAYOUT003\r\n\x08\x05\x02\x10\x05\x08\nmore\x14\r\n"
    "      indented\x14\r\n..LAYOUT450\r\n\nx\x19y\r\n..TWFMT 005\r\n\ny\x14\r\n\r\n..LAYOUT200\r\nz\r\n" +
    area({{1, "\\03;/41;", "TS10;"},
          {3, "\\06;#02;+0A;,14;", "FJt;LD8;RP1;TS12;"},
          {5, "/3C;", "BL10;"},
          {250, "\\0B;+14;", "FJt;TS14;"},
          {450, "<1E;", "FJf;TS9;RP0.5;"}});

struct Doc {
    const char *name;
    std::vector<uint8_t> bytes;
};

class SaveRestore : public ::testing::TestWithParam<Doc> {};

TEST_P(SaveRestore, RestoringEachBlockInTheSameInstanceRepeatsTheRest) {
    Session s(GetParam().bytes, false);
    const Recording rec = record(s);
    ASSERT_GT(rec.reads.size(), 3u);
    for (size_t i = 0; i < rec.blocks.size(); ++i) {
        s.restore(rec.blocks[i]);
        EXPECT_EQ(read_rest(s), rec.from(i)) << "restored block " << i;
    }
}

TEST_P(SaveRestore, RestoringEachBlockInAFreshInstanceRepeatsTheRest) {
    Session s(GetParam().bytes, false);
    const Recording rec = record(s);
    for (size_t i = 0; i < rec.blocks.size(); ++i) {
        Session fresh(GetParam().bytes, false);
        fresh.host.break_answerer = stop_always;
        fresh.restore(rec.blocks[i]);
        EXPECT_EQ(read_rest(fresh), rec.from(i)) << "restored block " << i;
    }
}

TEST_P(SaveRestore, JumpingBackAndForthRepeatsEachRead) {
    Session s(GetParam().bytes, false);
    const Recording rec = record(s);
    const size_t n = rec.blocks.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = k % 2 == 0 ? k / 2 : n - 1 - k / 2;  // 0, n-1, 1, n-2, ...
        s.restore(rec.blocks[i]);
        EXPECT_EQ(read_once(s).calls, rec.reads[i]) << "restored block " << i;
    }
}

TEST_P(SaveRestore, BlocksSavedAfterARestoreAreTheSame) {
    Session s(GetParam().bytes, false);
    const Recording rec = record(s);
    Session fresh(GetParam().bytes, false);
    fresh.restore(rec.blocks[rec.blocks.size() / 2]);
    const Recording again = record(fresh);
    EXPECT_EQ(again.blocks,
              std::vector<Block>(rec.blocks.begin() + static_cast<long>(rec.blocks.size() / 2), rec.blocks.end()));
}

// The places a start block's position could be changed to: the layout
// area's marker, inside the area, its last byte, the end and past it.
std::vector<uint32_t> places_beside_the_start(const std::vector<uint8_t> &doc) {
    const std::string text(doc.begin(), doc.end());
    const size_t area = text.find("+++LIFETREE");
    std::vector<uint32_t> places{1, static_cast<uint32_t>(doc.size() / 2), static_cast<uint32_t>(doc.size() - 1),
                                 static_cast<uint32_t>(doc.size()), static_cast<uint32_t>(doc.size() + 4096)};
    if (area != std::string::npos)
        for (const size_t at : {area, area + 11, area + 20}) places.push_back(static_cast<uint32_t>(at));
    return places;
}

Block with_position(Block block, uint32_t position) {
    std::memcpy(block.data(), &position, sizeof position);  // seek_pos
    return block;
}

// A start block (the first read still to come) whose position names another
// place reads as the start, and leaves the layout index as the document has
// it: every genuine block then reads as it did, in that instance or in one
// that began with the changed block.
TEST_P(SaveRestore, AStartBlockNamingAnotherPlaceLeavesTheIndexAsTheDocumentHasIt) {
    Session s(GetParam().bytes, false);
    const Recording rec = record(s);
    for (const uint32_t place : places_beside_the_start(GetParam().bytes)) {
        const Block changed = with_position(rec.blocks[0], place);
        s.restore(changed);
        EXPECT_EQ(read_once(s).calls, rec.reads[0]) << "start block sent to " << place;
        for (size_t i = 0; i < rec.blocks.size(); ++i) {
            s.restore(rec.blocks[i]);
            ASSERT_EQ(read_once(s).calls, rec.reads[i]) << "block " << i << " after the start sent to " << place;
        }
        Session fresh(GetParam().bytes, false);
        fresh.host.break_answerer = stop_always;
        fresh.restore(changed);
        EXPECT_EQ(read_once(fresh).calls, rec.reads[0]) << "start block sent to " << place << ", fresh instance";
        fresh.restore(rec.blocks.back());
        EXPECT_EQ(read_once(fresh).calls, rec.reads.back()) << "last block, fresh instance began at " << place;
    }
}

// The layout area is looked for from the start of the file, wherever the
// host's file stands at the first read: a CharFile moved before it, or a
// stream opened again over a CharFile read to its end, reads as the first
// time.
TEST_P(SaveRestore, TheFirstReadFindsTheLayoutsWhereverTheFileStands) {
    Session s(GetParam().bytes, false);
    const Recording rec = record(s);
    const Calls whole = rec.from(0);
    s.instance.open(false);
    EXPECT_EQ(read_rest(s), whole) << "opened again after reading to the end";
    for (const uint32_t place : places_beside_the_start(GetParam().bytes)) {
        Session moved(GetParam().bytes, false);
        moved.host.break_answerer = stop_always;
        VwCharSeek(moved.cf, place, CHAR_SEEK_START);
        EXPECT_EQ(read_rest(moved), whole) << "file moved to " << place << " before the first read";
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, SaveRestore,
                         ::testing::Values(Doc{"Mixed", bytes(kMixed)}, Doc{"Letter", sample("letter.tw")},
                                           Doc{"ReportWithTables", sample("report-with-tables.tw")},
                                           Doc{"JustifiedEssay", sample("justified-essay.tw")},
                                           Doc{"ManyLayouts", sample("many-layouts.tw")},
                                           Doc{"HeadersAndPages", sample("headers-and-pages.tw")}),
                         [](const auto &info) { return std::string(info.param.name); });

// A document far larger than the read buffer, so that an index scan shows as
// host reads: layout 3 for its first half, 250 for its second.
std::string large_document() {
    std::string text = select(3);
    for (int i = 0; i < 60; ++i) text += "Paragraph " + std::to_string(i) + " of the first half, layout three.\x14\r\n";
    text += select(250);
    for (int i = 0; i < 60; ++i) text += "Paragraph " + std::to_string(i) + " of the second half, layout 250.\x14\r\n";
    std::vector<Definition> defs;
    for (int n = 1; n <= 150; ++n)
        defs.push_back(n == 3 ? Definition{n, "+0A;", "TS10;"} : Definition{n, "+0A;+14;+1E;+28;", "TS10;LD6;RP0;"});
    defs.push_back({250, "+14;", "TS11;"});
    return text + area(defs);
}

class SeekScan : public ::testing::Test {
protected:
    SeekScan() : s(large_document(), false) { rec = record(s); }
    // A block saved inside the first half (layout 3) and one inside the second.
    const Block &in_layout3() const { return rec.blocks[10]; }
    const Block &in_layout250() const { return rec.blocks[rec.blocks.size() - 10]; }
    Session s;
    Recording rec;
};

TEST_F(SeekScan, LayoutInTheCurrentWindowNeedsNoScan) {
    s.restore(in_layout3());
    read_once(s);
    s.file.reset_counts();
    s.restore(rec.blocks[20]);
    EXPECT_EQ(s.file.calls(Op::read), 0);
    EXPECT_LE(s.file.calls(Op::seek), 1);
    EXPECT_EQ(read_once(s).calls, rec.reads[20]);
}

// The first read's scan indexed every window: switching needs no scan.
TEST_F(SeekScan, LayoutInAnotherWindowNeedsNoScanEither) {
    s.restore(in_layout3());
    read_once(s);
    s.file.reset_counts();
    s.restore(in_layout250());
    EXPECT_EQ(s.file.calls(Op::read), 0);
    EXPECT_LE(s.file.calls(Op::seek), 1);
    EXPECT_EQ(read_once(s).calls, rec.reads[rec.blocks.size() - 10]);
}

TEST_F(SeekScan, LayoutNumber1000AndAboveNeedsNoScanAndAppliesNothing) {
    Block block = in_layout3();
    const int16_t layout = 1000;
    std::memcpy(block.data() + 12, &layout, sizeof layout);  // layout_num
    s.restore(in_layout250());
    read_once(s);
    s.file.reset_counts();
    s.restore(block);
    EXPECT_EQ(s.file.calls(Op::read), 0);
    // The recorded read began with the type size and layout 3's type size and
    // stop; with no layout, only the type size and the alignment remain.
    const Calls &was = rec.reads[10];
    ASSERT_EQ(Calls(was.begin(), was.begin() + 6), seq("SOOutTypeSize 10", "SOOutTypeSize 10", "SOOutTabsBegin",
                                                       stop(1, 1440), "SOOutTabsEnd", "SOOutAlign 1"));
    EXPECT_EQ(read_once(s).calls, seq("SOOutTypeSize 10", "SOOutAlign 1") + Calls(was.begin() + 6, was.end()));
}

TEST(SeekBeforeTheFirstRead, ScansNothingAndTheReadStartsFromTheTop) {
    const std::string doc = large_document();
    Session s(doc, false);
    const Calls whole = read_rest(s);
    Session t(doc, false);
    const Block untouched = t.save();
    t.file.reset_counts();
    t.restore(untouched);
    EXPECT_EQ(t.file.calls(Op::read), 0);
    EXPECT_EQ(read_rest(t), whole);
}

}  // namespace
