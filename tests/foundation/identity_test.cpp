// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Who the filter says it is: the VwGetInfo answers, the exported identity
// table and the entry-point table that VwGetRtns fills.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <twfilter/twfilter.h>

namespace {

// Calls the filter's exported functions and compares the exact bytes and pointers that come back.
// The get_info buffer and HostTable are filled with a marker before the call, so a write beyond
// the expected end is caught as well as a wrong value. get_info works with
// expect_only_prefix_written for VwGetInfo answers, while HostTable works with by_name, which
// finds the expected address of a slot through the exported name. The date and time answers are
// checked for their form only, and some numeric answers are checked again against the exported
// tables they describe.
constexpr uint8_t kSentinel = 0xA5;
// Larger than the longest answer checked here, the 12 bytes of the date with its NUL, so that
// sentinels remain behind it to show an overrun.
constexpr size_t kOutSize = 64;

// Copies the value in the machine's own byte order, as an integer stored through a pointer would
// lie in memory: on a little-endian machine 44 becomes 2C 00.
std::vector<uint8_t> u16(uint16_t v) {
    std::vector<uint8_t> b(2);
    std::memcpy(b.data(), &v, 2);
    return b;
}

std::vector<uint8_t> u32(uint32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// The result of VwGetInfo and the buffer it wrote into, which held only
// sentinels before the call.
struct InfoAnswer {
    uint32_t result;
    std::array<uint8_t, kOutSize> out;
};

InfoAnswer get_info(uint32_t id, intptr_t third = 0) {
    InfoAnswer a{};
    a.out.fill(kSentinel);
    a.result = VwGetInfo(a.out.data(), id, third);
    return a;
}

// With an empty prefix the first loop does nothing and the second requires all 64 bytes to be
// untouched, which is how the unknown ids are checked.
void expect_only_prefix_written(const InfoAnswer &a, const std::vector<uint8_t> &prefix) {
    for (size_t i = 0; i < prefix.size(); ++i) EXPECT_EQ(a.out[i], prefix[i]) << "byte " << i;
    for (size_t i = prefix.size(); i < kOutSize; ++i) EXPECT_EQ(a.out[i], kSentinel) << "byte " << i << " written";
}

struct NumericAnswer {
    uint32_t id;
    std::vector<uint8_t> bytes;
};

class NumericInfo : public testing::TestWithParam<NumericAnswer> {};

TEST_P(NumericInfo, WritesExactlyItsAnswer) {
    const auto &c = GetParam();
    // The third argument is deliberately not zero: these answers must not depend on it.
    const InfoAnswer a = get_info(c.id, 0x7777);
    EXPECT_EQ(a.result, 1u);
    expect_only_prefix_written(a, c.bytes);
}

// The width matters as much as the value. Id 12 writes four bytes and the others two, so a 44
// stored as 32 bits would fail at byte 2, where a sentinel is expected.
INSTANTIATE_TEST_SUITE_P(Ids, NumericInfo,
                         testing::Values(NumericAnswer{1, u16(44)}, NumericAnswer{2, u16(1088)},
                                         NumericAnswer{3, u16(80)}, NumericAnswer{4, u16(400)},
                                         NumericAnswer{5, u16(440)}, NumericAnswer{6, u16(1)},
                                         NumericAnswer{7, u16(1024)}, NumericAnswer{10, u16(0)},
                                         NumericAnswer{11, u16(0)}, NumericAnswer{12, u32(0x12345678u)},
                                         // Only the low 16 bits of the id count.
                                         NumericAnswer{65536 + 1, u16(44)}, NumericAnswer{65536 + 7, u16(1024)},
                                         NumericAnswer{0xFFFF0000u + 12, u32(0x12345678u)}),
                         [](const auto &info) { return "Id" + std::to_string(info.param.id); });

class UnknownInfo : public testing::TestWithParam<uint32_t> {};

TEST_P(UnknownInfo, AnswersZeroAndWritesNothing) {
    const InfoAnswer a = get_info(GetParam());
    EXPECT_EQ(a.result, 0u);
    expect_only_prefix_written(a, {});
}

// 65536 and 65536 + 13 come down to 0 and 13 in their low 16 bits, so they must stay unknown as
// those ids are.
INSTANTIATE_TEST_SUITE_P(Ids, UnknownInfo, testing::Values(0u, 13u, 14u, 255u, 65535u, 65536u, 65536u + 13),
                         [](const auto &info) { return "Id" + std::to_string(info.param); });

TEST(BuildStamp, DateIsMonthDayYearWithItsNul) {
    const InfoAnswer a = get_info(8);
    ASSERT_EQ(a.result, 1u);
    // The length is given explicitly, so the string does not rely on a NUL being there; the NUL is
    // checked on its own at index 11.
    const std::string date(reinterpret_cast<const char *>(a.out.data()), 11);
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    bool month_known = false;
    for (const char *m : kMonths) month_known = month_known || date.compare(0, 3, m) == 0;
    EXPECT_TRUE(month_known) << date;
    EXPECT_EQ(date[3], ' ');
    // The day is padded with a space rather than a zero, as in the compiler's __DATE__: the fifth
    // is a space and then '5'.
    EXPECT_TRUE(date[4] == ' ' || (date[4] >= '1' && date[4] <= '3')) << date;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[5]))) << date;
    EXPECT_EQ(date[6], ' ');
    for (int i = 7; i < 11; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << date;
    EXPECT_EQ(a.out[11], 0);
    for (size_t i = 12; i < kOutSize; ++i) EXPECT_EQ(a.out[i], kSentinel) << "byte " << i;
}

