// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The character buffer seen through its entry points: refills, positions and
// seeks, and what each of them asks of the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_host.h"

using namespace twtest;

namespace {

constexpr uint32_t kBuffer = 2048;

// Byte i of a test file; bytes 0, 2047, 2048 and 4096 all differ.
int32_t byte_at(uint32_t i) { return static_cast<int32_t>(i % 253); }

std::vector<uint8_t> pattern(uint32_t size) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(byte_at(i));
    return v;
}

struct HostCalls {
    int read, seek, tell;
    bool operator==(const HostCalls &) const = default;
};

void PrintTo(const HostCalls &c, std::ostream *os) {
    *os << "{read " << c.read << ", seek " << c.seek << ", tell " << c.tell << "}";
}

class CharFileTest : public testing::Test {
protected:
    void open(uint32_t size) {
        file = std::make_unique<MemBlockFile>(pattern(size));
        cf = VwBlockToChar(file->handle());
        ASSERT_NE(cf, nullptr);
    }
    void TearDown() override {
        if (cf) {
            EXPECT_EQ(VwCharToBlock(cf), file->handle());
        }
    }
    HostCalls calls() const { return {file->calls(Op::read), file->calls(Op::seek), file->calls(Op::tell)}; }

    std::unique_ptr<MemBlockFile> file;
    CharFile *cf = nullptr;
};

// ---------------------------------------------------------------------------
// Refill

class FirstRefill : public CharFileTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(FirstRefill, StartsAtTheFileStartWhereverTheHostStands) {
    open(5000);
    file->set_position(GetParam());
    EXPECT_EQ(VwCharTell(cf), 0u);
    EXPECT_EQ(file->host_calls(), 0);
    EXPECT_EQ(vxfilbuf(cf), byte_at(0));
    EXPECT_EQ(VwCharTell(cf), 1u);
    EXPECT_EQ(calls(), (HostCalls{1, GetParam() == 0 ? 0 : 1, 1}));
    EXPECT_EQ(file->position(), kBuffer);
}

INSTANTIATE_TEST_SUITE_P(HostPositions, FirstRefill, testing::Values(0u, 1u, 1234u, 5000u, 99999u));

TEST_F(CharFileTest, RefillsFollowEachOtherAndEndAtTheFileEnd) {
    open(5000);
    EXPECT_EQ(vxfilbuf(cf), byte_at(0));
    EXPECT_EQ(vxfilbuf(cf), byte_at(2048));
    EXPECT_EQ(VwCharTell(cf), 2049u);
    EXPECT_EQ(file->position(), 2u * kBuffer);  // each refill asks for a whole buffer
    EXPECT_EQ(vxfilbuf(cf), byte_at(4096));
    EXPECT_EQ(VwCharTell(cf), 4097u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vxfilbuf(cf), -1);
        EXPECT_EQ(VwCharTell(cf), 5000u);
    }
    EXPECT_EQ(calls(), (HostCalls{6, 0, 6}));  // the host never moved, so no seek
}

TEST_F(CharFileTest, FileOfExactlyOneBufferEndsAfterIt) {
    open(kBuffer);
    EXPECT_EQ(vxfilbuf(cf), byte_at(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vxfilbuf(cf), -1);
        EXPECT_EQ(VwCharTell(cf), kBuffer);
    }
}

TEST_F(CharFileTest, EmptyFileEndsAtOnce) {
    open(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vxfilbuf(cf), -1);
        EXPECT_EQ(VwCharTell(cf), 0u);
    }
}

TEST_F(CharFileTest, FailedTellDuringRefillSeeksToTheBufferStart) {
    open(5000);
    file->fail(Op::tell, 1);
    EXPECT_EQ(vxfilbuf(cf), byte_at(0));
    EXPECT_EQ(calls(), (HostCalls{1, 1, 1}));
    file->set_position(100);
    file->fail(Op::tell, 1);
    EXPECT_EQ(vxfilbuf(cf), byte_at(2048));
    EXPECT_EQ(calls(), (HostCalls{2, 2, 2}));
}

