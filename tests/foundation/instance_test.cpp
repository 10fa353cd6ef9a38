// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The filter instance: output-routine registration, the user words, the
// routine reset of VwLocalUp, and the allocation entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "recording_host.h"

using namespace twtest;

namespace {

using Calls = std::vector<std::string>;

// No layout is selected here and there are two letters, so a per-character routine is called
// exactly twice.
const std::string kTwoLetters = "AB";
// Selects a layout with indents, two tab stops, justification, spacing and a
// type size, and has two paragraphs, so that most output ids are called.
const std::string kTwoParagraphs =
    "..LAYOUT001\nAB\x14\r\nCD\x14\r\n..LYT ++\n+++LIFETREE\nLYT 001;MR\\05;/48;#02;+0A;<14;\rFJt;LD6;TS12;\r";

// Reads `document` to its end with the recording host attached, after
// `adjust` has had its say over the registrations. The section start comes
// after `adjust` too.
Calls read_all(const std::string &document, const std::function<void(VwProc *)> &adjust = {}) {
    Session s(document, false);
    if (adjust) adjust(s.proc);
    EXPECT_EQ(VwStreamSection(0, s.proc), 0);
    int32_t r = 0;
    // The bound of 20 keeps a read that fails to reach -1 from hanging the test; the check on r
    // after the loop then reports it.
    for (int i = 0; i < 20 && r != -1; ++i) r = s.read();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.host.bad_user_words, 0);
    return s.host.calls;
}

