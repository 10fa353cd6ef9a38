// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The pager on its own: whatever way the rows are reached (forward, back,
// from an anchor, after a resize) they are the rows of the document laid
// out at that width; moves read a screen, not the document; the rows carry
// the paragraphs' attributes; searches find hits across rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "layout.h"
#include "pager.h"
#include "search.h"
#include "stream.h"

namespace twless {
namespace {

const std::string kArea = "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/4B;\rFJf;LD6;TS12;\r\n";

// Paragraph i of the test document: a bold and an underlined word, a page
// break every 25; paragraph 40 runs over several screens.
std::string numbered(int count) {
    static const char *words[] = {"der", "die", "das", "und", "mit", "einer", "Zahl", "von", "Tabellen",
                                  "im", "dritten", "Quartal", "deutlich", "mehr", "als", "geplant"};
    std::string doc = "..HEAD2OC Testbericht\r\n..LAYOUT001\r\n";
    for (int i = 1; i <= count; ++i) {
        std::string p = "Absatz " + std::to_string(i);
        const int n = i == 40 ? 600 : 18;
        for (int k = 0; k < n; ++k) {
            p += k % 14 == 0 ? "\r\n" : " ";
            if (k == 3)
                p += "\x12" "fett" + std::to_string(i) + "\x12";
            else if (k == 9)
                p += "\x1c" "unter" + std::to_string(i) + "\x1c";
            else if (k == 12 && i % 50 == 7)
                p += "Ziel" + std::to_string(i);
            else
                p += words[(i * 7 + k) % 16];
        }
        doc += p + ".\x14\r\n";
        if (i % 25 == 0 && i < count) doc += "..PAGE\r\n";
    }
    return doc + kArea;
}

// A document opened as twless opens it, with its stream and layouter.
struct Opened {
    explicit Opened(const std::string &bytes, bool running_texts = false) : running_texts(running_texts) {
        auto noting = std::make_unique<NotingSource>(
            twdoc::Source::memory(std::vector<uint8_t>(bytes.begin(), bytes.end())));
        source = noting.get();
        twdoc::OpenOptions o;
        o.filter = twdoc::Filter::load(TWLESS_TEST_FILTER);
        doc = std::make_unique<twdoc::Document>(twdoc::Document::open(std::move(noting), "test.tw", o));
        source->set_text_end(doc->identity().layout_area);
        stream = std::make_unique<Stream>(*doc, *source, running_texts);
    }
    std::unique_ptr<Pager> pager(Geometry g) {
        return std::make_unique<Pager>(*stream, layouter, doc->size(), g, running_texts);
    }

