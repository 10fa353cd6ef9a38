// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The one-byte read rule over the character buffer: bytes come from the
// buffer without a host call until it is empty, and the end of the data is
// -1 however often it is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/char_file.h"
#include "recording_host.h"

using namespace twtest;

namespace {

constexpr uint32_t kBuffer = 2048;

// Offsets are unsigned, so a step backwards goes in as its two's complement: back(3) is
// 0xFFFFFFFD, and 10 plus that wraps to 7.
uint32_t back(uint32_t n) { return static_cast<uint32_t>(-static_cast<int64_t>(n)); }

// Every byte value, 0 and 255 included, at positions that differ per buffer.
std::vector<uint8_t> pattern(uint32_t size) {
    std::vector<uint8_t> v(size);
    // 2048 is a multiple of 256, so plain i would look the same in every buffer. Adding i / 256
    // tells them apart: byte 0 is 0, byte 2048 is 2056 cut to 8.
    for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i + i / 256);
    return v;
}

class ReadByte : public testing::Test {
protected:
    // Calling this again replaces the file, so a cf still open on the old one has to be released
    // first.
    void open(uint32_t size) {
        data = pattern(size);
        file = std::make_unique<MemBlockFile>(data);
        cf = VwBlockToChar(file->handle());
        ASSERT_NE(cf, nullptr);
    }
    void TearDown() override {
        // cf is null when open failed or the test released it itself.
        if (cf) VwCharToBlock(cf);
    }
    // 16 bits keep a data byte of 255 apart from the -1 that marks the end.
    int16_t read() { return twf::read_byte(cf); }
    void skip(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) ASSERT_NE(read(), -1) << i;
    }

    std::vector<uint8_t> data;
    std::unique_ptr<MemBlockFile> file;
    CharFile *cf = nullptr;
};

TEST_F(ReadByte, GivesEveryByteInOrderThenMinusOneForEver) {
    open(5000);
    // The host's own position is moved away after cf was made, yet byte 0 must still come first.
    file->set_position(333);
    for (uint32_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(read(), data[i]) << "byte " << i;
        ASSERT_EQ(VwCharTell(cf), i + 1) << "byte " << i;
    }
    // 2048 + 2048 + 904 bytes, counted before anything asks for a byte past the end.
    EXPECT_EQ(file->calls(Op::read), 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(read(), -1);
        EXPECT_EQ(VwCharTell(cf), 5000u);
    }
}

TEST_F(ReadByte, TellAfterTenBytesIsTen) {
    open(100);
    skip(10);
    EXPECT_EQ(VwCharTell(cf), 10u);
}

TEST_F(ReadByte, FileOfExactlyOneBufferGivesItsLastByteFromTheBuffer) {
    open(kBuffer);
    skip(kBuffer - 1);
    EXPECT_EQ(file->calls(Op::read), 1);
    EXPECT_EQ(read(), data[kBuffer - 1]);
    EXPECT_EQ(file->calls(Op::read), 1);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(VwCharTell(cf), kBuffer);
}

TEST_F(ReadByte, PutBackByteIsReadAgain) {
    open(3000);
    EXPECT_EQ(read(), data[0]);  // from the refill
    twf::unread_byte(cf);
    EXPECT_EQ(VwCharTell(cf), 0u);
    EXPECT_EQ(read(), data[0]);
    // One byte is already consumed, so 2047 more use up the buffer and the next read has to
    // refill.
    skip(kBuffer - 1);
    EXPECT_EQ(read(), data[kBuffer]);  // the first byte of the next refill
    twf::unread_byte(cf);
    EXPECT_EQ(read(), data[kBuffer]);
    // Putting back the first byte of a refill must not cost another host read.
    EXPECT_EQ(file->calls(Op::read), 2);
}

// offset and mode go to VwCharSeek as they are (0 counts from the start, 1 from the current
// position); target is the absolute position expected. what becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct InBufferSeek {
    const char *what;
    uint32_t offset;
    int32_t mode;
    uint32_t target;
};