TEST_F(CharFileTest, FailedHostReadIsTheEndOfTheDataUntilAReadSucceeds) {
    open(5000);
    file->fail(Op::read, 1);
    EXPECT_EQ(vxfilbuf(cf), -1);
    EXPECT_EQ(VwCharTell(cf), 0u);
    EXPECT_EQ(vxfilbuf(cf), byte_at(0));
    file->fail(Op::read, 1);
    EXPECT_EQ(vxfilbuf(cf), -1);
    EXPECT_EQ(VwCharTell(cf), kBuffer);
    EXPECT_EQ(vxfilbuf(cf), byte_at(2048));
}

// A host whose read fills the buffer and reports the count, and then
// answers failure anyway.
struct ReadFailsAfterFilling {
    explicit ReadFailsAfterFilling(MemBlockFile &f) : inner(f.handle()) {}
    BlockFile rtns{
        [](BlockFile *b) { return inner_of(b)->close(inner_of(b)); },
        [](BlockFile *b, void *dst, uint32_t n, uint32_t *got) {
            inner_of(b)->read(inner_of(b), dst, n, got);
            return -1;
        },
        nullptr,
        [](BlockFile *b, int32_t origin, uint32_t offset) { return inner_of(b)->seek(inner_of(b), origin, offset); },
        [](BlockFile *b, uint32_t *pos) { return inner_of(b)->tell(inner_of(b), pos); },
        nullptr,
        nullptr};
    BlockFile *inner;
    static BlockFile *inner_of(BlockFile *b) { return reinterpret_cast<ReadFailsAfterFilling *>(b)->inner; }
};

TEST_F(CharFileTest, FailedHostReadIsTheEndOfTheDataWhateverCountItReports) {
    MemBlockFile mem(pattern(100));
    ReadFailsAfterFilling failing(mem);
    CharFile *other = VwBlockToChar(&failing.rtns);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(vxfilbuf(other), -1);
    EXPECT_EQ(VwCharTell(other), 0u);
    EXPECT_EQ(vxfilbuf(other), -1);
    EXPECT_EQ(mem.calls(Op::read), 2);
    VwCharToBlock(other);
}

// A host whose read reports success with a count it was not asked for (the
// -1 of a failed read(2) stored as the count, say).
struct OverReporting {
    explicit OverReporting(MemBlockFile &f, uint32_t count) : inner(f.handle()), count(count) {}
    BlockFile rtns{
        [](BlockFile *b) { return of(b)->inner->close(of(b)->inner); },
        [](BlockFile *b, void *dst, uint32_t n, uint32_t *got) {
            OverReporting *o = of(b);
            if (o->lying-- > 0) {
                *got = o->count;
                return 0;
            }
            return o->inner->read(o->inner, dst, n, got);
        },
        nullptr,
        [](BlockFile *b, int32_t origin, uint32_t offset) { return of(b)->inner->seek(of(b)->inner, origin, offset); },
        [](BlockFile *b, uint32_t *pos) { return of(b)->inner->tell(of(b)->inner, pos); },
        nullptr,
        nullptr};
    BlockFile *inner;
    uint32_t count;
    int lying = 1;
    static OverReporting *of(BlockFile *b) { return reinterpret_cast<OverReporting *>(b); }
};