    NotingSource *source;
    std::unique_ptr<twdoc::Document> doc;
    std::unique_ptr<Stream> stream;
    Layouter layouter{true};
    bool running_texts;
};

std::string row_text(const Pager::Shown &s) { return std::string(s.block->row_text(s.block->rows[s.row])); }

std::vector<std::string> screen_text(Pager &p) {
    std::vector<std::string> out;
    for (const Pager::Shown &s : p.screen()) out.push_back(row_text(s));
    return out;
}

struct Never final : Progress {
    bool stop(double) override { return false; }
};

// Every row of the document, top to bottom, one row at a time.
std::vector<std::string> all_rows(Pager &p) {
    p.home();
    std::vector<std::string> rows;
    for (;;) {
        const auto shown = p.screen();
        if (shown.empty()) break;
        rows.push_back(row_text(shown.front()));
        if (p.at_end()) {
            for (size_t k = 1; k < shown.size(); ++k) rows.push_back(row_text(shown[k]));
            break;
        }
        p.down(1);
    }
    return rows;
}

// The last `count` rows of the document, top to bottom, read from G one row
// up at a time.
std::vector<std::string> rows_back_from_the_end(Pager &p, size_t count) {
    Never never;
    p.end(never);
    std::vector<std::string> rows = screen_text(p);
    std::reverse(rows.begin(), rows.end());
    while (rows.size() < count) {
        p.up(1);
        rows.push_back(screen_text(p).front());
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// A short paragraph, a page break, one paragraph of `words` words (bold and
// underlined words, tabs, letters outside ASCII, "ZielN" every 1000 words)
// and a short paragraph; a word's number makes it unique. With `plain`, the
// long one is plain words only, all one piece of text.
std::string long_paragraph(int words, bool plain = false) {
    static const char *list[] = {"der", "Umsatz", "stieg", "im", "dritten", "Quartal", "deutlich", "mehr", "als",
                                 "geplant", "Gr\x81\xE1\x65", "und", "wir", "sehen", "Wachstum"};
    std::string p = "Lang";
    for (int k = 0; k < words; ++k) {
        p += k % 14 == 0 ? "\r\n" : " ";
        if (plain)
            p += list[k % 15] + std::to_string(k);
        else if (k % 1000 == 500)
            p += "Ziel" + std::to_string(k);
        else if (k % 97 == 5)
            p += "\x12" "fett\x12";
        else if (k % 89 == 7)
            p += "\x1cunter strich\x1c";
        else if (k % 101 == 3)
            p += std::string("\t") + list[k % 15];
        else
            p += list[k % 15] + std::to_string(k);
    }
    return "..LAYOUT001\r\nVorher.\x14\r\n..PAGE\r\n" + p + ".\x14\r\nNachher.\x14\r\n" + kArea;
}

// A row as a test compares it: text, cells, characters before it, rule, looks.
std::string describe(const Block &b, const Row &r) {
    std::string d = std::string(b.row_text(r)) + "|" + std::to_string(r.cells) + "," + std::to_string(r.chars) +
                    (r.rule ? ",rule" : "");
    for (uint32_t k = r.run; k < r.run + r.runs; ++k)
        d += " " + std::to_string(b.runs[k].cell) + ":" + std::to_string(b.runs[k].look);
    return d;
}

// Every row of the document laid out a paragraph at a time, whole.
// The frame of a paragraph after a page rule, or of none.
Frame rule_frame(const twdoc::Paragraph &p, bool rule) {
    Frame f;
    if (rule) f.rule_page = p.page;
    return f;
}

std::vector<std::string> whole_rows(const std::string &bytes, size_t width) {
    Opened o(bytes);
    o.stream->go_to(o.stream->start());
    std::vector<std::string> rows;
    Mark mark, after;
    uint64_t offset = 0;
    while (const twdoc::Paragraph *p = o.stream->next(mark, after, offset)) {
        Block b;
        o.layouter.lay_out(*p, Geometry{width, 23}, rule_frame(*p, p->page != mark.prev_page), b);
        for (const Row &r : b.rows) rows.push_back(std::string(b.row_text(r)));
    }
    return rows;
}

class PagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }
};

TEST_F(PagerTest, BackByScreensAndRowsGivesTheScreensAndRowsOfTheWayForward) {
    for (const Geometry g : {Geometry{80, 23}, Geometry{40, 9}, Geometry{130, 50}}) {
        SCOPED_TRACE(std::to_string(g.cols) + "x" + std::to_string(g.rows));
        Opened o(numbered(200));
        // Row by row: the rows a pager sees going forward.
        const std::vector<std::string> forward = all_rows(*o.pager(g));
        // Whole screens forward (short of the end, where the last move is
        // shorter), then back.
        auto p = o.pager(g);
        std::vector<std::vector<std::string>> screens{screen_text(*p)};
        while ((screens.size() + 1) * g.rows < forward.size()) {
            p->down(g.rows);
            screens.push_back(screen_text(*p));
            ASSERT_EQ(screens.back().front(), forward[(screens.size() - 1) * g.rows]);
        }
        ASSERT_GT(screens.size(), 5u);
        for (size_t k = screens.size() - 1; k-- > 0;) {
            p->up(g.rows);
            ASSERT_EQ(screen_text(*p), screens[k]) << "screen " << k;
        }
        // From the end, row by row back to the start.
        EXPECT_EQ(rows_back_from_the_end(*p, forward.size()), forward);
        // One anchor per screen page of rows read, less the pages that begin
        // in the paragraph of the one before.
        EXPECT_LE(p->anchors(), (forward.size() + g.rows - 1) / g.rows);
        EXPECT_GE(p->anchors(), forward.size() / g.rows / 2);
    }
}

TEST_F(PagerTest, GoingBackToAnAnchorBringsBackTheIndentsInForce) {
    // Layout 2 has tab stops only: its paragraphs keep the indents of layout
    // 1, which no read after the first announces again.
    std::string doc = "..LAYOUT001\r\nEingerueckt.\x14\r\n..LAYOUT002\r\n";
    for (int i = 1; i <= 150; ++i)
        doc += "Absatz " + std::to_string(i) + " steht wie der erste eingerueckt, auch nach dem Blaettern.\x14\r\n";
    doc += "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\15;/41;\rLD6;TS12;\r\nLYT 002;MR+20;\r\r\n";
    Opened o(doc);
    const Geometry g{80, 23};
    const std::vector<std::string> forward = all_rows(*o.pager(g));
    ASSERT_GT(forward.size(), 5 * g.rows);
    for (const std::string &row : forward) EXPECT_EQ(row.rfind(std::string(20, ' '), 0), 0u) << row;
    auto p = o.pager(g);
    EXPECT_EQ(rows_back_from_the_end(*p, forward.size()), forward);
}

TEST_F(PagerTest, AfterAResizeTheRowsAreThoseOfTheNewWidthAndTheTopKeepsItsCharacter) {
    Opened o(numbered(120));
    auto p = o.pager(Geometry{80, 23});
    p->down(23 * 6 + 5);
    const Pager::Shown top = p->screen().front();
    const std::string first_word = row_text(top).substr(0, row_text(top).find(' '));
    p->resize(Geometry{45, 15});
    const auto shown = p->screen();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(row_text(shown.front()).find(first_word), std::string::npos) << row_text(shown.front());
    for (const auto &s : shown) EXPECT_LE(s.block->rows[s.row].cells, 45u);
    // Back to the start through anchors saved at 80 columns, then forward:
    // the rows of a pager that only ever saw 45 columns.
    Opened fresh(numbered(120));
    EXPECT_EQ(all_rows(*p), all_rows(*fresh.pager(Geometry{45, 15})));
}

TEST_F(PagerTest, MovesReadAboutAScreenWhereverTheyGo) {
    Opened o(numbered(6000));
    const uint64_t size = o.doc->size();
    const uint64_t checked = o.source->bytes_read();
    auto p = o.pager(Geometry{80, 23});
    // The first screen: the filter's one pass for its layout index, and the
    // screen itself.
    EXPECT_LT(o.source->bytes_read() - checked, size + 256 * 1024);
    Never never;
    ASSERT_EQ(p->end(never), Pager::Outcome::done);
    const auto cost = [&](auto move) {
        const uint64_t before = o.source->bytes_read();
        move();
        (void)p->screen();
        return o.source->bytes_read() - before;
    };
    // Each paragraph read also reads its layout definition: a few KiB each.
    constexpr uint64_t kScreen = 128 * 1024;
    for (int k = 0; k < 5; ++k) EXPECT_LT(cost([&] { p->up(23); }), kScreen) << "back " << k;
    EXPECT_LT(cost([&] { p->up(23 * 40); }), 40 * kScreen);
    EXPECT_LT(cost([&] { p->home(); }), kScreen);
    EXPECT_LT(cost([&] { p->down(23); }), kScreen);
    // What is kept: the screen's paragraphs and about a screen either side.
    EXPECT_LE(p->blocks_kept(), 3 * 23u);
}

TEST_F(PagerTest, RowsCarryTheParagraphsAttributes) {
    Opened o(numbered(3));
    auto p = o.pager(Geometry{80, 23});
    const auto shown = p->screen();
    ASSERT_FALSE(shown.empty());
    const Block &b = *shown.front().block;
    // The look of the first cell of `word` in the block.
    const auto look_at = [&](const std::string &word) -> int {
        for (const Row &r : b.rows) {
            const std::string text(b.row_text(r));
            const size_t at = text.find(word);
            if (at == std::string::npos) continue;
            const uint32_t cell = static_cast<uint32_t>(at);  // ASCII text: a byte a cell
            uint8_t look = 0;
            for (uint32_t k = r.run; k < r.run + r.runs; ++k)
                if (b.runs[k].cell <= cell) look = b.runs[k].look;
            return look;
        }
        return -1;
    };
    EXPECT_EQ(look_at("fett1"), kBold);
    EXPECT_EQ(look_at("unter1"), kUnderline);
    EXPECT_EQ(look_at("Absatz"), 0);
}

TEST_F(PagerTest, SearchesFindHitsForwardBackAndAcrossRows) {
    Opened o(numbered(400));
    auto p = o.pager(Geometry{80, 23});
    std::string error;
    auto target = Pattern::compile("Ziel[0-9]+", Case::exact, 1, error);
    ASSERT_TRUE(target) << error;
    Never never;
    std::vector<std::string> found;
    while (p->search(*target, true, false, never) == Pager::Outcome::done) found.push_back(screen_text(*p).front());
    ASSERT_EQ(found.size(), 8u);  // paragraphs 7, 57, ..., 357
    for (size_t k = 0; k < found.size(); ++k)
        EXPECT_NE(found[k].find("Ziel" + std::to_string(7 + 50 * k)), std::string::npos) << found[k];
    const auto last = screen_text(*p);
    EXPECT_EQ(p->search(*target, true, false, never), Pager::Outcome::not_found);
    EXPECT_EQ(screen_text(*p), last) << "a miss moved the screen";
    for (size_t k = found.size() - 1; k-- > 0;) {
        ASSERT_EQ(p->search(*target, false, false, never), Pager::Outcome::done);
        EXPECT_EQ(screen_text(*p).front(), found[k]);
    }
    // A phrase whose words lie on two rows: both rows show a hit.
    p->home();
    const auto shown = p->screen();
    std::string phrase;
    size_t first_row = 0;
    for (size_t k = 0; k + 1 < shown.size() && phrase.empty(); ++k) {
        if (shown[k].block != shown[k + 1].block) continue;
        const std::string a = row_text(shown[k]), b = row_text(shown[k + 1]);
        phrase = a.substr(a.rfind(' ') + 1) + " " + b.substr(0, b.find(' '));
        first_row = k;
    }
    ASSERT_FALSE(phrase.empty());
    auto across = Pattern::compile(phrase, Case::exact, 2, error);
    ASSERT_TRUE(across);
    const std::string expected_top = row_text(shown[first_row]);
    ASSERT_EQ(p->search(*across, true, true, never), Pager::Outcome::done);
    const auto now = p->screen();
    EXPECT_EQ(row_text(now.front()), expected_top);
    const auto &hits = across->hits(*now.front().block);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].row, now.front().row);
    EXPECT_EQ(hits[1].row, now.front().row + 1);
    EXPECT_EQ(hits[1].from, 0u);
}

