// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The BlockFile wrappers: opening another file (with the bare-name retry),
// reading, positioning and closing, and their results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_host.h"

using namespace twtest;

namespace {

// A failed open gives a pointer with every bit set, not null, so a null check on the result would
// miss the failure. The CharFile opens below follow the same rule.
BlockFile *const kOpenFailed = reinterpret_cast<BlockFile *>(~uintptr_t{0});
CharFile *const kCharOpenFailed = reinterpret_cast<CharFile *>(~uintptr_t{0});

std::vector<uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }

// The opener scope takes a reference to the file, so it is declared after it: it is built second
// and destroyed first.
class BlockFileTest : public testing::Test {
protected:
    MemBlockFile file{std::string("0123456789")};
    OpenerScope opener{file};
};

// ---------------------------------------------------------------------------
// VwBlockOpen

TEST_F(BlockFileTest, EmptyNameFailsWithoutAHostCall) {
    EXPECT_EQ(VwBlockOpen(file.handle(), "", 0), kOpenFailed);
    EXPECT_EQ(file.host_calls(), 0);
    EXPECT_TRUE(file.opens.empty());
}

TEST_F(BlockFileTest, NameTheHostOpensTakesOneOpenCall) {
    // openable maps a name to the contents the host serves under it; an open of a name with no
    // entry fails.
    file.openable["dir/doc1"] = bytes("xy");
    BlockFile *h = VwBlockOpen(file.handle(), "dir/doc1", 0xFFFFFFFF);
    ASSERT_EQ(file.opened.size(), 1u);
    EXPECT_EQ(h, file.opened[0]->handle());
    EXPECT_EQ(file.host_calls(), 1);
    ASSERT_EQ(file.opens.size(), 1u);
    EXPECT_EQ(file.opens[0].kind, 1);
    EXPECT_EQ(file.opens[0].name, "dir/doc1");

    char got[4] = {};
    uint16_t count = 0;
    // Asking for four bytes of a two-byte file is no error: the status is 0 and the count tells
    // how much arrived.
    EXPECT_EQ(VwBlockRead(h, got, sizeof got, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(got, 2), "xy");
}

// bare is what follows the last slash, backslash or colon in name, whichever comes last:
// "a/b.c\d:e" gives "e". A dot does not separate, so "dir/doc1.tw" keeps its extension.
struct RetryCase {
    std::string name;
    std::string bare;
};

class BareNameRetry : public BlockFileTest, public testing::WithParamInterface<RetryCase> {};

TEST_P(BareNameRetry, RetriesOnceWithTheBareNameRelativeToTheFile) {
    const RetryCase &c = GetParam();
    // Only the bare name is registered, so the handle returned at the end can come from nothing
    // but the second open.
    file.openable[c.bare] = bytes("retried");
    file.fail(Op::open, 1);  // the kind-1 open, even where the name is already bare
    BlockFile *h = VwBlockOpen(file.handle(), c.name.c_str(), 0);
    ASSERT_EQ(file.opens.size(), 2u);
    EXPECT_EQ(file.opens[0].kind, 1);
    EXPECT_EQ(file.opens[0].name, c.name);
    EXPECT_EQ(file.opens[1].kind, 9);
    EXPECT_EQ(file.opens[1].name, c.bare);
    EXPECT_EQ(file.opens[1].related, file.handle());
    ASSERT_EQ(file.opened.size(), 1u);
    EXPECT_EQ(h, file.opened[0]->handle());
}

// A name ending in a separator leaves an empty bare name, which is still tried, unlike an empty
// full name. The 255-byte limit applies to the bare part alone: "dir/" plus 255 bytes is 259 in
// all and still gets its retry.
INSTANTIATE_TEST_SUITE_P(Names, BareNameRetry,
                         testing::Values(RetryCase{"dir/sub/doc1", "doc1"}, RetryCase{"C:doc1", "doc1"},
                                         RetryCase{"dir\\doc1", "doc1"}, RetryCase{"/doc1", "doc1"},
                                         RetryCase{"doc1", "doc1"}, RetryCase{"C:\\dir/sub\\doc1", "doc1"},
                                         RetryCase{"a/b.c\\d:e", "e"}, RetryCase{"dir/doc1.tw", "doc1.tw"},
                                         RetryCase{"dir/", ""}, RetryCase{"C:", ""}, RetryCase{"dir\\", ""},
                                         RetryCase{std::string(255, 'n'), std::string(255, 'n')},
                                         RetryCase{"dir/" + std::string(255, 'n'), std::string(255, 'n')}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST_F(BlockFileTest, BareNameOfMoreThan255BytesFailsWithoutTheRetry) {
    for (const std::string &name : {std::string(256, 'n'), "dir/" + std::string(256, 'n'), std::string(600, 'n')}) {
        // Each name gets a fresh host, so the count of opens starts at zero. The single kind-1
        // entry shows that the length matters only for the retry: even 600 bytes reach the host
        // once as given.
        MemBlockFile f(std::string("x"));
        OpenerScope scope(f);
        EXPECT_EQ(VwBlockOpen(f.handle(), name.c_str(), 0), kOpenFailed) << name.size();
        ASSERT_EQ(f.opens.size(), 1u) << name.size();
        EXPECT_EQ(f.opens[0].kind, 1);
    }
}

TEST_F(BlockFileTest, FailedRetryFailsAndLeavesNothingOpen) {
    EXPECT_EQ(VwBlockOpen(file.handle(), "dir/missing", 0), kOpenFailed);
    ASSERT_EQ(file.opens.size(), 2u);
    EXPECT_EQ(file.opens[1].kind, 9);
    EXPECT_EQ(file.opens[1].name, "missing");
    EXPECT_TRUE(file.opened.empty());
    // Neither open produced a file, so there is nothing to close.
    EXPECT_EQ(file.calls(Op::close), 0);
}

// ---------------------------------------------------------------------------
// VwBlockRead, VwBlockSeek, VwBlockTell, VwBlockClose

TEST_F(BlockFileTest, ReadReportsTheCountAndTheStatus) {
    char got[16] = {};
    // The odd starting value shows that the call stores the count itself.
    uint16_t count = 0xBEEF;
    EXPECT_EQ(VwBlockRead(file.handle(), got, 4, &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(got, 4), "0123");
    // Only the low 16 bits of the size count.
    EXPECT_EQ(VwBlockRead(file.handle(), got, 65536 + 3, &count), 0);
    // 65536 + 3 is cut to 3, so this read takes "456" and leaves "789" for the next one, which
    // asks for 16 and gets 3. The read after that is at the end: status 0 with a count of 0.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(got, 3), "456");
    EXPECT_EQ(VwBlockRead(file.handle(), got, sizeof got, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(VwBlockRead(file.handle(), got, sizeof got, &count), 0);
    EXPECT_EQ(count, 0);

    file.fail(Op::read, 1);
    count = 0xBEEF;
    EXPECT_EQ(VwBlockRead(file.handle(), got, sizeof got, &count), -1);
    EXPECT_EQ(count, 0);  // stored even when the read failed
}

// A host read that reports success with more bytes than it was asked for
// (a failed read(2)'s -1 stored as the count, say) is a failed read: the
// caller gets no count it would copy past its buffer.
TEST(BlockRead, CountLargerThanAskedIsAFailedRead) {
    struct OverReporting {
        // The read callback casts the BlockFile pointer back to the whole struct, so rtns must
        // stay the first member. The other entries can be null because VwBlockRead is the sole
        // call made on this host.
        BlockFile rtns{nullptr,
                       [](BlockFile *b, void *, uint32_t, uint32_t *got) {
                           *got = reinterpret_cast<OverReporting *>(b)->count;
                           return 0;
                       },
                       nullptr, nullptr, nullptr, nullptr, nullptr};
        uint32_t count;
    };
    struct Case {
        uint32_t size;  // only its low 16 bits are asked for
        uint32_t count;
    };
    // The host's count has to be compared in full 32 bits, before it is narrowed: 0x10000 cut to
    // 16 bits would be 0 and pass for the end of the file. The size is narrowed first, so 65536 +
    // 3 asks for 3 and a count of 4 is too many.
    for (const Case c : {Case{16, 17}, Case{16, 0xFFFF}, Case{16, 0x10000}, Case{16, 0xFFFFFFFFu},
                         Case{65536 + 3, 4}, Case{0, 1}}) {
        OverReporting host{.count = c.count};
        char buffer[16] = {};
        uint16_t count = 0xBEEF;
        EXPECT_EQ(VwBlockRead(&host.rtns, buffer, c.size, &count), -1) << c.size << " asked, " << c.count << " told";
        EXPECT_EQ(count, 0) << c.size << " asked, " << c.count << " told";
    }
}

TEST_F(BlockFileTest, SeekPassesOriginAndOffset) {
    EXPECT_EQ(VwBlockSeek(file.handle(), 3, 0), 0);
    EXPECT_EQ(file.position(), 3u);
    // The offset is unsigned but wraps as a signed one: -2 from the end of ten bytes lands on 8.
    EXPECT_EQ(VwBlockSeek(file.handle(), static_cast<uint32_t>(-2), 2), 0);
    EXPECT_EQ(file.position(), 8u);
    EXPECT_EQ(VwBlockSeek(file.handle(), 5, 65536 + 0), 0);  // low 16 bits of the origin
    EXPECT_EQ(file.position(), 5u);
    file.fail(Op::seek, 1);
    EXPECT_EQ(VwBlockSeek(file.handle(), 1, 0), -1);
    // The failed seek counts too, as it did reach the host.
    EXPECT_EQ(file.calls(Op::seek), 4);
}

TEST_F(BlockFileTest, TellReportsThePositionOrAllBitsOnFailure) {
    file.set_position(7);
    EXPECT_EQ(VwBlockTell(file.handle()), 7u);
    file.fail(Op::tell, 1);
    // The position is the return value, so failure has no status of its own. It lasts for one call
    // here, and the next tell gives 7 again.
    EXPECT_EQ(VwBlockTell(file.handle()), 0xFFFFFFFFu);
    EXPECT_EQ(VwBlockTell(file.handle()), 7u);
}

// The host's close result is dropped: the second close fails in the host, is still counted, and
// returns 0 all the same.
TEST_F(BlockFileTest, CloseAlwaysSucceeds) {
    EXPECT_EQ(VwBlockClose(file.handle()), 0);
    EXPECT_TRUE(file.closed);
    file.fail(Op::close, 1);
    EXPECT_EQ(VwBlockClose(file.handle()), 0);
    EXPECT_EQ(file.calls(Op::close), 2);
}

// ---------------------------------------------------------------------------
// VwCharBlockOpen, VwCharBlockClose

class CharBlockOpen : public BlockFileTest {
protected:
    void SetUp() override { ASSERT_NE(cf, nullptr); }
    // Converting back must yield the very handle the CharFile was made from. This runs before the
    // fixture's members are destroyed, while the file still exists.
    void TearDown() override { EXPECT_EQ(VwCharToBlock(cf), file.handle()); }
    CharFile *cf = VwBlockToChar(file.handle());
};

TEST_F(CharBlockOpen, OpensThroughItsBlockAndReadsTheNewFileFromItsStart) {
    file.openable["other"] = bytes("hello");
    for (const char *name : {"other", "dir/other"}) {  // the second one by the retry
        CharFile *other = VwCharBlockOpen(cf, name, 0);
        ASSERT_NE(other, kCharOpenFailed) << name;
        ASSERT_NE(other, nullptr) << name;
        MemBlockFile &opened = *file.opened.back();
        // Moving the host to 3 first proves that the new CharFile starts at offset 0: without a
        // seek back, the refill would give the second "l" of "hello", not "h".
        opened.set_position(3);
        EXPECT_EQ(vxfilbuf(other), 'h') << name;
        EXPECT_EQ(VwCharTell(other), 1u) << name;
        EXPECT_EQ(VwCharBlockClose(other), 0) << name;
        EXPECT_TRUE(opened.closed) << name;
    }
    // "other" took one open and "dir/other" two, the last being the retry, made relative to the
    // block file under cf.
    ASSERT_EQ(file.opens.size(), 3u);
    EXPECT_EQ(file.opens[2].kind, 9);
    EXPECT_EQ(file.opens[2].related, file.handle());
    EXPECT_EQ(VwCharTell(cf), 0u);  // the first CharFile has not moved
}

TEST_F(CharBlockOpen, FailedOpenGivesAllBits) {
    EXPECT_EQ(VwCharBlockOpen(cf, "", 0), kCharOpenFailed);
    EXPECT_EQ(file.host_calls(), 0);
    EXPECT_EQ(VwCharBlockOpen(cf, "dir/missing", 0), kCharOpenFailed);
    // The empty name added no open; both entries belong to "dir/missing", the full name and then
    // the bare one.
    EXPECT_EQ(file.opens.size(), 2u);
    EXPECT_TRUE(file.opened.empty());
}

}  // namespace
