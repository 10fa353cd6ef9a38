// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Dot-command lines: the echo with kind 6, PAGE, HEAD and FOOT with their
// tails, the triple-dot line, and how the rest of the line is sent.
#include <gtest/gtest.h>

#include "reader_doc.h"
#include "recording_host.h"

using namespace twtest;
using namespace readertest;

namespace {

struct DotCase {
    const char *name;
    std::string line;
    Calls after_prefix;
    int dot_seen;
};
void PrintTo(const DotCase &c, std::ostream *os) { *os << c.name; }

class DotCommand : public ::testing::TestWithParam<DotCase> {};

TEST_P(DotCommand, EchoesAndSendsWhatTheCommandGives) {
    Session s(doc(GetParam().line));
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({first_call(), GetParam().after_prefix}));
    EXPECT_EQ(s.save()[10], GetParam().dot_seen);
}

const Calls kPage = {"SOOutSpecial 4 1"};
Calls align(int a) { return {line("SOOutAlign", {a})}; }

INSTANTIATE_TEST_SUITE_P(
    Table, DotCommand,
    ::testing::Values(
        // Commands answering 1: the rest of the line goes out with kind 6.
        DotCase{"OtherLetter", "..Xyz", cat({kind6("..X"), kind6("yz"), text_end()}), 0},
        DotCase{"PageMixedCase", "..pAgEx", cat({kind6("..pAgE"), kPage, kind6("x"), text_end()}), 0},
        DotCase{"PageAloneOnItsLine", "..PAGE", cat({kind6("..PAGE"), kPage, text_end(false)}), 0},
        // The byte that breaks a word is consumed without echo.
        DotCase{"BrokenPage", "..PAXyz", cat({kind6("..PA"), kind6("yz"), text_end()}), 0},
        DotCase{"BrokenHead", "..HEXyz", cat({kind6("..HE"), kind6("yz"), text_end()}), 0},
        DotCase{"BrokenFoot", "..fooXyz", cat({kind6("..foo"), kind6("yz"), text_end()}), 0},
        // Even a line feed: the next line then continues this one.
        DotCase{"BrokenWordSwallowsLineFeed", "..PAG\nab", cat({kind6("..PAG"), kind6("ab"), text_end()}), 0},
        // PAGE leaves a dot_seen set by an earlier command.
        DotCase{"PageKeepsDotSeen", "..HEAD1x\n..PAGE",
                cat({kind6("..HEAD1x"), {"SOOutBreak 1 0"}, kind6("..PAGE"), kPage, text_end(false)}), 1},
        // HEAD and FOOT answer 0: the rest of the line is plain text.
        DotCase{"FootDigitsEndAndCentre", "..FOOT12ECz", cat({kind6("..FOOT12EC"), align(3), chars("z"), text_end()}),
                1},
        // The byte after the terminator that is no alignment letter is read again.
        DotCase{"HeadDigitOAndNoLetter", "..HEAD3O5z", cat({kind6("..HEAD3O"), align(1), chars("5z"), text_end()}), 1},
        DotCase{"ControlByteAfterTerminatorIsDispatched", "..FOOTE\x12z",
                cat({kind6("..FOOTE"), align(1), attr(2, 1), chars("z"), text_end()}), 1},
        DotCase{"LineFeedAfterTerminatorEndsTheLine", "..HEAD3O", cat({kind6("..HEAD3O"), align(1), text_end(false)}),
                1},
        DotCase{"HeadSevenX", "..HEAD7Xz", cat({kind6("..HEAD7X"), chars("z"), text_end()}), 1},
        DotCase{"HeadWithoutDigits", "..headoRz", cat({kind6("..headoR"), align(2), chars("z"), text_end()}), 1},
        DotCase{"FootManyDigits", "..Foot0123456789e", cat({kind6("..Foot0123456789e"), align(1), text_end(false)}), 1},
        // A triple dot echoes exactly eight more bytes, CR and LF included.
        DotCase{"TripleDot", "...abcdefghij", cat({kind6("...abcdefgh"), chars("ij"), text_end()}), 1},
        DotCase{"TripleDotWithLineEnd", "...ab\r\ncdefij", cat({kind6("...ab\r\ncdef"), chars("ij"), text_end()}), 1},
        DotCase{"TripleDotHighBytes",
                "...\xe9\xff\x80"
                "abcde",
                cat({kind6("...\xe9\xff\x80"
                           "abcde"),
                     text_end(false)}),
                1},
        // Any byte can be the command byte; it is echoed and not dispatched.
        DotCase{"HighCommandByte", "..\xe9z", cat({kind6("..\xe9"), kind6("z"), text_end()}), 0},
        DotCase{"ControlCommandByte", "..\x12z", cat({kind6("..\x12"), kind6("z"), text_end()}), 0},
        // A line feed as the command byte or terminator is echoed: the next line
        // continues this one.
        DotCase{"LineFeedCommandByte", "..\nab", cat({kind6("..\n"), kind6("ab"), text_end()}), 0},
        DotCase{"LineFeedTerminator", "..HEAD1\nab", cat({kind6("..HEAD1\n"), chars("ab"), text_end()}), 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DotCommand, AlignmentLettersAfterEitherTerminator) {
    const std::pair<char, int> letters[] = {{'L', 1}, {'R', 2}, {'C', 3}, {'A', 1}, {'M', 1},
                                            {'l', 1}, {'r', 2}, {'c', 3}, {'a', 1}, {'m', 1}};
    for (const char *word : {"HEAD", "FOOT"}) {
        for (char terminator : {'O', 'o', 'E', 'e'}) {
            for (const auto &[letter, code] : letters) {
                const std::string command = std::string("..") + word + "4" + terminator + letter;
                SCOPED_TRACE(command);
                Session s(doc(command + "z"));
                EXPECT_EQ(s.read(), 0);
                EXPECT_EQ(s.host.calls, cat({first_call(), kind6(command), align(code), chars("z"), text_end()}));
            }
        }
    }
}

TEST(DotCommand, OtherTerminatorsSendNoAlignment) {
    for (char terminator : {'X', 'l', ' ', '.', ';'}) {
        const std::string command = std::string("..HEAD4") + terminator;
        SCOPED_TRACE(command);
        Session s(doc(command + "Cz"));
        EXPECT_EQ(s.read(), 0);
        EXPECT_EQ(s.host.calls, cat({first_call(), kind6(command), chars("Cz"), text_end()}));
    }
}

TEST(DotCommand, AlignmentDoesNotChangeTheAnnouncedAlignment) {
    Session s(doc("..FOOTER\nab"));
    s.host.break_answer = 1;
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(s.save()[26], 1);
    s.host.clear();
    EXPECT_EQ(s.read(), 0);
    EXPECT_EQ(s.host.calls, cat({later_call(0, {}, 1), chars("ab"), text_end()}));
}

// Documents that end inside a dot command; their first line holds no layout
// marker, so the layout read from the start of the file is empty.

class DotCommandAtEndOfData : public ::testing::TestWithParam<TextCase> {};

TEST_P(DotCommandAtEndOfData, StopsEchoingWithoutSendingMinusOne) {
    Session s("x\r\n" + GetParam().text);
    EXPECT_EQ(s.read(), -1);
    EXPECT_EQ(s.host.calls, cat({bare_first_call(), chars("x "), GetParam().calls, {"SOOutBreak 2 0"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DotCommandAtEndOfData,
                         ::testing::Values(TextCase{"TwoDots", "..", kind6("..")},
                                           TextCase{"BrokenPage", "..PA", kind6("..PA")},
                                           TextCase{"Page", "..PAGE", cat({kind6("..PAGE"), kPage})},
                                           TextCase{"HeadDigits", "..HEAD12", kind6("..HEAD12")},
                                           TextCase{"FootTerminator", "..FOOT1O", cat({kind6("..FOOT1O"), align(1)})},
                                           TextCase{"TripleDot", "...ab", kind6("...ab")}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