TEST_F(PagerTest, AWordIsFoundWhereTheExpressionFindsIt) {
    // A pattern without special characters is matched without regexec:
    // the same hits as an expression that means the same.
    Opened o(numbered(60));
    auto p = o.pager(Geometry{37, 40});
    const auto shown = p->screen();
    ASSERT_FALSE(shown.empty());
    struct Pair {
        const char *word, *expression;
        Case c;
    };
    const Pair pairs[] = {{"der", "de[r]", Case::exact},   {"fett1", "fett[1]", Case::exact},
                          {"mit einer", "mit[ ]einer", Case::exact}, {"ABSATZ", "ABSAT[Z]", Case::ignore},
                          {"zahl", "zah[l]", Case::smart},  {"Zahl", "Zah[l]", Case::smart}};
    uint64_t generation = 1;
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.word);
        std::string error;
        auto word = Pattern::compile(pair.word, pair.c, ++generation, error);
        auto expression = Pattern::compile(pair.expression, pair.c, ++generation, error);
        ASSERT_TRUE(word && expression) << error;
        size_t hits = 0;
        for (const Pager::Shown &s : shown) {
            const std::vector<Hit> a = word->hits(*s.block), b = expression->hits(*s.block);
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(a[k].row, b[k].row);
                EXPECT_EQ(a[k].from, b[k].from);
                EXPECT_EQ(a[k].to, b[k].to);
            }
            hits += a.size();
        }
        EXPECT_GT(hits, 0u);
    }
}

