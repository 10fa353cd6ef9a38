// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What the host's file delivers over a whole reading: the first read's scan
// of the file and the text itself, in every reading mode and for the
// documents whose cost once grew with the square of their size (every call
// re-announcing a layout parsed from the top of a file without a layout area,
// switches between windows, a long definition, a layout selected at every
// paragraph). About twice the file, and never a multiple of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "layout_docs.h"

using namespace twtest;
using namespace twtest::layout;

namespace {

constexpr int kParagraphs = 1500;

std::string words(int i) {
    char line[96];
    std::snprintf(line, sizeof line, "Paragraph %04d holds a few plain words and no semicolon at all", i);
    return line;
}

struct TrafficDoc {
    const char *name;
    std::string bytes;
};

void PrintTo(const TrafficDoc &d, std::ostream *os) { *os << d.name; }

std::vector<TrafficDoc> documents() {
    std::vector<TrafficDoc> docs;
    std::string plain, no_area, alternating, every;
    for (int i = 0; i < kParagraphs; ++i) {
        plain += words(i) + "\r\n" + words(i + 1) + "\x14\r\n";
        no_area += words(i) + "\x14\r\n";
        alternating += select(i % 2 ? 201 + i % 3 : 1 + i % 3) + words(i) + "\x14\r\n";
        every += select(1 + i % 3) + words(i) + "\x14\r\n";
    }
    const std::string three = area({{1, "\\02;+01;<0A;/41;", "FJt;LD8;TS12;RP1;"},
                                    {2, "\\05;#03;.14;", "FJf;BL12;TS10;"},
                                    {3, "+08;", "TS14;"}});
    docs.push_back({"Plain", plain + three});
    docs.push_back({"NoLayoutArea", no_area});
    docs.push_back({"AlternatingWindows",
                    alternating + area({{1, "+01;", "TS9;"},
                                        {2, "+02;", "TS10;"},
                                        {3, "+03;", "FJt;TS11;"},
                                        {201, "+04;", "TS12;"},
                                        {202, "+05;", "FJt;TS13;"},
                                        {203, "+06;", "TS14;"}})});
    std::string long_items;
    // Items that only set values: however many, they announce one type size
    // and one spacing.
    while (long_items.size() < plain.size() / 2) long_items += "TS11;LD8;RP1;XY;";
    docs.push_back({"LongDefinition", no_area + area({{1, "\\02;+01;", long_items + "TS12;"}})});
    docs.push_back({"LayoutEveryParagraph", every + three});
    return docs;
}

enum class Mode { kOneCall, kEveryBreak, kSaveRestoreEveryCall, kFreshInstance };

struct Traffic {
    uint64_t delivered;  // by every instance the mode used, added up
    uint64_t instances;
};

Traffic read_in(Mode mode, const std::string &doc) {
    Session s(doc, false);
    s.host.break_answer = mode == Mode::kOneCall ? SO_BREAK_GO_ON : SO_BREAK_STOP;
    s.host.saw_kind2 = false;
    int calls = 0;
    std::vector<uint8_t> halfway;
    for (; !s.host.saw_kind2 && calls < 100000; ++calls) {
        if (mode == Mode::kSaveRestoreEveryCall) s.restore(s.save());
        if (mode == Mode::kFreshInstance && calls == kParagraphs / 2) {
            halfway = s.save();
            break;
        }
        s.read();
    }
    if (mode != Mode::kFreshInstance) return {s.file.delivered(), 1};
    Session fresh(doc, false);
    fresh.host.break_answer = SO_BREAK_STOP;
    fresh.restore(halfway);
    fresh.read_to_end();
    return {s.file.delivered() + fresh.file.delivered(), 2};
}

class HostTraffic : public testing::TestWithParam<TrafficDoc> {};

TEST_P(HostTraffic, AboutTwiceTheFileInEveryMode) {
    const std::string &doc = GetParam().bytes;
    const struct {
        Mode mode;
        const char *name;
    } modes[] = {{Mode::kOneCall, "one call"},
                 {Mode::kEveryBreak, "a call per paragraph"},
                 {Mode::kSaveRestoreEveryCall, "save and restore at every call"},
                 {Mode::kFreshInstance, "restore into a fresh instance"}};
    for (const auto &m : modes) {
        const Traffic t = read_in(m.mode, doc);
        const double ratio = static_cast<double>(t.delivered) / static_cast<double>(doc.size());
        std::printf("%-22s %-32s %.3f\n", GetParam().name, m.name, ratio);
        // The scan and the text per instance; a few buffers for the
        // definitions and the positioning.
        EXPECT_LE(t.delivered, t.instances * (2 * doc.size() + 16 * 4096)) << m.name << ": " << ratio << " times";
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, HostTraffic, testing::ValuesIn(documents()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