TEST(BuildStamp, TimeIsHoursMinutesSecondsWithItsNul) {
    const InfoAnswer a = get_info(9);
    ASSERT_EQ(a.result, 1u);
    const std::string time(reinterpret_cast<const char *>(a.out.data()), 8);
    ASSERT_EQ(time[2], ':') << time;
    ASSERT_EQ(time[5], ':') << time;
    // These are ASSERTs because std::stoi below throws on text that does not start with a number;
    // a bad answer then fails here with the text shown.
    for (int i : {0, 1, 3, 4, 6, 7}) ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(time[i]))) << time;
    EXPECT_LT(std::stoi(time.substr(0, 2)), 24);
    EXPECT_LT(std::stoi(time.substr(3, 2)), 60);
    // The bound lets 60 through, the value a leap second has.
    EXPECT_LT(std::stoi(time.substr(6, 2)), 61);
    EXPECT_EQ(a.out[8], 0);
    for (size_t i = 9; i < kOutSize; ++i) EXPECT_EQ(a.out[i], kSentinel) << "byte " << i;
}

TEST(BuildStamp, SameOnEveryCall) {
    // Compares the whole buffers, so the text, its NUL and the untouched sentinels all have to
    // agree between the two calls.
    for (uint32_t id : {8u, 9u}) EXPECT_EQ(get_info(id).out, get_info(id).out) << "id " << id;
}

TEST(IdentityTable, OneTotalWordEntryThenZeros) {
    ASSERT_EQ(sizeof VwTwOverlayId, 440u);
    const auto *bytes = reinterpret_cast<const uint8_t *>(VwTwOverlayId);
    // The four-byte counterpart of u16, needed because the expected vector's length also fixes how
    // many bytes may be written.
    std::vector<uint8_t> expected(440, 0);
    const uint16_t file_id = 1024;
    std::memcpy(expected.data(), &file_id, 2);
    // The entry is packed: the id fills bytes 0 and 1, this value is byte 2 and the name starts at
    // byte 3 without padding. The name's NUL at byte 12 comes from the zero fill, like the rest of
    // the 440 bytes.
    expected[2] = 120;
    std::memcpy(expected.data() + 3, "TotalWord", 9);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 440), expected);
}

// The keywords the reader compares against, slot by slot, with the bytes
// after each one's NUL.
TEST(KeywordTable, HoldsTheFormatsKeywordsInTheirSlots) {
    // Eight slots of ten bytes make the 80 that id 3 reports. The trailing spaces belong to the
    // keywords, and the array initialiser fills the remainder of each slot with zeros, which the
    // ten-byte memcmp also compares.
    const char expected[8][10] = {";MR", "LIFETREE", "..LAYOUT", "..TWFMT ", "..LYT ++", "..", "..LYT ", ";LU"};
    ASSERT_EQ(sizeof TwInit, sizeof expected);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(TwInit[i], expected[i], 10), 0) << "slot " << i;
}

TEST(IdentityTable, InfoSizesMatchTheExportedTables) {
    uint16_t v = 0;
    // v can be reused from call to call because ids 5, 3 and 7 each overwrite both of its bytes.
    // Changing the size of a table without its answer fails here.
    VwGetInfo(&v, 5, 0);
    EXPECT_EQ(v, sizeof VwTwOverlayId);
    VwGetInfo(&v, 3, 0);
    EXPECT_EQ(v, sizeof TwInit);
    VwGetInfo(&v, 7, 0);
    EXPECT_EQ(v, VwTwOverlayId[0].file_id);
}

// ---------------------------------------------------------------------------
// VwGetRtns

const char *const kSlotNames[VWRTN_COUNT] = {
    "VwStreamOpen",  "VwStreamSection", "VwStreamRead", "VwStreamTell",       "VwStreamSeek", "VwGetInfo", "VwGetData",
    "VwSetData",     "VwLocalUp",       "VwLocalDown",  "VwAllocProc",        "VwFreeProc",   "VwSetUser", "VwSetSoRtn",
    "VwStreamClose", nullptr,           nullptr,        "VwStreamReadRecord", "VwDoSpecial",
};

// A null name stands for a reserved slot and gives null, so the same comparison covers those
// slots. A name that dlsym cannot find gives null too, which then differs from the filled slot.
// memcpy is used because dlsym returns an object pointer while the slot holds a function pointer.
VwRoutine by_name(const char *name) {
    if (!name) return nullptr;
    void *sym = dlsym(RTLD_DEFAULT, name);
    VwRoutine r = nullptr;
    std::memcpy(&r, &sym, sizeof r);
    return r;
}