TEST_F(PagerTest, AMatchThatTakesMinutesIsLeftBehindWhenAskedToStop) {
    // An expression that backtracks over a long line of one letter.
    Opened o("..LAYOUT001\r\nAnfang.\x14\r\n" + std::string(3000, 'a') + "\x14\r\nEnde.\x14\r\n" + kArea);
    auto p = o.pager(Geometry{80, 50});
    std::string error;
    auto slow = Pattern::compile("(.*)(.*)(.*)(.*)(.*)\\5\\4\\3\\2\\1x", Case::exact, 1, error);
    ASSERT_TRUE(slow) << error;
    struct Soon final : Progress {
        int asked = 0;
        bool stop(double) override { return ++asked > 3; }
    } soon;
    EXPECT_EQ(p->search(*slow, true, true, soon), Pager::Outcome::stopped);
    EXPECT_TRUE(slow->stopped_once());
    EXPECT_EQ(screen_text(*p).front(), "Anfang.") << "a stopped search moved the screen";
    // Other patterns, a word and an expression, match while the thread
    // left behind goes on with its own compile of the slow one.
    auto end = Pattern::compile("Ende", Case::exact, 2, error);
    Never never;
    EXPECT_EQ(p->search(*end, true, false, never), Pager::Outcome::done);
    auto expression = Pattern::compile("E(nd)e", Case::exact, 3, error);
    p->home();
    EXPECT_EQ(p->search(*expression, true, false, never), Pager::Outcome::done);
}

TEST_F(PagerTest, AStopStopsAndKeepsWhatWasReached) {
    Opened o(numbered(2000));
    auto p = o.pager(Geometry{80, 23});
    struct After final : Progress {
        int left;
        explicit After(int n) : left(n) {}
        bool stop(double) override { return left-- <= 0; }
    } after(3);
    EXPECT_EQ(p->end(after), Pager::Outcome::stopped);
    EXPECT_FALSE(p->at_end());
    EXPECT_EQ(p->screen().size(), 23u);
    Never never;
    EXPECT_EQ(p->end(never), Pager::Outcome::done);
    EXPECT_TRUE(p->at_end());
}