// A recorded call is the routine name, then a space and its arguments, as in "SOOutBreak 2 0".
// Matching the whole string or the name plus a space, at position 0, keeps calls of a routine
// whose name merely begins with the given one. The order of the remaining calls is unchanged, so
// the result can be compared with another recording directly.
Calls without(const Calls &calls, const std::string &routine) {
    Calls out;
    for (const auto &c : calls) {
        if (c != routine && c.rfind(routine + " ", 0) != 0) out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Registration

struct CalledId {
    int32_t id;
    const char *routine;
};

// Every routine of the one table but the two the document does not call.
std::vector<CalledId> called_ids() {
    std::vector<CalledId> ids;
    for (const auto &r : twdoc::protocol::kRoutines)
        if (r.id != SO_OUTSPECIAL && r.id != SO_OUTATTR) ids.push_back({r.id, r.name});
    return ids;
}
// Filled during static initialisation. That is sound because the ids in kRoutines are constant
// expressions (they serve as template arguments further down), so no other dynamic initialiser has
// to run first.
const std::vector<CalledId> kCalledIds = called_ids();

class NullRoutine : public testing::TestWithParam<CalledId> {};

TEST_P(NullRoutine, SilencesExactlyItsOwnId) {
    const CalledId c = GetParam();
    const Calls all = read_all(kTwoParagraphs);
    // Guards against an empty proof: if the document never reached this routine, without() would
    // return the list unchanged and the comparison below would pass whatever the null registration
    // did.
    ASSERT_NE(all, without(all, c.routine)) << "the document does not call " << c.routine;
    // The null replaces the recorder that is already attached for this id. Comparing whole lists
    // shows both that its calls vanish and that the calls of other ids keep their arguments and
    // order.
    EXPECT_EQ(read_all(kTwoParagraphs, [&](VwProc *p) { VwSetSoRtn(c.id, nullptr, p); }), without(all, c.routine));
}

INSTANTIATE_TEST_SUITE_P(Ids, NullRoutine, testing::ValuesIn(kCalledIds),
                         [](const auto &info) { return std::string(info.param.routine); });

class OutOfRangeId : public testing::TestWithParam<int32_t> {};

TEST_P(OutOfRangeId, ChangesNoRoutine) {
    EXPECT_EQ(read_all(kTwoParagraphs, [](VwProc *p) { VwSetSoRtn(GetParam(), nullptr, p); }),
              read_all(kTwoParagraphs));
}

// None of these may hit a routine even when cut to 16 bits: 65536 leaves 0, 65536 + 66 leaves 66,
// and 32768 + 1 leaves 0x8001, which is -32767 as a signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(Ids, OutOfRangeId,
                         testing::Values(0, 66, 67, 1000, 32767, -1, -13, -65, -32768, 65536, 65536 + 66, 32768 + 1),
                         [](const auto &info) {
                             // Test names may not contain a minus sign, so -13 becomes "Minus13".
                             // Widening to 64 bits before negating avoids overflow for the lowest
                             // 32-bit value.
                             const int32_t id = info.param;
                             return (id < 0 ? "Minus" + std::to_string(-static_cast<int64_t>(id)) : std::to_string(id));
                         });

struct WideId {
    int32_t id;
    const char *routine;  // the routine of the id's low 16 bits
};

class WideIdActsOnLow16Bits : public testing::TestWithParam<WideId> {};

TEST_P(WideIdActsOnLow16Bits, SilencesThatRoutine) {
    const WideId c = GetParam();
    EXPECT_EQ(read_all(kTwoParagraphs, [&](VwProc *p) { VwSetSoRtn(c.id, nullptr, p); }),
              without(read_all(kTwoParagraphs), c.routine));
}

// The high half must be ignored: 65537 and -65535 (0xFFFF0001) both leave 1, 65549 leaves 13 and
// 131116 leaves 44. Two cases share a routine name, so the tests are named by index to stay
// unique.
INSTANTIATE_TEST_SUITE_P(Ids, WideIdActsOnLow16Bits,
                         testing::Values(WideId{65536 + 1, "SOOutChar"}, WideId{-65536 + 1, "SOOutChar"},
                                         WideId{65536 + 13, "SOOutBreak"}, WideId{2 * 65536 + 44, "SOOutTypeSize"}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

// Global because an output routine is a plain function with no state of its own; a test using it
// has to reset it first.
int32_t g_other_chars = 0;
// Takes the character and then the two user words; returning 0 lets the read go on.
int32_t count_char(int32_t, intptr_t, intptr_t) {
    ++g_other_chars;
    return 0;
}

TEST(Registration, LaterRegistrationReplacesTheEarlierOne) {
    g_other_chars = 0;
    const Calls calls =
        read_all(kTwoLetters, [](VwProc *p) { VwSetSoRtn(SO_OUTCHAR, reinterpret_cast<SoRoutine>(&count_char), p); });
    // Both letters reach the new routine, and the check below shows that the recorder it replaced
    // saw neither of them.
    EXPECT_EQ(g_other_chars, 2);
    EXPECT_EQ(calls, without(read_all(kTwoLetters), "SOOutChar"));
}

TEST(Registration, ReadRunsToItsEndWithNoRoutineRegistered) {
    MemBlockFile file(kTwoParagraphs);
    VwProc *proc = VwAllocProc();
    ASSERT_NE(proc, nullptr);
    CharFile *cf = nullptr;
    VwLocalUp(file.handle(), &cf, proc);
    ASSERT_NE(cf, nullptr);
    // VwStreamOpen writes two 16-bit codes and a name through this pointer, so the buffer has to
    // be aligned for them and have room beyond the codes.
    alignas(4) char info[32] = {};
    EXPECT_EQ(VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc), 0);
    EXPECT_EQ(VwStreamSection(0, proc), 0);
    EXPECT_EQ(VwStreamRead(cf, proc), 0);  // at the layout area
    // The 0 above meant a stop with more to come, so the same call has to be repeated until it
    // returns -1; here the second one does.
    EXPECT_EQ(VwStreamRead(cf, proc), -1);
    BlockFile *back = nullptr;
    // Ends the use of cf and hands back the very handle given to VwLocalUp. It is done before the
    // instance is freed.
    VwLocalDown(cf, &back, 0);
    EXPECT_EQ(back, file.handle());
    VwFreeProc(proc);
}

// ---------------------------------------------------------------------------
// User words

struct UserCall {
    int id;
    intptr_t user1, user2;
};
// Shared by all the Words routines and emptied in SetUp; tests also clear it midway to look at
// later calls alone.
std::vector<UserCall> g_user_calls;
// What the break recorder returns. With 1 the read stops after a break, so that a test can act in
// the middle of the document.
int32_t g_stop_at_break = 0;

// One output routine per id, with exactly the signature that the routine
// table gives that id, that records the user words it is given.
template <int Id, typename Fn>
struct Words;
// Takes the function pointer type apart so that routine has exactly those parameters. Id is a
// template argument as well, which gives ids with equal signatures separate functions that know
// which id they record.
template <int Id, typename... Args>
struct Words<Id, int32_t (*)(Args...)> {
    static int32_t routine(Args... args) {
        // The user words are the last two parameters whatever comes before them. For a break
        // (kind, zero, user1, user2) n is 4, so elements 2 and 3 are taken. A signature with fewer
        // than two parameters would not compile.
        const std::tuple<Args...> all(args...);
        constexpr size_t n = sizeof...(Args);
        g_user_calls.push_back({Id, std::get<n - 2>(all), std::get<n - 1>(all)});
        return Id == SO_OUTBREAK ? g_stop_at_break : 0;
    }
};

// The fold over the comma operator makes one VwSetSoRtn call per table entry, in table order. The
// indices must be template arguments because each entry's id selects a Words type at compile time.
template <size_t... I>
void register_word_recorders(VwProc *p, std::index_sequence<I...>) {
    using twdoc::protocol::kRoutines;
    using twdoc::protocol::Routine;
    (VwSetSoRtn(kRoutines[I].id,
                reinterpret_cast<SoRoutine>(&Words<kRoutines[I].id, typename Routine<kRoutines[I].id>::Fn>::routine), p),
     ...);
}
void register_word_recorders(VwProc *p) {
    register_word_recorders(p, std::make_index_sequence<twdoc::protocol::kRoutineCount>());
}

// Wider than 32 bits where the platform has them, so that a word cut to 32
// bits shows.
const intptr_t kWord1 = static_cast<intptr_t>(sizeof(intptr_t) > 4 ? 0x7EDCBA9876543210 : 0x76543210);
// Negative, so that a word widened without its sign shows: on a 64-bit platform it would come back
// as 0xFFFFFFFE. It also differs from kWord1, which exposes swapped words.
const intptr_t kWord2 = -2;

// SetUp stops after VwLocalUp, with no recorder registered and no stream open. Tests register the
// recorders and set the words before calling open(), because VwStreamSection in open() already
// calls an output routine.
class UserWords : public testing::Test {
protected:
    void SetUp() override {
        g_user_calls.clear();
        g_stop_at_break = 0;
        proc = VwAllocProc();
        ASSERT_NE(proc, nullptr);
        VwLocalUp(file.handle(), &cf, proc);
        ASSERT_NE(cf, nullptr);
    }
    void TearDown() override {
        BlockFile *back = nullptr;
        // TearDown also runs when an assertion in SetUp has failed, so cf can still be null here,
        // and so can proc, which VwFreeProc accepts.
        if (cf) VwLocalDown(cf, &back, 0);
        VwFreeProc(proc);
    }
    void open() {
        alignas(4) char info[32] = {};
        VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
        VwStreamSection(0, proc);
    }
    // Ids of the recorded calls whose words are not (user1, user2).
    std::vector<int> calls_without(intptr_t user1, intptr_t user2) const {
        // An empty result also comes from an empty recording, so tests check separately that calls
        // were made.
        std::vector<int> bad;
        for (const auto &c : g_user_calls) {
            if (c.user1 != user1 || c.user2 != user2) bad.push_back(c.id);
        }
        return bad;
    }
    std::set<int> ids_called() const {
        std::set<int> ids;
        for (const auto &c : g_user_calls) ids.insert(c.id);
        return ids;
    }

    MemBlockFile file{kTwoParagraphs};
    VwProc *proc = nullptr;
    CharFile *cf = nullptr;
};

TEST_F(UserWords, ComeBackUnchangedOnEveryCall) {
    register_word_recorders(proc);
    VwSetUser(kWord1, kWord2, proc);
    open();
    int32_t r = 0;
    for (int i = 0; i < 20 && r != -1; ++i) r = VwStreamRead(cf, proc);
    EXPECT_EQ(r, -1);
    // The twelve ids that kTwoParagraphs reaches. Checking the set first makes the word check
    // below cover each of them rather than whichever happened to be called.
    const std::set<int> expected = {SO_OUTCHAR,      SO_OUTCHARKIND,     SO_OUTALIGN,    SO_OUTINDENTS,
                                    SO_OUTTABSBEGIN, SO_OUTTABSEND,      SO_OUTTABSTOP,  SO_OUTMARGINS,
                                    SO_OUTBREAK,     SO_OUTSECTIONSTART, SO_OUTTYPESIZE, SO_OUTSPACING};
    EXPECT_EQ(ids_called(), expected);
    EXPECT_EQ(calls_without(kWord1, kWord2), std::vector<int>{});
}

TEST_F(UserWords, NewWordsTakeEffectAtTheNextCall) {
    register_word_recorders(proc);
    VwSetUser(kWord1, kWord2, proc);
    open();
    // The first read now returns at the first break with 0, leaving part of the document for the
    // read made after the words change.
    g_stop_at_break = 1;
    ASSERT_EQ(VwStreamRead(cf, proc), 0);
    EXPECT_EQ(calls_without(kWord1, kWord2), std::vector<int>{});
    g_user_calls.clear();
    // kWord1 moves from first to second place, so a call that still gets an old word, or gets the
    // two swapped, does not match.
    VwSetUser(7, kWord1, proc);
    VwStreamRead(cf, proc);
    ASSERT_FALSE(g_user_calls.empty());
    EXPECT_EQ(calls_without(7, kWord1), std::vector<int>{});
}

TEST_F(UserWords, LocalUpResetsTheRoutinesButKeepsTheWordsAndTheState) {
    register_word_recorders(proc);
    VwSetUser(kWord1, kWord2, proc);
    open();
    // The second block starts as 0xEE so that a VwGetData that wrote nothing could not pass as
    // equal.
    std::vector<uint8_t> before(44), after(44, 0xEE);
    VwGetData(before.data(), proc);

    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, 0);
    ASSERT_EQ(back, file.handle());
    // Cleared so that TearDown does not give the released record to VwLocalDown again if the next
    // VwLocalUp fails.
    cf = nullptr;
    VwLocalUp(back, &cf, proc);
    ASSERT_NE(cf, nullptr);
    VwGetData(after.data(), proc);
    EXPECT_EQ(after, before);

    g_user_calls.clear();
    VwStreamSection(0, proc);
    EXPECT_EQ(VwStreamRead(cf, proc), 0);  // no routine stops it: it runs to the layout area
    // The message is evaluated on failure alone, when the vector is not empty, so front() is valid
    // there.
    EXPECT_TRUE(g_user_calls.empty()) << g_user_calls.size() << " calls after the reset, first id "
                                      << g_user_calls.front().id;

    register_word_recorders(proc);  // the words are not set again
    open();
    VwStreamRead(cf, proc);
    ASSERT_FALSE(g_user_calls.empty());
    EXPECT_EQ(calls_without(kWord1, kWord2), std::vector<int>{});
}

// ---------------------------------------------------------------------------
// Allocation

TEST(Allocation, FreeProcIgnoresNull) { VwFreeProc(nullptr); }

// A host that reads before VwStreamOpen (an ordering mistake) finds a zeroed
// instance: the read ends at once, with the end-of-data break, and nothing
// is read from the file; opened afterwards, it reads as any instance does.
TEST(Allocation, ReadBeforeOpenEndsAtOnce) {
    MemBlockFile file(kTwoParagraphs);
    VwProc *proc = VwAllocProc();
    ASSERT_NE(proc, nullptr);
    std::vector<uint8_t> block(VW_SAVE_SIZE, 0xEE);
    VwGetData(block.data(), proc);
    EXPECT_EQ(block, std::vector<uint8_t>(VW_SAVE_SIZE, 0));
    CharFile *cf = nullptr;
    VwLocalUp(file.handle(), &cf, proc);
    ASSERT_NE(cf, nullptr);
    RecordingHost host;
    host.attach(proc);
    EXPECT_EQ(VwStreamSeek(cf, proc), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(VwStreamRead(cf, proc), VWREAD_END_OF_DATA);
        // Comparing the whole list shows that the break is the sole call. The second round shows
        // that reading again at the end repeats the same answer.
        EXPECT_EQ(host.calls, Calls{"SOOutBreak 2 0"});
        host.clear();
    }
    EXPECT_EQ(file.host_calls(), 0);

    alignas(4) char info[32] = {};
    VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
    VwStreamSection(0, proc);
    // The read is in the loop condition, so the loop ends with the first end of data and i counts
    // the reads before it.
    for (int i = 0; i < 20 && VwStreamRead(cf, proc) != VWREAD_END_OF_DATA;) ++i;
    // The host was cleared after the early reads, so its list starts at the section start, as the
    // list from read_all does.
    EXPECT_EQ(host.calls, read_all(kTwoParagraphs));
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, 0);
    VwFreeProc(proc);
}

