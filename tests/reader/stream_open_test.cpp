// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Opening a stream: the FileInfo it fills, the save block it starts with, and
// the section start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "reader_doc.h"
#include "recording_host.h"

using namespace twtest;
using namespace readertest;

namespace {

using Block = std::array<uint8_t, 44>;

// Copies the save block out through a buffer four bytes too long. The spare bytes hold 0xCC and
// must still do so afterwards, which shows that the call wrote no more than 44 bytes.
Block get_data(VwProc *proc) {
    std::array<uint8_t, 48> out;
    out.fill(0xCC);
    VwGetData(out.data(), proc);
    EXPECT_TRUE(std::all_of(out.begin() + 44, out.end(), [](uint8_t b) { return b == 0xCC; }))
        << "VwGetData wrote past the 44 bytes of the block";
    Block b;
    std::copy_n(out.begin(), 44, b.begin());
    return b;
}

// The block right after open, byte by byte: seek_pos 0, attr_on and dot_seen 0,
// layout_num 1 at 12, left_indent 0 at 16, right_edge 9360 at 20, justify 0 at
// 24, align 1 at 26, type_size 0 at 28, line_height 240 at 32, spacing 120 at
// 36, first_read 1 at 40; padding 0.
constexpr Block kOpenedBlock = {
    0,    0,    0, 0,        // seek_pos
    0,    0,    0, 0, 0, 0,  // attr_on
    0,    0,                 // dot_seen, padding
    1,    0,    0, 0,        // layout_num, padding
    0,    0,    0, 0,        // left_indent
    0x90, 0x24, 0, 0,        // right_edge
    0,    0,    1, 0,        // justify, align, padding
    0,    0,    0, 0,        // type_size, padding
    0xF0, 0,    0, 0,        // line_height
    0x78, 0,    0, 0,        // spacing
    1,    0,    0, 0,        // first_read, padding
};

TEST(StreamOpen, SaveBlockHoldsTheDefaultsAtTheirBytePositions) {
    Session s(doc("a"));
    EXPECT_EQ(get_data(s.proc), kOpenedBlock);
}

// Every byte is set to 0xA5 before the second open. Opening that only assigned the fields would
// leave 0xA5 in the padding and fail the byte-wise comparison.
TEST(StreamOpen, ClearsThePaddingOfTheSaveBlock) {
    Session s(doc("a"));
    std::array<uint8_t, 44> garbage;
    garbage.fill(0xA5);
    VwSetData(garbage.data(), s.proc);
    alignas(4) char info[64] = {};
    EXPECT_EQ(VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), s.proc), 0);
    EXPECT_EQ(get_data(s.proc), kOpenedBlock);
}

// No file is attached to this proc, so opening must not depend on one. The expected bytes are 120
// and 1 as little-endian 16-bit values, then nine letters and the NUL, 14 in all; bytes 14 to 63
// must keep 0xEE.
TEST(StreamOpen, FillsFileInfoWithTheNameAndItsNulOnly) {
    VwProc *proc = VwAllocProc();
    alignas(4) uint8_t info[64];
    std::memset(info, 0xEE, sizeof info);
    EXPECT_EQ(VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc), 0);
    const uint8_t expected[] = {120, 0, 1, 0, 'T', 'o', 't', 'a', 'l', 'W', 'o', 'r', 'd', 0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), info));
    EXPECT_TRUE(std::all_of(info + sizeof expected, info + sizeof info, [](uint8_t b) { return b == 0xEE; }))
        << "bytes after the name's NUL were written";
    VwFreeProc(proc);
}

// The Session has already opened the stream and sent the section start, so the extra open must add
// no call of its own for the two recordings to match.
TEST(StreamOpen, TwiceInARowIsTheSameAsOnce) {
    Session once(
        doc("a\x12"
            "b"));
    Session twice(
        doc("a\x12"
            "b"));
    alignas(4) char info[64] = {};
    VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), twice.proc);
    EXPECT_EQ(get_data(twice.proc), get_data(once.proc));
    EXPECT_EQ(once.read(), 0);
    EXPECT_EQ(twice.read(), 0);
    EXPECT_EQ(twice.host.calls, once.host.calls);
}

TEST(StreamOpen, AgainAfterReadingResetsTheStateAndTheFirstRead) {
    const std::string text =
        "a\x12"
        "b\x08\x05\x02\x0c\x05\x08"
        "c\x14xyd";
    Session s(doc(text));
    // Stopping at the break leaves a moved position, a type size of 12 and a finished first read
    // in the block, which gives the second open something to reset.
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    const Calls first = s.host.calls;
    ASSERT_EQ(first, cat({first_call(),
                          chars("a"),
                          attr(2, 1),
                          chars("b"),
                          {"SOOutTypeSize 12"},
                          chars("c"),
                          attr(2, 0),
                          {"SOOutBreak 1 0"}}));

    alignas(4) char info[64] = {};
    VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), s.proc);
    EXPECT_EQ(get_data(s.proc), kOpenedBlock);
    s.host.clear();
    // The section start is part of the calls kept in first, and opening does not send it, so it is
    // sent by hand before the read. The host must still answer 1 to the break, or this read would
    // go on to d.
    VwStreamSection(0, s.proc);
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, first);
}

// Passing false keeps the Session from sending its own section start, so the one recorded call
// comes from the line below.
TEST(StreamSection, SendsOneSectionStart) {
    Session s(doc("a"), false);
    EXPECT_EQ(VwStreamSection(0, s.proc), 0);
    EXPECT_EQ(s.host.calls, Calls{"SOOutSectionStart 0"});
    EXPECT_EQ(s.host.bad_user_words, 0);
}

// The steps are done by hand because a Session would install its recording routines. The proc is
// freed only after VwLocalDown has ended the use of the character file.
TEST(StreamSection, WithoutARoutineStillSucceeds) {
    MemBlockFile file(doc("a"));
    VwProc *proc = VwAllocProc();
    CharFile *cf = nullptr;
    VwLocalUp(file.handle(), &cf, proc);
    alignas(4) char info[64] = {};
    VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
    EXPECT_EQ(VwStreamSection(0, proc), 0);
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, 0);
    VwFreeProc(proc);
}

TEST(StreamSection, ReplacedByTheDummyRoutineSendsNothing) {
    Session s(doc("a"), false);
    // The routine is replaced before any section start has gone out, which is why the Session is
    // again made with false.
    VwSetSoRtn(SO_OUTSECTIONSTART, reinterpret_cast<SoRoutine>(&SODummy), s.proc);
    EXPECT_EQ(VwStreamSection(0, s.proc), 0);
    EXPECT_TRUE(s.host.calls.empty());
}

}  // namespace
