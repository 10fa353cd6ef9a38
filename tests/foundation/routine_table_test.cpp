// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The instance record's routine table: which entry each id reaches, and what
// registration and the reset leave alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "recording_host.h"
#include "tw/vw_proc.h"

namespace {

// Never called; the tests only compare its address with what the table holds.
int32_t marker(intptr_t, intptr_t) { return 0; }
const SoRoutine kMarker = reinterpret_cast<SoRoutine>(&marker);

class RoutineTable : public testing::Test {
protected:
    // The fill has to come before VwLocalUp: whatever that call leaves alone still reads 0x5A
    // afterwards, which is how the tests tell a reset field from an untouched one.
    void SetUp() override {
        proc = VwAllocProc();
        ASSERT_NE(proc, nullptr);
        // Everything a host's calls could reach; the memo after it is the
        // reader's own.
        std::memset(static_cast<void *>(proc), 0x5A, offsetof(VwProc, memo));
        CharFile *cf = nullptr;
        VwLocalUp(file.handle(), &cf, proc);
        ASSERT_NE(cf, nullptr);
        VwCharToBlock(cf);
    }
    void TearDown() override { VwFreeProc(proc); }

    std::vector<uint8_t> image() const {
        std::vector<uint8_t> v(offsetof(VwProc, memo));
        std::memcpy(v.data(), proc, v.size());
        return v;
    }
    // Entries that no longer hold SODummy.
    std::vector<int> changed_entries() const {
        // Indexes are 0-based and come out in ascending order, so expected lists must be sorted by
        // entry, not by id.
        std::vector<int> out;
        for (int i = 0; i < SO_RTN_MAX; ++i) {
            if (proc->so_rtns[i] != &SODummy) out.push_back(i);
        }
        return out;
    }

    twtest::MemBlockFile file;
    VwProc *proc = nullptr;
};

TEST_F(RoutineTable, LocalUpResetsEveryRoutineAndNothingElse) {
    for (int i = 0; i < SO_RTN_MAX; ++i) EXPECT_EQ(proc->so_rtns[i], &SODummy) << "entry " << i;
    std::vector<uint8_t> pattern(sizeof(TwData), 0x5A);
    EXPECT_EQ(std::memcmp(&proc->data, pattern.data(), pattern.size()), 0);
    intptr_t words;
    // Filling the bytes gives the expected word at whatever width intptr_t has.
    std::memset(&words, 0x5A, sizeof words);
    EXPECT_EQ(proc->user1, words);
    EXPECT_EQ(proc->user2, words);
}

TEST_F(RoutineTable, EveryIdReachesAnEntryOfItsOwnInDeclaredOrder) {
    // Declared order: ids 1-13, 15, 16, 14, 17-65.
    std::vector<int> expected_entry(SO_RTN_MAX + 1);
    // Most ids sit at id - 1. Id 14 is declared after 16, so 15 and 16 each move down one entry,
    // to 13 and 14, and 14 takes entry 15.
    for (int id = 1; id <= SO_RTN_MAX; ++id) expected_entry[id] = id - 1;
    expected_entry[15] = 13;
    expected_entry[16] = 14;
    expected_entry[14] = 15;

    std::set<int> used;
    for (int id = 1; id <= SO_RTN_MAX; ++id) {
        VwSetSoRtn(id, kMarker, proc);
        const std::vector<int> changed = changed_entries();
        ASSERT_EQ(changed.size(), 1u) << "id " << id;
        EXPECT_EQ(changed[0], expected_entry[id]) << "id " << id;
        used.insert(changed[0]);
        // Without this the next id would find two changed entries and fail the size check.
        VwSetSoRtn(id, nullptr, proc);  // back to SODummy
        ASSERT_TRUE(changed_entries().empty()) << "id " << id;
    }
    EXPECT_EQ(used.size(), static_cast<size_t>(SO_RTN_MAX));
}

TEST_F(RoutineTable, IdsFourteenToSixteenKeepTheirOwnRoutines) {
    // Different return values keep the three bodies distinct, since some linkers merge identical
    // functions into one address.
    int32_t (*const r14)(intptr_t, intptr_t) = [](intptr_t, intptr_t) { return 14; };
    int32_t (*const r15)(intptr_t, intptr_t) = [](intptr_t, intptr_t) { return 15; };
    int32_t (*const r16)(intptr_t, intptr_t) = [](intptr_t, intptr_t) { return 16; };
    VwSetSoRtn(14, reinterpret_cast<SoRoutine>(r14), proc);
    VwSetSoRtn(15, reinterpret_cast<SoRoutine>(r15), proc);
    VwSetSoRtn(16, reinterpret_cast<SoRoutine>(r16), proc);
    EXPECT_EQ(proc->so_rtns[15], reinterpret_cast<SoRoutine>(r14));
    EXPECT_EQ(proc->so_rtns[13], reinterpret_cast<SoRoutine>(r15));
    EXPECT_EQ(proc->so_rtns[14], reinterpret_cast<SoRoutine>(r16));
    EXPECT_EQ(changed_entries(), (std::vector<int>{13, 14, 15}));
}

TEST_F(RoutineTable, OutOfRangeIdsLeaveTheWholeRecordAsItWas) {
    // Gives the user words known values before the snapshot, so a stray write over them shows as
    // well.
    VwSetUser(1, 2, proc);
    const std::vector<uint8_t> before = image();
    // The first ids lie just outside 1 to 65 or at the 16-bit limits. The wide ones are still out
    // of range once cut to 16 bits: 65536 becomes 0, 65536 + 66 becomes 66, and 0x7FFFFFFF becomes
    // 0xFFFF.
    for (int32_t id : {0, 66, 67, -1, -64, -65, 32767, -32768, 65536, 65536 + 66, 32768 + 1, 0x7FFFFFFF}) {
        VwSetSoRtn(id, kMarker, proc);
        // The reset path needs the same range check, or it would store SODummy outside the table.
        VwSetSoRtn(id, nullptr, proc);
        EXPECT_EQ(image(), before) << "id " << id;
    }
}

TEST_F(RoutineTable, WideIdsUseTheirLowSixteenBits) {
    // The low 16 bits of 65536 + 65 are 65, the last id, which sits in entry 64.
    VwSetSoRtn(65536 + 65, kMarker, proc);
    EXPECT_EQ(changed_entries(), std::vector<int>{64});
    // -65536 + 14 is 0xFFFF000E, so its low half is 14, found in entry 15. Entry 64 is still set
    // from the call before.
    VwSetSoRtn(-65536 + 14, kMarker, proc);
    EXPECT_EQ(changed_entries(), (std::vector<int>{15, 64}));
}

}  // namespace