TEST_F(PagerTest, SlicesOfAParagraphAreItsRowsLaidOutWhole) {
    struct Case {
        const char *name;
        std::string doc;
    };
    // The long paragraph of each, in pieces and all one piece; one of
    // letters outside ASCII, a character two bytes, with a word of them
    // longer than a slice; one of tabs alone.
    std::string umlauts = "..LAYOUT001\r\nAnfang";
    for (int k = 0; k < 40000; ++k) umlauts += k % 14 == 0 ? "\r\nGr\x81\xE1" "e" : " \x81\x84\x94\xE1";
    umlauts += " " + std::string(50000, '\x81') + ".\x14\r\n" + kArea;  // and one word of them
    const Case cases[] = {{"pieces", long_paragraph(4000)},
                          {"one piece", long_paragraph(4000, true)},
                          {"umlauts", umlauts},
                          {"tabs", "..LAYOUT001\r\nA" + std::string(5000, '\t') + "B\x14\r\n" + kArea}};
    for (const Case &c : cases) {
        Opened o(c.doc);
        o.stream->go_to(o.stream->start());
        Mark mark, after;
        uint64_t offset = 0;
        const twdoc::Paragraph *p = o.stream->next(mark, after, offset);
        ASSERT_TRUE(p);
        if (c.doc.find("Vorher") != std::string::npos) p = o.stream->next(mark, after, offset);
        ASSERT_TRUE(p);
        const twdoc::Paragraph paragraph = *p;
        for (const size_t width : {80u, 33u}) {
            for (const bool rule : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width) + (rule ? " after a rule" : ""));
                const Geometry g{width, 23};
                const Frame frame = rule_frame(paragraph, rule);
                Block whole;
                o.layouter.lay_out(paragraph, g, frame, whole);
                ASSERT_TRUE(whole.last);
                ASSERT_GT(whole.size(), 300u);
                std::vector<std::string> expected;
                for (const Row &r : whole.rows) expected.push_back(describe(whole, r));
                if (c.doc == umlauts) {
                    for (const std::string &row : expected) ASSERT_EQ(row.find('?'), std::string::npos) << row;
                }
                EXPECT_EQ(o.layouter.count(paragraph, g, frame), whole.size());
                for (const size_t rows : {1u, 7u, 128u}) {
                    std::vector<std::string> sliced;
                    Block b;
                    const uint64_t total = o.layouter.lay_out(paragraph, g, frame, 0, rows, b, [&](Block &slice) {
                        EXPECT_EQ(slice.first, sliced.size());
                        EXPECT_LE(slice.size(), rows);
                        for (const Row &r : slice.rows) sliced.push_back(describe(slice, r));
                        return true;
                    });
                    EXPECT_EQ(total, whole.size());
                    EXPECT_EQ(sliced, expected) << rows << " rows a slice";
                }
                // One slice from the middle, and the row showing a character.
                Block mid;
                o.layouter.lay_out(paragraph, g, frame, 200, 50, mid);
                ASSERT_EQ(mid.size(), 50u);
                EXPECT_FALSE(mid.last);
                for (size_t r = 0; r < mid.size(); ++r) EXPECT_EQ(describe(mid, mid.rows[r]), expected[200 + r]);
                const uint32_t end_chars = whole.rows.back().chars;
                for (const uint32_t chars : {0u, 1u, end_chars / 3, end_chars / 2 + 7, end_chars, end_chars + 50})
                    EXPECT_EQ(o.layouter.row_of(paragraph, g, frame, chars), whole.row_of(chars)) << chars;
            }
        }
    }
}