// A host table of 24 slots, every one preset to a value the filter never writes.
struct HostTable {
    // Five slots more than the table's 19, to catch writes past its end.
    static constexpr size_t kSlots = 24;
    std::array<VwRoutine, kSlots> slots;
    HostTable() { slots.fill(marker()); }
    // The marker is the address of a function in this test, so it is neither null nor a filter
    // routine. A reserved slot that was set to null can thus be told from one that was never
    // written.
    static VwRoutine marker() { return reinterpret_cast<VwRoutine>(&HostTable::marked); }
    static void marked() {}
};

struct SlotCountCase {
    uint32_t count;
    bool writes_slot18;
};

class GetRtns : public testing::TestWithParam<SlotCountCase> {};

TEST_P(GetRtns, FillsSlotsByNameAndSlot18OnlyForNineteenOrMore) {
    HostTable t;
    VwGetRtns(t.slots.data(), GetParam().count);
    // Slots 0 to 17 are expected to be filled whatever the count, even for 0, so a host must
    // always provide at least 18 slots. The count decides only about slot 18.
    for (int i = 0; i < VWRTN_DOSPECIAL; ++i) {
        ASSERT_NE(t.slots[i], HostTable::marker()) << "slot " << i << " not written";
        EXPECT_EQ(t.slots[i], by_name(kSlotNames[i])) << "slot " << i;
    }
    EXPECT_EQ(t.slots[VWRTN_DOSPECIAL], GetParam().writes_slot18 ? by_name("VwDoSpecial") : HostTable::marker());
    for (size_t i = VWRTN_COUNT; i < HostTable::kSlots; ++i) EXPECT_EQ(t.slots[i], HostTable::marker()) << i;
}

// 65535 claims far more slots than HostTable has, yet nothing beyond slot 18 may be written. 65536
// + 18 counts as 18 and leaves slot 18 alone, while 65536 + 19 counts as 19 and fills it.
INSTANTIATE_TEST_SUITE_P(SlotCounts, GetRtns,
                         testing::Values(SlotCountCase{0, false}, SlotCountCase{18, false}, SlotCountCase{19, true},
                                         SlotCountCase{24, true}, SlotCountCase{65535, true},
                                         // Only the low 16 bits of the count count.
                                         SlotCountCase{65536 + 18, false}, SlotCountCase{65536 + 19, true},
                                         SlotCountCase{65536, false}),
                         [](const auto &info) { return "Count" + std::to_string(info.param.count); });

TEST(GetRtnsTable, ReservedSlotsAreNullAndEveryOtherSlotIsDistinct) {
    HostTable t;
    VwGetRtns(t.slots.data(), VWRTN_COUNT);
    EXPECT_EQ(t.slots[VWRTN_RESERVED15], nullptr);
    EXPECT_EQ(t.slots[VWRTN_RESERVED16], nullptr);
    for (int i = 0; i < VWRTN_COUNT; ++i) {
        if (i == VWRTN_RESERVED15 || i == VWRTN_RESERVED16) continue;
        EXPECT_NE(t.slots[i], nullptr) << "slot " << i;
        // Each pair is compared once. The reserved slots need no exception as j, since they are
        // null and slot i must not be.
        for (int j = 0; j < i; ++j) EXPECT_NE(t.slots[i], t.slots[j]) << "slots " << j << " and " << i;
    }
}

TEST(GetRtnsTable, SameTableOnEveryCall) {
    HostTable first, second;
    VwGetRtns(first.slots.data(), VWRTN_COUNT);
    VwGetRtns(second.slots.data(), VWRTN_COUNT);
    // The second table is filled twice, so filling a table that already holds the routines must
    // change nothing. The comparison includes the markers in the slots beyond the table.
    VwGetRtns(second.slots.data(), VWRTN_COUNT);
    EXPECT_EQ(first.slots, second.slots);
}

TEST(GetRtnsTable, DoNothingEntryPointsCanBeCalled) {
    HostTable t;
    VwGetRtns(t.slots.data(), VWRTN_COUNT);
    // There is no result to check: the test passes if the calls return. The arguments are small
    // integers, not valid pointers, so a routine that began to dereference one would most likely
    // crash here.
    reinterpret_cast<void (*)(intptr_t, intptr_t, intptr_t)>(t.slots[VWRTN_STREAMREADRECORD])(1, 2, 3);
    reinterpret_cast<void (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(t.slots[VWRTN_DOSPECIAL])(
        1, 2, 3, 4, 5, 6);
    reinterpret_cast<void (*)(intptr_t, intptr_t)>(t.slots[VWRTN_STREAMCLOSE])(1, 2);
    // These two have no slot in the table and are therefore called by name.
    VwGetSectionData(1, 2);
    VwSetSectionData(1, 2);
}

}  // namespace
