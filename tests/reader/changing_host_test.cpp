// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// A host that changes its registrations inside its own callbacks, and one
// that asks for the position while a character is being sent: every later
// call goes through the routine and the user words in force, and the position
// is the one just after the character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <twfilter/twfilter.h>

#include "recording_host.h"

namespace {

constexpr intptr_t kWord2 = 0x2222;

// One recorded character: which routine got it, with which first user word,
// and where the reader stood.
struct Got {
    char routine;  // 'a' or 'b'
    int32_t ch;
    intptr_t word;
    uint32_t tell;
    bool operator==(const Got &) const = default;
};

struct Host;
using Action = void (*)(Host &, int32_t ch);

struct Host {
    VwProc *proc = nullptr;
    CharFile *cf = nullptr;
    std::vector<Got> got;
    std::vector<int32_t> breaks;
    int32_t break_answer = SO_BREAK_GO_ON;
    // Called after the n-th character and the n-th break (counted from 1).
    Action on_char = nullptr;
    Action on_break = nullptr;
    size_t char_at = 0;
    size_t break_at = 0;
};

// Both user words hold the host; the first is tagged in its low bit so that
// a switch of words can be seen.
Host *host_of(intptr_t u1) { return reinterpret_cast<Host *>(u1 & ~intptr_t{1}); }

template <char Name>
int32_t record_char(int32_t ch, intptr_t u1, intptr_t u2) {
    Host *h = host_of(u1);
    EXPECT_EQ(u2, kWord2);
    h->got.push_back({Name, ch, u1, VwCharTell(h->cf)});
    if (h->on_char && h->got.size() == h->char_at) h->on_char(*h, ch);
    return 0;
}

int32_t record_break(int32_t kind, int32_t, intptr_t u1, intptr_t) {
    Host *h = host_of(u1);
    h->breaks.push_back(kind);
    if (h->on_break && h->breaks.size() == h->break_at) h->on_break(*h, kind);
    return kind == SO_BREAK_PARAGRAPH ? h->break_answer : SO_BREAK_GO_ON;
}

SoRoutine routine(int32_t (*fn)(int32_t, intptr_t, intptr_t)) { return reinterpret_cast<SoRoutine>(fn); }

class ChangingHost : public testing::Test {
protected:
    void open(const std::string &doc) {
        host = Host{};
        file = std::make_unique<twtest::MemBlockFile>(doc);
        proc = VwAllocProc();
        ASSERT_NE(proc, nullptr);
        VwLocalUp(file->handle(), &cf, proc);
        ASSERT_NE(cf, nullptr);
        host.proc = proc;
        host.cf = cf;
        VwSetSoRtn(SO_OUTCHAR, routine(&record_char<'a'>), proc);
        VwSetSoRtn(SO_OUTBREAK, reinterpret_cast<SoRoutine>(&record_break), proc);
        VwSetUser(reinterpret_cast<intptr_t>(&host), kWord2, proc);
        alignas(4) char info[32] = {};
        VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
    }
    void TearDown() override {
        if (!proc) return;
        BlockFile *back = nullptr;
        VwLocalDown(cf, &back, 0);
        VwFreeProc(proc);
        proc = nullptr;
    }
    int32_t read_to_end() {
        int32_t r = 0;
        for (int i = 0; i < 100 && r != VWREAD_END_OF_DATA; ++i) r = VwStreamRead(cf, proc);
        return r;
    }
    std::string letters(char routine_name) const {
        std::string out;
        for (const Got &g : host.got) {
            if (g.routine == routine_name) out += static_cast<char>(g.ch);
        }
        return out;
    }