TEST_F(PagerTest, ALongParagraphKeepsOnlyTheRowsAboutTheScreenWhereverTheScreenGoes) {
    const std::string doc = long_paragraph(14000);
    const Geometry g{60, 10};
    const std::vector<std::string> expected = whole_rows(doc, g.cols);
    Opened o(doc);
    auto p = o.pager(g);
    const size_t bound = 2 * p->slice_rows() + 5 * g.rows;
    ASSERT_GT(expected.size(), 4 * bound);
    const auto bounded = [&](const char *after) {
        EXPECT_LE(p->rows_kept(), bound) << after;
        EXPECT_LE(p->bytes_kept(), bound * g.cols * 3) << after;
    };
    // The screens forward and back are those of the rows laid out whole.
    size_t screens = 0;
    while (!p->at_end()) {
        ASSERT_EQ(screen_text(*p).front(), expected[screens * g.rows]);
        bounded("down");
        p->down(g.rows);
        ++screens;
    }
    const size_t top_at_end = expected.size() - g.rows;
    EXPECT_EQ(screen_text(*p), std::vector<std::string>(expected.begin() + static_cast<ptrdiff_t>(top_at_end), expected.end()));
    for (size_t k = top_at_end; k > 0;) {
        const size_t step = std::min(k, g.rows * 3 + 1);
        p->up(step);
        k -= step;
        ASSERT_EQ(screen_text(*p).front(), expected[k]) << "back to row " << k;
        bounded("up");
    }
    // G, then row by row back into the long paragraph.
    Never never;
    p->home();
    ASSERT_EQ(p->end(never), Pager::Outcome::done);
    bounded("G");
    for (size_t k = 1; k <= 40; ++k) {
        p->up(1);
        ASSERT_EQ(screen_text(*p).front(), expected[top_at_end - k]);
    }
    bounded("up from the end");
    p->home();
    EXPECT_EQ(screen_text(*p).front(), expected.front());
    bounded("home");
    // Searches through it, forward and back.
    std::string error;
    auto target = Pattern::compile("Ziel[0-9]+", Case::exact, 1, error);
    ASSERT_TRUE(target) << error;
    std::vector<std::string> found;
    while (p->search(*target, true, false, never) == Pager::Outcome::done) {
        found.push_back(screen_text(*p).front());
        bounded("search");
    }
    ASSERT_EQ(found.size(), 14u);
    for (size_t k = 0; k < found.size(); ++k)
        EXPECT_NE(found[k].find("Ziel" + std::to_string(500 + 1000 * k)), std::string::npos) << found[k];
    for (size_t k = found.size() - 1; k-- > 0;) {
        ASSERT_EQ(p->search(*target, false, false, never), Pager::Outcome::done);
        EXPECT_EQ(screen_text(*p).front(), found[k]);
        bounded("search back");
    }
    // A phrase across a line end is found wherever the line end lies: also
    // between two slices of those kept, and of those searched.
    const auto first_word = [](const std::string &row) {
        const size_t a = row.find_first_not_of(' ');
        return row.substr(a, row.find(' ', a) - a);
    };
    const auto last_word = [](const std::string &row) {
        const size_t b = row.find_last_not_of(' ');
        const size_t a = row.find_last_of(' ', b) + 1;
        return row.substr(a, b + 1 - a);
    };
    // The rows after the line ends, counted in the long paragraph (whose
    // row 0 is the page rule, the document's row 1): slices are kept from
    // row 0 on, a slice at a time, and searched a slice at a time less one.
    const size_t s = p->slice_rows();
    for (const size_t after_end : {s, 2 * s, 2 * s - 1, 3 * s - 2, 3 * s}) {
        const size_t r = after_end + 1;
        const auto numbered = [](const std::string &w) { return w.find_first_of("0123456789") != std::string::npos; };
        ASSERT_TRUE(numbered(last_word(expected[r - 1])) || numbered(first_word(expected[r])));
        SCOPED_TRACE("across the end of row " + std::to_string(r - 1));
        auto phrase = Pattern::compile(last_word(expected[r - 1]) + " " + first_word(expected[r]), Case::exact, 10 + r, error);
        ASSERT_TRUE(phrase) << error;
        p->home();
        ASSERT_EQ(p->search(*phrase, true, false, never), Pager::Outcome::done);
        EXPECT_EQ(screen_text(*p).front(), expected[r - 1]);
        p->end(never);
        ASSERT_EQ(p->search(*phrase, false, false, never), Pager::Outcome::done);
        EXPECT_EQ(screen_text(*p).front(), expected[r]);
        bounded("phrase");
    }
    p->home();
    // A resize in the middle keeps the top's character, in the rows of the
    // new width.
    p->down(g.rows * 50);
    const std::string top = screen_text(*p).front();
    const std::string word = top.substr(top.find_first_not_of(' '), top.find(' ', top.find_first_not_of(' ')) - top.find_first_not_of(' '));
    const Geometry h{41, 12};
    p->resize(h);
    bounded("resize");
    const std::vector<std::string> narrow = whole_rows(doc, h.cols);
    const std::vector<std::string> now = screen_text(*p);
    ASSERT_EQ(now.size(), h.rows);
    EXPECT_NE(now.front().find(word), std::string::npos) << now.front() << " after " << top;
    const auto at = std::search(narrow.begin(), narrow.end(), now.begin(), now.end());
    EXPECT_NE(at, narrow.end()) << "the screen is not rows of the new width";
}

// The index in `rows` of the first row that begins with `text`.
size_t row_index(const std::vector<std::string> &rows, const std::string &text) {
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].rfind(text, 0) == 0) return k;
    return SIZE_MAX;
}

TEST_F(PagerTest, GCountsTheRowsItPassesAndLaysOutOnlyTheLastScreen) {
    Opened o(numbered(6000));
    const Geometry g{80, 23};
    auto p = o.pager(g);
    const uint64_t before = p->laid_out();
    Never never;
    ASSERT_EQ(p->end(never), Pager::Outcome::done);
    EXPECT_TRUE(p->at_end());
    const std::vector<std::string> last = screen_text(*p);
    EXPECT_NE(last[last.size() - 2].find("Absatz 6000"), std::string::npos);
    // A screen's paragraphs and the page before (where paging back starts),
    // not the document's 6000.
    EXPECT_LT(p->laid_out() - before, 4 * g.rows);
    // The anchors of the rows counted serve paging back as those of rows
    // laid out do: one a screen page.
    EXPECT_GT(p->anchors(), 6000u * 2 / g.rows / 2);
    EXPECT_EQ(p->paragraphs(), std::optional<uint64_t>(6000));
    EXPECT_EQ(p->pages(), std::optional<uint32_t>(240));
}

// The looks of a screen's rows: each row's text and runs.
std::vector<std::string> screen_looks(Pager &p) {
    std::vector<std::string> out;
    for (const Pager::Shown &s : p.screen()) out.push_back(describe(*s.block, s.block->rows[s.row]));
    return out;
}