// Without even VwLocalUp, every routine is SODummy: nothing is called.
TEST(Allocation, FreshInstanceHasNoRoutines) {
    MemBlockFile file(kTwoParagraphs);
    VwProc *proc = VwAllocProc();
    ASSERT_NE(proc, nullptr);
    // VwBlockToChar makes the record without touching proc; VwLocalUp would reset the routines and
    // hide what VwAllocProc set up.
    CharFile *cf = VwBlockToChar(file.handle());
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(VwStreamRead(cf, proc), VWREAD_END_OF_DATA);
    FileInfo info{};
    VwStreamOpen(0, 0, 0, &info, proc);
    EXPECT_EQ(VwStreamRead(cf, proc), VWREAD_STOPPED);  // at the layout area
    VwCharToBlock(cf);
    VwFreeProc(proc);
}

TEST(Allocation, SUAllocReturnsZeroedMemory) {
    // 3 is not a multiple of a word, and 70000 does not fit in 16 bits: cut to 16 bits it would
    // ask for 4464 bytes.
    for (uint32_t size : {1u, 3u, 44u, 1000u, 4096u, 70000u}) {
        auto *p = static_cast<unsigned char *>(SUAlloc(size));
        ASSERT_NE(p, nullptr) << size;
        size_t nonzero = 0;
        for (uint32_t i = 0; i < size; ++i) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u) << size;
        std::memset(p, 0xFF, size);  // the whole block is ours to write
        // The caller owns a block from SUAlloc and releases it with the C library's free.
        std::free(p);
    }
}

TEST(Allocation, InstancesAreSeparate) {
    VwProc *a = VwAllocProc();
    VwProc *b = VwAllocProc();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    VwFreeProc(a);
    VwFreeProc(b);
}

TEST(Allocation, InstancesReadIndependently) {
    const std::string doc_a = "A\x14\r\nB\x14\r\nC";
    const std::string doc_b = "XY\x14\r\nZ";
    // The reference run uses the same break answer as the interleaved one, since that answer
    // decides where reads stop.
    auto solo = [](const std::string &doc) {
        Session s(doc);
        s.host.break_answer = 1;
        s.read_to_end(20);
        return s.host.calls;
    };
    Session a(doc_a), b(doc_b);
    a.host.break_answer = b.host.break_answer = 1;
    // Each break stops a read, so the two instances take turns within their documents. The one
    // that reaches its kind 2 break first is left alone while the other finishes.
    for (int i = 0; i < 20 && !(a.host.saw_kind2 && b.host.saw_kind2); ++i) {
        if (!a.host.saw_kind2) a.read();
        if (!b.host.saw_kind2) b.read();
    }
    EXPECT_EQ(a.host.calls, solo(doc_a));
    EXPECT_EQ(b.host.calls, solo(doc_b));
}

}  // namespace