class SeekThenRead : public ReadByte, public testing::WithParamInterface<InBufferSeek> {};

TEST_P(SeekThenRead, InsideTheBufferReadsThereWithoutAHostCall) {
    const InBufferSeek &c = GetParam();
    open(3000);
    skip(10);
    file->reset_counts();
    ASSERT_EQ(VwCharSeek(cf, c.offset, c.mode), 0);
    EXPECT_EQ(VwCharTell(cf), c.target);
    for (uint32_t i = c.target; i < kBuffer; ++i) ASSERT_EQ(read(), data[i]) << "byte " << i;
    EXPECT_EQ(file->host_calls(), 0);
    EXPECT_EQ(read(), data[kBuffer]);  // then the buffer after it
    // The refill at 2048 carries on with a read alone, even after the position was moved within
    // the buffer.
    EXPECT_EQ(file->calls(Op::seek), 0);
}

// Each target lies below kBuffer. The relative cases start from the 10 bytes already read, so 5
// leads to 15 and back(3) to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeekThenRead,
    testing::Values(InBufferSeek{"Back", 3, 0, 3}, InBufferSeek{"Start", 0, 0, 0}, InBufferSeek{"Ahead", 1000, 0, 1000},
                    InBufferSeek{"LastByte", kBuffer - 1, 0, kBuffer - 1}, InBufferSeek{"RelativeZero", 0, 1, 10},
                    InBufferSeek{"RelativeBack", back(3), 1, 7}, InBufferSeek{"RelativeAhead", 5, 1, 15}),
    [](const auto &info) { return info.param.what; });

TEST_F(ReadByte, SeekBackIntoAnUsedUpBufferReadsItAgain) {
    open(3000);
    skip(kBuffer);
    file->reset_counts();
    ASSERT_EQ(VwCharSeek(cf, 100, 0), 0);
    // Bytes 100 to 2047 are still in the buffer; only the ten from 2048 on need the single read
    // counted below.
    for (uint32_t i = 100; i < kBuffer + 10; ++i) ASSERT_EQ(read(), data[i]) << "byte " << i;
    EXPECT_EQ(file->calls(Op::read), 1);
}

TEST_F(ReadByte, SeekFromTheEnd) {
    open(3000);
    skip(5);
    ASSERT_EQ(VwCharSeek(cf, back(1), 2), 0);
    EXPECT_EQ(read(), data[2999]);
    EXPECT_EQ(read(), -1);
    ASSERT_EQ(VwCharSeek(cf, 0, 2), 0);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(VwCharTell(cf), 3000u);
    // 3000 plus back(3000) wraps to exactly 0, the furthest a seek from the end can go back in
    // this file.
    ASSERT_EQ(VwCharSeek(cf, back(3000), 2), 0);
    EXPECT_EQ(read(), data[0]);
}

TEST_F(ReadByte, FailedSeekFromTheEndLeavesTheRecordAsItWas) {
    for (Op failing : {Op::seek, Op::tell}) {
        open(3000);
        skip(10);
        std::vector<uint8_t> before(sizeof(CharFile));
        // The snapshot is taken after the ten reads and before the failure is armed, so any byte
        // the failed seek changes shows up.
        std::memcpy(before.data(), cf, sizeof(CharFile));
        file->fail(failing, 1);
        EXPECT_EQ(VwCharSeek(cf, 0, 2), -1);
        EXPECT_EQ(std::memcmp(before.data(), cf, sizeof(CharFile)), 0);
        EXPECT_EQ(read(), data[10]);
        // The next round's open replaces the file, and the null keeps TearDown from releasing cf a
        // second time after the last round.
        VwCharToBlock(cf);
        cf = nullptr;
    }
}