TEST_F(PagerTest, GAndJumpsShowTheirScreenWithItsLooksThoughTheWayIsOnlyCounted) {
    // The paragraphs a walk passes are read skimmed, without their
    // attributes: the screen it comes to shows its rows as paging forward
    // row by row does, looks and all.
    const std::string doc = numbered(600);
    const Geometry g{80, 23};
    Opened whole(doc);
    auto forward = whole.pager(g);
    std::vector<std::string> rows, looks;
    for (;;) {
        const auto shown = forward->screen();
        const size_t n = forward->at_end() ? shown.size() : 1;
        for (size_t k = 0; k < n; ++k) {
            rows.push_back(row_text(shown[k]));
            looks.push_back(describe(*shown[k].block, shown[k].block->rows[shown[k].row]));
        }
        if (forward->at_end()) break;
        forward->down(1);
    }
    const auto from = [&](size_t row) {
        return std::vector<std::string>(looks.begin() + static_cast<ptrdiff_t>(row),
                                        looks.begin() + static_cast<ptrdiff_t>(std::min(row + g.rows, looks.size())));
    };
    Opened o(doc);
    auto p = o.pager(g);
    Never never;
    ASSERT_EQ(p->to_paragraph(399, never), Pager::Outcome::done);
    const std::vector<std::string> jumped = screen_looks(*p);
    EXPECT_EQ(jumped, from(row_index(rows, "Absatz 400 ")));
    EXPECT_NE(jumped.front().find(":" + std::to_string(kBold)), std::string::npos) << jumped.front();
    ASSERT_EQ(p->end(never), Pager::Outcome::done);
    EXPECT_EQ(screen_looks(*p), from(looks.size() - g.rows));
    ASSERT_EQ(p->to_fraction(0.75, never), Pager::Outcome::done);
    const std::vector<std::string> at = screen_looks(*p);
    ASSERT_FALSE(at.empty());
    const auto top = std::find(looks.begin(), looks.end(), at.front());
    ASSERT_NE(top, looks.end()) << at.front();
    EXPECT_EQ(at, from(static_cast<size_t>(top - looks.begin())));
}

TEST_F(PagerTest, JumpsShowTheRowsOfTheWayForwardFromTheirParagraph) {
    const std::string doc = numbered(600);
    const Geometry g{80, 23};
    Opened whole(doc);
    const std::vector<std::string> forward = all_rows(*whole.pager(g));
    Opened o(doc);
    auto p = o.pager(g);
    Never never;
    const auto from = [&](size_t row) {
        return std::vector<std::string>(forward.begin() + static_cast<ptrdiff_t>(row),
                                        forward.begin() + static_cast<ptrdiff_t>(std::min(row + g.rows, forward.size())));
    };
    // Past what was read, then back into it, then past it again.
    for (const uint64_t n : {400u, 12u, 523u, 399u, 1u}) {
        SCOPED_TRACE("paragraph " + std::to_string(n));
        const uint64_t before = p->laid_out();
        ASSERT_EQ(p->to_paragraph(n - 1, never), Pager::Outcome::done);
        EXPECT_EQ(screen_text(*p), from(row_index(forward, "Absatz " + std::to_string(n) + " ")));
        EXPECT_LT(p->laid_out() - before, 4 * g.rows);
    }
    // A page begins with its rule.
    for (const uint32_t page : {20u, 3u, 24u}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const uint64_t before = o.source->bytes_read();
        ASSERT_EQ(p->to_page(page, never), Pager::Outcome::done);
        const std::vector<std::string> shown = screen_text(*p);
        EXPECT_NE(shown.front().find(" page " + std::to_string(page) + " "), std::string::npos) << shown.front();
        EXPECT_EQ(shown[1].rfind("Absatz " + std::to_string((page - 1) * 25 + 1) + " ", 0), 0u) << shown[1];
        EXPECT_LT(o.source->bytes_read() - before, 256u * 1024) << "read, not through the anchors";
    }
    // The paragraph whose reading reaches the fraction: the one before does
    // not.
    for (const double f : {0.5, 0.9, 0.1}) {
        SCOPED_TRACE("fraction " + std::to_string(f));
        ASSERT_EQ(p->to_fraction(f, never), Pager::Outcome::done);
        const uint64_t target = static_cast<uint64_t>(f * static_cast<double>(o.doc->size()));
        const Block *top = p->top_block();
        ASSERT_TRUE(top);
        EXPECT_GE(top->offset, target);
        EXPECT_EQ(top->first, 0u);
        p->up(1);
        EXPECT_LT(p->top_block()->offset, target);
    }
    // Past the end: the end, and said so.
    EXPECT_EQ(p->to_paragraph(600, never), Pager::Outcome::not_found);
    EXPECT_TRUE(p->at_end());
    EXPECT_EQ(p->to_page(25, never), Pager::Outcome::not_found);
    EXPECT_EQ(p->to_fraction(0, never), Pager::Outcome::done);
    EXPECT_EQ(screen_text(*p), from(0));
}