TEST_F(CharFileTest, CountLargerThanAskedIsAFailedRead) {
    for (const uint32_t count : {kBuffer + 1, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        for (const uint32_t size : {0u, 100u}) {
            MemBlockFile mem(pattern(size));
            OverReporting host(mem, count);
            CharFile *other = VwBlockToChar(&host.rtns);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(vxfilbuf(other), -1) << count << " of " << size;
            EXPECT_EQ(VwCharTell(other), 0u);
            // The next read that tells the truth goes on where the data is.
            EXPECT_EQ(vxfilbuf(other), size ? byte_at(0) : -1) << count << " of " << size;
            VwCharToBlock(other);
        }
    }
}

// A refill that finds the host elsewhere and cannot seek back reads nothing
// from where the host stands; the next refill seeks again.
TEST_F(CharFileTest, RefillWhoseSeekFailsReadsNothing) {
    open(5000);
    ASSERT_EQ(vxfilbuf(cf), byte_at(0));
    file->set_position(3000);
    file->fail(Op::seek, 1, false, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(vxfilbuf(cf), -1);
        EXPECT_EQ(VwCharTell(cf), kBuffer);
    }
    EXPECT_EQ(file->calls(Op::read), 1);
    EXPECT_EQ(vxfilbuf(cf), byte_at(kBuffer));
    EXPECT_EQ(VwCharTell(cf), kBuffer + 1);
}

TEST_F(CharFileTest, LocalUpAndLocalDownHandTheFileOverAndBack) {
    file = std::make_unique<MemBlockFile>(pattern(10));
    VwProc *proc = VwAllocProc();
    ASSERT_NE(proc, nullptr);
    file->set_position(4);
    CharFile *local = nullptr;
    VwLocalUp(file->handle(), &local, proc);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(vxfilbuf(local), byte_at(0));
    BlockFile *back = nullptr;
    VwLocalDown(local, &back, 0x1234);
    EXPECT_EQ(back, file->handle());
    EXPECT_FALSE(file->closed);
    VwFreeProc(proc);
}

// ---------------------------------------------------------------------------
// Seek: every case starts with the buffer holding bytes 2048 to 4095 of a
// 5000-byte file and the next byte at 2049.

constexpr uint32_t kFileSize = 5000;
constexpr uint32_t kStartTell = 2049;

struct SeekCase {
    const char *what;
    uint32_t offset;
    int32_t mode;
    uint32_t tell;        // VwCharTell afterwards
    HostCalls host;       // made by the seek
    int32_t next_refill;  // what vxfilbuf gives next
};

uint32_t back(uint32_t n) { return static_cast<uint32_t>(-static_cast<int64_t>(n)); }

const SeekCase kSeeks[] = {
    // Inside the buffer: no host call, and the buffer stays as it is.
    {"AbsoluteBufferStart", 2048, 0, 2048, {0, 0, 0}, byte_at(4096)},
    {"AbsoluteLastBufferByte", 4095, 0, 4095, {0, 0, 0}, byte_at(4096)},
    {"RelativeZero", 0, 1, kStartTell, {0, 0, 0}, byte_at(4096)},
    {"RelativeForward", 100, 1, kStartTell + 100, {0, 0, 0}, byte_at(4096)},
    {"RelativeBackToBufferStart", back(1), 1, 2048, {0, 0, 0}, byte_at(4096)},
    {"FromEndIntoBuffer", back(2000), 2, 3000, {0, 1, 1}, byte_at(4096)},
    // Outside the buffer: the host seeks there and the next refill reads there.
    {"AbsoluteJustBefore", 2047, 0, 2047, {0, 1, 0}, byte_at(2047)},
    {"AbsoluteJustAfter", 4096, 0, 4096, {0, 1, 0}, byte_at(4096)},
    {"AbsoluteStart", 0, 0, 0, {0, 1, 0}, byte_at(0)},
    {"AbsolutePastTheEnd", 6000, 0, 6000, {0, 1, 0}, -1},
    {"RelativeBackOutOfBuffer", back(2), 1, 2047, {0, 1, 0}, byte_at(2047)},
    {"RelativePastTheEnd", 3000, 1, kStartTell + 3000, {0, 1, 0}, -1},
    {"FromEndZero", 0, 2, kFileSize, {0, 2, 1}, -1},
    {"FromEndLastByte", back(1), 2, kFileSize - 1, {0, 2, 1}, byte_at(kFileSize - 1)},
    {"FromEndToStart", back(kFileSize), 2, 0, {0, 2, 1}, byte_at(0)},
    // Only the low 16 bits of the mode count; modes other than 1 and 2 are absolute.
    {"WideModeRelative", 5, 65536 + 1, kStartTell + 5, {0, 0, 0}, byte_at(4096)},
    {"NegativeWideModeRelative", 5, -65536 + 1, kStartTell + 5, {0, 0, 0}, byte_at(4096)},
    {"WideModeFromEnd", 0, 65536 + 2, kFileSize, {0, 2, 1}, -1},
    {"WideModeZeroIsAbsolute", 10, 65536, 10, {0, 1, 0}, byte_at(10)},
    {"ModeThreeIsAbsolute", 10, 3, 10, {0, 1, 0}, byte_at(10)},
    {"ModeMinusOneIsAbsolute", 3000, -1, 3000, {0, 0, 0}, byte_at(4096)},
};

class SecondBuffer : public CharFileTest {
protected:
    void SetUp() override {
        open(kFileSize);
        ASSERT_EQ(vxfilbuf(cf), byte_at(0));
        ASSERT_EQ(vxfilbuf(cf), byte_at(2048));
        ASSERT_EQ(VwCharTell(cf), kStartTell);
        file->reset_counts();
    }
    // A seek outside the buffer whose host seek fails still moves the
    // position, and the next refill seeks again.
    void expect_failed_seek_retried(uint32_t offset, int32_t mode, uint32_t target) {
        file->fail(Op::seek, 1);
        EXPECT_EQ(VwCharSeek(cf, offset, mode), -1);
        EXPECT_EQ(VwCharTell(cf), target);
        EXPECT_EQ(file->position(), 2 * kBuffer);
        EXPECT_EQ(vxfilbuf(cf), byte_at(target));
        EXPECT_EQ(VwCharTell(cf), target + 1);
        EXPECT_EQ(calls(), (HostCalls{1, 2, 1}));
    }
};

class Seek : public SecondBuffer, public testing::WithParamInterface<SeekCase> {};

TEST_P(Seek, LandsWhereItShouldAndAsksTheHostOnlyWhenItMust) {
    const SeekCase &c = GetParam();
    EXPECT_EQ(VwCharSeek(cf, c.offset, c.mode), 0);
    EXPECT_EQ(VwCharTell(cf), c.tell);
    EXPECT_EQ(calls(), c.host);
    if (c.host.seek > 0) {
        EXPECT_EQ(file->position(), c.tell) << "the host stands elsewhere";
    }
    EXPECT_EQ(vxfilbuf(cf), c.next_refill);
}

INSTANTIATE_TEST_SUITE_P(Cases, Seek, testing::ValuesIn(kSeeks), [](const auto &info) { return info.param.what; });

using FailedSeek = SecondBuffer;

TEST_F(FailedSeek, FromEndWithFailingHostSeekChangesNothing) {
    file->fail(Op::seek, 1);
    EXPECT_EQ(VwCharSeek(cf, 0, 2), -1);
    EXPECT_EQ(VwCharTell(cf), kStartTell);
    EXPECT_EQ(calls(), (HostCalls{0, 1, 0}));
    EXPECT_EQ(VwCharSeek(cf, 3000, 0), 0);  // the buffer still holds its bytes
    EXPECT_EQ(calls(), (HostCalls{0, 1, 0}));
    EXPECT_EQ(vxfilbuf(cf), byte_at(4096));
}

TEST_F(FailedSeek, FromEndWithFailingHostTellChangesNothing) {
    file->fail(Op::tell, 1);
    EXPECT_EQ(VwCharSeek(cf, 0, 2), -1);
    EXPECT_EQ(VwCharTell(cf), kStartTell);
    EXPECT_EQ(VwCharSeek(cf, 3000, 0), 0);
    EXPECT_EQ(calls(), (HostCalls{0, 1, 1}));
    // The host was left at its end; the next refill goes back to where the buffer ends.
    EXPECT_EQ(vxfilbuf(cf), byte_at(4096));
    EXPECT_EQ(calls(), (HostCalls{1, 2, 2}));
}

TEST_F(FailedSeek, AbsoluteOutsideTheBufferIsRetriedByTheNextRefill) { expect_failed_seek_retried(100, 0, 100); }

TEST_F(FailedSeek, RelativeOutsideTheBufferIsRetriedByTheNextRefill) { expect_failed_seek_retried(back(1949), 1, 100); }

TEST_F(FailedSeek, PastTheEndIsRetriedByTheNextRefill) {
    file->fail(Op::seek, 1);
    EXPECT_EQ(VwCharSeek(cf, 7000, 0), -1);
    EXPECT_EQ(vxfilbuf(cf), -1);
    EXPECT_EQ(VwCharTell(cf), 7000u);
    EXPECT_EQ(file->position(), 7000u);
}

}  // namespace