    std::unique_ptr<twtest::MemBlockFile> file;
    VwProc *proc = nullptr;
    CharFile *cf = nullptr;
    Host host;
};

void switch_to_b(Host &h, int32_t) { VwSetSoRtn(SO_OUTCHAR, routine(&record_char<'b'>), h.proc); }
void unregister_char(Host &h, int32_t) { VwSetSoRtn(SO_OUTCHAR, nullptr, h.proc); }
void tag_words(Host &h, int32_t) { VwSetUser(reinterpret_cast<intptr_t>(&h) | 1, kWord2, h.proc); }

// Blanks and letters alike: a blank from a joined line, a blank run at a
// line start, and text before and after the call's first break.
const std::string kDoc = "first line\r\njoined  here\x14\r\n    indented\r\nlast words\x14";

TEST_F(ChangingHost, RoutineChangedInABreakTakesEveryLaterCharacter) {
    open(kDoc);
    host.on_break = switch_to_b;
    host.break_at = 1;
    EXPECT_EQ(read_to_end(), VWREAD_END_OF_DATA);
    EXPECT_EQ(letters('a'), "first line joined  here");
    EXPECT_EQ(letters('b'), "   indented last words");
}

TEST_F(ChangingHost, RoutineChangedInsideARunTakesTheNextCharacter) {
    for (const size_t at : {1u, 3u, 8u, 10u, 11u, 12u}) {  // mid-run, at a joined blank, after it
        TearDown();
        open(kDoc);
        host.on_char = switch_to_b;
        host.char_at = at;
        EXPECT_EQ(read_to_end(), VWREAD_END_OF_DATA);
        std::string all;
        for (const Got &g : host.got) all += static_cast<char>(g.ch);
        EXPECT_EQ(all, "first line joined  here   indented last words") << "switched at " << at;
        EXPECT_EQ(letters('a'), all.substr(0, at)) << "switched at " << at;
    }
}

TEST_F(ChangingHost, NoCharacterReachesARoutineAfterItWasUnregistered) {
    open(kDoc);
    host.on_char = unregister_char;
    host.char_at = 4;
    EXPECT_EQ(read_to_end(), VWREAD_END_OF_DATA);
    EXPECT_EQ(letters('a'), "firs");
    EXPECT_EQ(host.breaks, (std::vector<int32_t>{SO_BREAK_PARAGRAPH, SO_BREAK_PARAGRAPH, SO_BREAK_END_OF_TEXT}));  // the rest is still read
}

TEST_F(ChangingHost, UserWordsChangedInsideARunComeWithTheNextCharacter) {
    open(kDoc);
    host.on_char = tag_words;
    host.char_at = 5;
    EXPECT_EQ(read_to_end(), VWREAD_END_OF_DATA);
    ASSERT_GT(host.got.size(), 6u);
    for (size_t i = 0; i < host.got.size(); ++i) {
        EXPECT_EQ(host.got[i].word & 1, i < 5 ? 0 : 1) << "character " << i;
    }
}

// The position after each character: the byte itself stands just before it,
// or for a blank, the blank or the line feed that it stands for.
TEST_F(ChangingHost, PositionInsideSOOutCharIsJustAfterTheCharacter) {
    open(kDoc);
    EXPECT_EQ(read_to_end(), VWREAD_END_OF_DATA);
    ASSERT_FALSE(host.got.empty());
    uint32_t last = 0;
    for (const Got &g : host.got) {
        ASSERT_GT(g.tell, last);
        const char before = kDoc.at(g.tell - 1);
        EXPECT_TRUE(before == g.ch || (g.ch == ' ' && before == '\n'))
            << "'" << static_cast<char>(g.ch) << "' at " << g.tell;
        last = g.tell;
    }
}

// Text filling whole buffers: each character's position, at the last byte of
// the first buffer too.
TEST_F(ChangingHost, PositionStaysExactAcrossBuffers) {
    std::string doc(2048, 'x');
    for (size_t i = 70; i < doc.size(); i += 72) doc[i] = '.';
    open(doc);
    EXPECT_EQ(read_to_end(), VWREAD_END_OF_DATA);
    ASSERT_EQ(host.got.size(), doc.size());
    for (size_t i = 0; i < host.got.size(); ++i) ASSERT_EQ(host.got[i].tell, i + 1) << "character " << i;
    EXPECT_EQ(host.got.back().tell, 2048u);
}

}  // namespace