TEST_F(PagerTest, APlaceShowsItsCharacterAtTheTopAtAnyWidthAndChoppedOrNot) {
    const std::string doc = long_paragraph(6000);
    Opened o(doc);
    auto p = o.pager(Geometry{60, 10});
    p->down(10 * 70 + 3);  // into the long paragraph, past a slice or two
    const std::optional<Pager::Place> place = p->place();
    ASSERT_TRUE(place);
    const std::string top = screen_text(*p).front();
    const std::string word = top.substr(0, top.find(' '));
    p->home();
    for (const Geometry g : {Geometry{60, 10}, Geometry{41, 12}, Geometry{41, 12, true}, Geometry{200, 5}}) {
        SCOPED_TRACE(std::to_string(g.cols) + (g.chop ? " chopped" : ""));
        p->resize(g);
        p->show(*place);
        const std::vector<std::string> now = screen_text(*p);
        ASSERT_FALSE(now.empty());
        EXPECT_NE(now.front().find(word), std::string::npos) << now.front();
    }
}

TEST_F(PagerTest, ChoppedLinesAreARowEachUpToTheCellsARowHolds) {
    // A line of tabs of some 25,000 columns, and a paragraph of short lines.
    const std::string doc = "..LAYOUT001\r\nA" + std::string(5000, '\t') + "B\x14\r\n" +
                            "Eine Zeile, die bei vierzig Spalten zweimal umbricht, und noch etwas mehr.\x14\r\n" + kArea;
    Opened o(doc);
    o.stream->go_to(o.stream->start());
    Mark mark, after;
    uint64_t offset = 0;
    const twdoc::Paragraph tabs = *o.stream->next(mark, after, offset);
    const twdoc::Paragraph words = *o.stream->next(mark, after, offset);
    const Geometry folded{40, 20}, chopped{40, 20, true};
    Block b;
    o.layouter.lay_out(tabs, chopped, Frame{}, b);
    ASSERT_GT(b.size(), 1u);
    uint64_t cells = 0;
    for (size_t r = 0; r < b.size(); ++r) {
        cells += b.rows[r].cells;
        if (r + 1 < b.size()) {
            EXPECT_EQ(b.rows[r].cells, kChopCells);
        }
    }
    Block f;
    o.layouter.lay_out(tabs, folded, Frame{}, f);
    uint64_t folded_cells = 0;
    for (const Row &r : f.rows) folded_cells += r.cells;
    EXPECT_EQ(cells, folded_cells) << "the same line, cut otherwise";
    EXPECT_EQ(o.layouter.count(tabs, chopped, Frame{}), b.size());
    // Words refill to the screen either way: a line is a row.
    Block w, wf;
    o.layouter.lay_out(words, chopped, Frame{}, w);
    o.layouter.lay_out(words, folded, Frame{}, wf);
    EXPECT_EQ(w.size(), wf.size());
    EXPECT_GT(w.size(), 1u);
}

TEST_F(PagerTest, RunningTextsFrameEveryPageForwardAndBack) {
    std::string doc = "..HEAD1EL Kopf 1\r\n..FOOT1ER Fuss 1\r\n..LAYOUT001\r\n";
    for (int i = 1; i <= 120; ++i) {
        if (i % 20 == 1 && i > 1) {
            const std::string n = std::to_string(i / 20 + 1);
            doc += "..PAGE\r\n..HEAD1EL Kopf " + n + "\r\n..FOOT1ER Fuss " + n + "\r\n..LAYOUT001\r\n";
        }
        doc += "Absatz " + std::to_string(i) + " mit etwas Text, der die Zeile nicht ganz fuellt.\x14\r\n";
    }
    doc += kArea;
    for (const Geometry g : {Geometry{80, 23}, Geometry{30, 7}}) {
        SCOPED_TRACE(std::to_string(g.cols));
        Opened o(doc, true);
        const std::vector<std::string> forward = all_rows(*o.pager(g));
        const auto trimmed = [](std::string r) {
            r.erase(0, r.find_first_not_of(' '));
            return r;
        };
        ASSERT_EQ(trimmed(forward.front()), "Kopf 1");
        ASSERT_EQ(trimmed(forward.back()), "Fuss 6");
        for (int page = 2; page <= 6; ++page) {
            const std::string label = " page " + std::to_string(page) + " ";
            const auto rule = std::find_if(forward.begin(), forward.end(),
                                           [&](const std::string &r) { return r.find(label) != std::string::npos; });
            ASSERT_NE(rule, forward.end());
            EXPECT_EQ(trimmed(*(rule - 1)), "Fuss " + std::to_string(page - 1));
            EXPECT_EQ(trimmed(*(rule + 1)), "Kopf " + std::to_string(page));
        }
        // Back from the end through the anchors, the same rows.
        Opened again(doc, true);
        auto p = again.pager(g);
        EXPECT_EQ(rows_back_from_the_end(*p, forward.size()), forward);
        EXPECT_EQ(p->paragraphs(), std::optional<uint64_t>(120));
        // A frame's rows are not searched: the footer's words are found
        // nowhere.
        std::string error;
        auto fuss = Pattern::compile("Fuss", Case::exact, 1, error);
        Never never;
        p->home();
        EXPECT_EQ(p->search(*fuss, true, true, never), Pager::Outcome::not_found);
    }
}

}  // namespace
}  // namespace twless