TEST_F(ReadByte, FailedRefillReadIsTheEndOfTheData) {
    open(3000);
    skip(kBuffer);
    // Only one read fails. The position stays at 2048, so the next call tries the same place again
    // and no byte is lost.
    file->fail(Op::read, 1);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(VwCharTell(cf), kBuffer);
    EXPECT_EQ(read(), data[kBuffer]);  // a later read that succeeds goes on
}

// A file of more than 4 GiB that exists only as a rule for its bytes; its
// position is 64-bit, and its tell gives the low 32 bits, as a 32-bit
// interface over a large file does.
class HugeFile {
public:
    // Data goes on past the 32-bit limit, so an end seen there cannot be the file's own.
    static constexpr uint64_t kSize = (uint64_t{1} << 32) + 5000;
    // 2048 is not a multiple of 251, so neighbouring buffers differ: position 0 gives 0 and
    // position 2048 gives 40.
    static uint8_t byte_at(uint64_t p) { return static_cast<uint8_t>(p % 251); }

    BlockFile *handle() { return &h_.rtns; }
    uint64_t delivered = 0;

private:
    struct Handle {
        // Must stay the first member: of() casts the BlockFile address back to the Handle around
        // it.
        BlockFile rtns;
        HugeFile *self;
    };
    static HugeFile *of(BlockFile *b) { return reinterpret_cast<Handle *>(b)->self; }
    Handle h_{{[](BlockFile *) { return 0; },
               [](BlockFile *b, void *dst, uint32_t n, uint32_t *got) {
                   HugeFile *f = of(b);
                   const uint64_t left = f->pos_ < kSize ? kSize - f->pos_ : 0;
                   // The minimum is taken in 64 bits. Cut to 32 first, the 4 GiB + 5000 bytes left
                   // at position 0 would look like 5000.
                   const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, left));
                   for (uint32_t i = 0; i < k; ++i) static_cast<uint8_t *>(dst)[i] = byte_at(f->pos_ + i);
                   f->pos_ += k;
                   f->delivered += k;
                   *got = k;
                   return 0;
               },
               nullptr,
               [](BlockFile *b, int32_t origin, uint32_t offset) {
                   if (origin != BLOCK_SEEK_START) return -1;
                   of(b)->pos_ = offset;
                   return 0;
               },
               [](BlockFile *b, uint32_t *pos) {
                   *pos = static_cast<uint32_t>(of(b)->pos_);
                   return 0;
               },
               nullptr, nullptr},
              this};
    uint64_t pos_ = 0;
};

// Positions are 32-bit: the data ends before a position would wrap, and
// reading never starts again from the beginning.
TEST(PositionLimit, DataEndsWhereThePositionWouldWrap) {
    // The starts lie 4096, 2048 and 2 bytes below the wrap: two buffers, exactly one, and almost
    // nothing. They give 4095, 2047 and 1 bytes, because the byte at 0xFFFFFFFF would move the
    // position to 0.
    for (const uint32_t from : {0xFFFFF000u, 0xFFFFF800u, 0xFFFFFFFEu}) {
        HugeFile file;
        CharFile *cf = VwBlockToChar(file.handle());
        ASSERT_NE(cf, nullptr);
        ASSERT_EQ(VwCharSeek(cf, from, CHAR_SEEK_START), 0);
        uint64_t count = 0;
        for (int16_t b; (b = twf::read_byte(cf)) != -1; ++count) {
            ASSERT_EQ(b, HugeFile::byte_at(from + count)) << "at " << from + count;
        }
        EXPECT_EQ(count, 0xFFFFFFFFu - from) << from;
        EXPECT_EQ(VwCharTell(cf), 0xFFFFFFFFu);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(twf::read_byte(cf), -1);
        EXPECT_EQ(VwCharTell(cf), 0xFFFFFFFFu);
        // Two buffers at most, so reading stopped at the limit instead of going on through the
        // file.
        EXPECT_LE(file.delivered, 4096u);
        VwCharToBlock(cf);
    }
}

}  // namespace
