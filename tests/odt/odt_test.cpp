// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The librevenge adapter and the ODT writer, checked against librevenge's own
// generators: the raw generator's call tree of every sample equals a
// checked-in file, the text generator's words equal the text format's, the
// blanks, tabs and specials of the text become the right calls, a librevenge
// stream gives what the document gives, and the package is laid out as ODF
// requires, the same bytes every time and on every thread.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <twfilter/document.hpp>
#include <twfilter/revenge.hpp>

#include "../document/sample_documents.h"

namespace {

using twdoc::Document;
using twdoc::Format;

using twdoc_test::filter;
using twdoc_test::kSamples;
using twdoc_test::open;
using twdoc_test::sample;
using twdoc_test::slurp;

// The cases are fragments, most without a layout area: opened as they are.
Document from(const std::string &bytes) {
    return Document::from_bytes(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), "case.tw",
                                {filter(), nullptr, true});
}

// Letter, whatever the locale's paper.
twdoc::revenge::Options letter(twdoc::revenge::Options o = {}) {
    if (!o.paper) o.paper = twdoc::Paper::letter;
    return o;
}

// The raw generator prints its call tree on standard output.
std::string call_tree(const Document &doc, const twdoc::revenge::Options &options = {}) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    {
        librevenge::RVNGRawTextGenerator raw(false);
        twdoc::revenge::parse(doc, raw, letter(options));
    }
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The text-bearing calls of a call tree, without their indentation.
std::string text_calls(const std::string &tree) {
    // Keeps the lines whose call starts with "insert" and joins them with '|', so a case can state
    // its expectation as one string such as "insertText(text: a)|insertTab()". Paragraph and span
    // calls drop out.
    std::istringstream in(tree);
    std::string line, out;
    while (std::getline(in, line)) {
        // On a line of blanks alone the search gives npos, and erase then empties the line, which
        // the next test skips.
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("insert", 0) != 0) continue;
        if (!out.empty()) out += '|';
        out += line;
    }
    return out;
}

std::vector<std::string> words(std::string text) {
    // The adapter's no-break hyphen and space are the text format's '-' and
    // a blank.
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"\u2011", "-"}, {"\u00A0", " "}}) {
        // Each search starts at the front again. That ends because neither replacement contains
        // the character it replaces.
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    }
    // Extraction splits at any white space, so line ends, tabs and runs of blanks make no
    // difference to a comparison of words.
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// ---------------------------------------------------------------------------

// Regenerate with TWDOC_REGENERATE=1 after a deliberate change, and read the
// difference before committing it.
TEST(CallTree, EverySampleMatchesItsExpectedFile) {
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TWDOC_ODT_EXPECTED) + "/" + name + ".calls";
        const std::string got = call_tree(open(name));
        // The temporary stream is closed at the end of this statement, so the comparison below
        // reads the file just written and passes. A regenerating run therefore proves nothing
        // about the output.
        if (std::getenv("TWDOC_REGENERATE")) std::ofstream(path, std::ios::binary) << got;
        EXPECT_EQ(got, slurp(path));
    }
}

// The text generator without the running headers and footers (an office
// suite's text export leaves them out too) against the text format, whose
// pages start with their header and end with their footer.
class BodyText final : public librevenge::RVNGTextTextGenerator {
public:
    // The header and footer calls only count and never reach the base class. Every paragraph,
    // span, tab, space and text call overridden below is passed on only while the count is zero,
    // so an opening and its closing are dropped together.
    explicit BodyText(librevenge::RVNGString &out) : RVNGTextTextGenerator(out) {}
    void openHeader(const librevenge::RVNGPropertyList &) override { ++running_; }
    void closeHeader() override { --running_; }
    void openFooter(const librevenge::RVNGPropertyList &) override { ++running_; }
    void closeFooter() override { --running_; }
    void openParagraph(const librevenge::RVNGPropertyList &p) override {
        if (!running_) RVNGTextTextGenerator::openParagraph(p);
    }
    void closeParagraph() override {
        if (!running_) RVNGTextTextGenerator::closeParagraph();
    }
    void openSpan(const librevenge::RVNGPropertyList &p) override {
        if (!running_) RVNGTextTextGenerator::openSpan(p);
    }
    void closeSpan() override {
        if (!running_) RVNGTextTextGenerator::closeSpan();
    }
    void insertTab() override {
        if (!running_) RVNGTextTextGenerator::insertTab();
    }
    void insertSpace() override {
        if (!running_) RVNGTextTextGenerator::insertSpace();
    }
    void insertText(const librevenge::RVNGString &t) override {
        if (!running_) RVNGTextTextGenerator::insertText(t);
    }

private:
    // How many headers and footers are open at the moment; zero means body text.
    int running_ = 0;
};

// Collects the header and footer words of each page as the page ends, so that the index in
// `running` is the page's number counted from 0. A page without a header or footer gets an empty
// list, which keeps the two in step.
struct Pages final : twdoc::Listener {
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> running;  // per page
    void paragraph(const twdoc::Paragraph &) override {}
    void page_ends(const twdoc::PageInfo &p) override {
        running.emplace_back(p.header ? words(p.header->content.plain_text()) : std::vector<std::string>{},
                             p.footer ? words(p.footer->content.plain_text()) : std::vector<std::string>{});
    }
};

TEST(TextGenerator, BodyWordsEqualTheTextFormatsWithoutRunningLines) {
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const Document doc = open(name);
        librevenge::RVNGString text;
        {
            // The generator writes into `text` by reference; the string is read only after the
            // generator is gone.
            BodyText gen(text);
            twdoc::revenge::parse(doc, gen);
        }
        Pages pages;
        doc.read(pages);
        const std::string format = doc.convert(Format::text);
        std::vector<std::string> want;
        size_t page = 0, from = 0;
        // Cuts the text format into pages at each "\f\n" and takes the running lines off both
        // ends, leaving the body words in `want`. The last page has no separator after it, so the
        // loop ends from inside.
        for (;; ++page) {
            const size_t ff = format.find("\f\n", from);
            // Without a further separator the length is npos, and substr takes the rest of the
            // text.
            std::vector<std::string> w = words(format.substr(from, ff == std::string::npos ? ff : ff - from));
            // Guards the index into `running`; more pages in the text than page ends reported stop
            // the test here.
            ASSERT_LT(page, pages.running.size());
            const auto &[head, foot] = pages.running[page];
            // Header and footer must both fit in the page without overlapping, or the iterators
            // below would run out of range or cross.
            ASSERT_GE(w.size(), head.size() + foot.size());
            EXPECT_TRUE(std::equal(head.begin(), head.end(), w.begin()));
            // The footer is compared backwards from the last word, so its place need not be worked
            // out from the length of the body.
            EXPECT_TRUE(std::equal(foot.rbegin(), foot.rend(), w.rbegin()));
            want.insert(want.end(), w.begin() + static_cast<ptrdiff_t>(head.size()),
                        w.end() - static_cast<ptrdiff_t>(foot.size()));
            if (ff == std::string::npos) break;
            // Skips the two characters of the separator.
            from = ff + 2;
        }
        // The break leaves before `page` is raised, so it is the index of the last page: two
        // separators mean three pages and a `page` of 2.
        EXPECT_EQ(page + 1, pages.running.size());
        EXPECT_EQ(words(text.cstr()), want);
    }
}

// What the pieces of a paragraph become. The filter joins lines with a
// blank and reads blanks at a line's start as indent, so the cases put
// theirs inside the line.
TEST(Text, BlanksTabsAndSpecialsBecomeTheirCalls) {
    // Each case gives a document and the text-bearing calls it must produce, in order and with
    // nothing further, since the joined strings are compared whole.
    const struct {
        const char *what, *document, *calls;
    } cases[] = {
        {"one blank stays in the text", "a b\x14\r\n", "insertText(text: a b)"},
        {"the blanks after the first of a run are spaces", "a   b\x14\r\n",
         "insertText(text: a )|insertSpace()|insertSpace()|insertText(text: b)"},
        {"a blank after a tab is a space", "a\x09 b\x14\r\n", "insertText(text: a)|insertTab()|insertSpace()|insertText(text: b)"},
        {"tabs in a row", "a\x09\x09\x09z\x14\r\n", "insertText(text: a)|insertTab()|insertTab()|insertTab()|insertText(text: z)"},
        {"the document's hyphen is a no-break hyphen", "co\x16op\x14\r\n", "insertText(text: co\u2011op)"},
        {"markup characters are text", "<a & b>\x14\r\n", "insertText(text: <a & b>)"},
        {"a dot command is no text", "..XYZ 1\r\nword\x14\r\n", "insertText(text: word)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_calls(call_tree(from(c.document))), c.calls);
    }
}

// Each attribute byte of the document against the span properties its text
// gets: the samples have no superscript or subscript, so all six are here.
TEST(Text, EachAttributeBecomesItsSpanProperty) {
    // Each attribute byte stands once before and once after a capital letter, switching the
    // attribute on and off again, with plain lower-case letters between. The literals are split
    // because a hex escape takes in every hex digit that follows: "\x12B" in one piece would be a
    // single escape.
    const std::string tree =
        call_tree(from("a\x12" "B\x12" "c\x1f" "I\x1f" "d\x1c" "U\x1c" "e\x1d" "W\x1d" "f\x18" "P\x18"
                       "g\x19" "S\x19" "h\x14\r\n"));
    // The span each text was written in.
    std::vector<std::pair<std::string, std::string>> spans;
    // Remembers the last openSpan line and pairs each inserted text with it, which gives the
    // properties in force for that text.
    std::istringstream in(tree);
    std::string span;
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("openSpan(", 0) == 0) span = line;
        // The prefix "insertText(text: " is 17 characters long and the closing parenthesis is one
        // more, so "insertText(text: B)" with its 19 characters leaves the single letter B.
        if (line.rfind("insertText(text: ", 0) == 0) spans.emplace_back(line.substr(17, line.size() - 18), span);
    }
    // The property names that must be absent unless a case asks for them; bold, italic, underline
    // and position each have one.
    const char *const marks[] = {"fo:font-weight", "fo:font-style", "style:text-underline-type", "style:text-position"};
    const struct {
        const char *text, *property;  // the one property of marks[] it has, or ""
    } cases[] = {
        {"a", ""},
        {"B", "fo:font-weight: bold"},
        {"c", ""},
        {"I", "fo:font-style: italic"},
        {"d", ""},
        {"U", "style:text-underline-type: single"},
        {"e", ""},
        {"W", "style:text-underline-type: double"},
        {"f", ""},
        {"P", "style:text-position: super 58%"},
        {"g", ""},
        {"S", "style:text-position: sub 58%"},
        {"h", ""},
    };
    // An assertion, because the loop below indexes `spans` by case. The 13 letters must come as 13
    // separate texts, so neighbours with different attributes may not be merged.
    ASSERT_EQ(spans.size(), std::size(cases)) << tree;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(spans[i].first, cases[i].text);
        const std::string &props = spans[i].second;
        for (const char *mark : marks) {
            // An empty property starts with none of the marks, so plain letters must show none of
            // them. That catches an attribute that stays on after its second byte.
            const bool want = std::string_view(cases[i].property).starts_with(mark);
            EXPECT_EQ(props.find(mark) != std::string::npos, want) << props;
        }
        // The loop above looks only at names. This checks the value too, which tells single from
        // double underline and super from sub.
        if (*cases[i].property) {
            EXPECT_NE(props.find(cases[i].property), std::string::npos) << props;
        }
    }
}

TEST(Text, HardSpacesAreNoBreakSpacesInTheirText) {
    // Byte 0 cannot stand in a C string.
    const std::string doc = std::string("a") + '\0' + '\0' + "z\x14\r\n";
    // Both zero bytes become no-break spaces within one insertText call; they neither end the text
    // nor turn into insertSpace calls.
    EXPECT_EQ(text_calls(call_tree(from(doc))), "insertText(text: a\u00A0\u00A0z)");
}

TEST(Layout, NothingStartsLeftOfTheMargin) {
    // A tab and an indent sequence at a layout line that the filter reads as
    // a left indent of -30800 twips (found by the fuzzer).
    const std::string doc("\xff\xff\x08\x02\x21\x03\x6a\r\n..TWFMT \x03\x08\xff\n\x09\x08\x04\x03", 25);
    // Makes sure the input still gives the negative indent. If the filter read it otherwise, the
    // checks below could pass without testing anything.
    ASSERT_NE(from(doc).convert(Format::trace).find("SOOutIndents -30800 "), std::string::npos);
    const std::string tree = call_tree(from(doc));
    EXPECT_EQ(tree.find("fo:margin-left: -"), std::string::npos) << tree;
    // The margin is held at zero, not merely left out.
    EXPECT_NE(tree.find("fo:margin-left: 0.0000in"), std::string::npos) << tree;
}

TEST(Layout, TypeSizeAndLineHeightStayWhatAnOfficeSuiteSets) {
    // A layout of 5000-point type on lines of 144000 twips (100 inches).
    const std::string doc =
        "..LAYOUT001\r\nGross.\x14\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD0.01;TS5000;\r\n";
    // The trace shows what the filter itself reports, before the adapter sets its bounds. Both
    // assertions keep the case meaningful: the extreme values must really arrive.
    const std::string trace = from(doc).convert(Format::trace);
    ASSERT_NE(trace.find("SOOutTypeSize 5000"), std::string::npos);
    ASSERT_NE(trace.find("SOOutSpacing 3 144000 0 0"), std::string::npos);
    const std::string tree = call_tree(from(doc));
    // The 5000 points are held at 999.
    EXPECT_NE(tree.find("fo:font-size: 999.0000pt"), std::string::npos) << tree;
    // 144000 twips are 7200 points; the result is held at 11 times 72, which is 792.
    EXPECT_NE(tree.find("fo:line-height: 792.0000pt"), std::string::npos) << tree;  // the page's 11 inches
}

// Laid out as the text format sets them: a line with a tab is never moved
// to the right, smaller type is spaced to the column, tab stops count from
// column 0, and the sheet ends the lines.
TEST(Layout, AsTheTextFormatSetsTheLines) {
    const std::string area = "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\0B;+14;/41;\rFJf;LD6;TS12;\r\n"
                             "LYT 002;MR\\01;/51;\rFJf;LD6;TS10;\r\n";
    const std::string doc = "..HEAD1ER Kopf\x09rechts\r\n..FOOT1ER Seite 1\r\n..LAYOUT001\r\n"
                            "a\x09" "b\x14\r\n..LAYOUT002\r\nklein\x14\r\n" + area;
    twdoc::revenge::Options from_column_0;
    from_column_0.tabs_from_text_area = true;
    const std::string tree = call_tree(from(doc), from_column_0);
    const auto paragraph = [&](const std::string &text) {
        const size_t at = tree.find("insertText(text: " + text + ")");
        EXPECT_NE(at, std::string::npos) << text;
        return tree.substr(tree.rfind("openParagraph(", at), tree.find('\n', tree.rfind("openParagraph(", at)) -
                                                              tree.rfind("openParagraph(", at));
    };
    EXPECT_NE(paragraph("Kopf").find("fo:text-align: start"), std::string::npos) << tree;
    EXPECT_NE(paragraph("Seite 1").find("fo:text-align: end"), std::string::npos) << tree;
    // The stop at column 20 of a paragraph indented by 10: 2 inches from
    // column 0, or 1 from the indent, as office suites read them by default.
    EXPECT_NE(paragraph("a").find("style:position: 2.0000in"), std::string::npos) << tree;
    EXPECT_NE(call_tree(from(doc)).find("style:position: 1.0000in"), std::string::npos);
    // Column 80 is Letter's edge: a right indent of 0 ends the line there,
    // with the quarter column of room every line gets (kSlack).
    EXPECT_NE(paragraph("klein").find("fo:margin-right: -0.0250in"), std::string::npos) << tree;
    EXPECT_NE(tree.find("fo:font-size: 10.0000pt, fo:letter-spacing: 1.2000pt"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("fo:font-size: 12.0000pt, fo:letter-spacing"), std::string::npos) << tree;
    // Blanks that begin a paragraph's text indent its first line, column by
    // column, and are no text that a justified line would stretch.
    const std::string lead = call_tree(from("..LAYOUT001\r\n   drei Blanks\x14\r\n" + area));
    EXPECT_NE(lead.find("fo:text-indent: 0.3000in"), std::string::npos) << lead;
    EXPECT_NE(text_calls(lead).find("insertText(text: drei Blanks)"), std::string::npos) << lead;
    EXPECT_EQ(text_calls(lead).find("insertSpace"), std::string::npos) << lead;
}

// Where LibreOffice would set the lines otherwise, the ODT tells it how the
// text format sets them (the line checks of line_check.py see it in
// LibreOffice's own layout; these are the calls that do it).
TEST(Layout, WhereLibreOfficeWouldSetOtherLinesItIsToldTheTextFormats) {
    const std::string area =
        "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\05;+0E;+18;/37;\rFJf;LD6;TS12;\r\n"
        "LYT 002;MR\\01;<08;/41;\rFJf;LD6;TS12;\r\nLYT 003;MR\\01;/1F;\rFJf;LD6;TS12;\r\n";
    const struct {
        const char *what, *layout;
        std::string text, calls;
    } cases[] = {
        {"a line that begins with a word holding a tab starts after a line break", "001",
         "eins zwei drei vier fuenf sechs sieben acht neun zehn\x09x",
         "insertText(text: eins zwei drei vier fuenf sechs sieben acht neun)|insertLineBreak()|"
         "insertText(text: zehn)|insertTab()|insertText(text: x)"},
        {"a tab without room gets a blank after it, the column the text format gives it", "002",
         "abcdefg\x09xyz", "insertText(text: abcdefg)|insertTab()|insertSpace()|insertText(text: xyz)"},
        {"a tab with room does not", "002", "ab\x09xyz", "insertText(text: ab)|insertTab()|insertText(text: xyz)"},
        {"a tab of a hanging first line that passes the left indent is two, so that the indent stops the first",
         "001", "beim Angebot\x09\x08\x04\x03\x08" "bis dann",
         "insertText(text: beim Angebot)|insertTab()|insertTab()|insertText(text: bis dann)"},
        {"a line of one word is followed by a line break", "003",
         "kurz Donaudampfschifffahrtsgesellschaftskapitaen und weiter",
         "insertText(text: kurz)|insertLineBreak()|insertText(text: Donaudampfschifffahrtsgesellschaftskapitaen)|"
         "insertLineBreak()|insertText(text: und weiter)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Document doc = from("..LAYOUT" + std::string(c.layout) + "\r\n" + c.text + "\x14\r\n" + area);
        EXPECT_EQ(text_calls(call_tree(doc)), c.calls) << doc.convert(Format::text);
    }
}

TEST(Options, FontAndCommandEchoes) {
    twdoc::revenge::Options o;
    o.font = "DejaVu Sans Mono";
    o.show_commands = true;
    const std::string tree = call_tree(open("letter"), o);
    EXPECT_NE(tree.find("style:font-name: DejaVu Sans Mono"), std::string::npos);
    // The chosen font must replace the other one everywhere, not just be added beside it.
    EXPECT_EQ(tree.find("Liberation Mono"), std::string::npos);
    EXPECT_NE(tree.find("fo:color: #999999"), std::string::npos);
    EXPECT_NE(tree.find("insertText(text: ..LAYOUT002)"), std::string::npos);
    // The same document without the option shows no command, so the echo above comes from
    // show_commands.
    EXPECT_EQ(call_tree(open("letter")).find("LAYOUT"), std::string::npos);
}

TEST(Stream, ALibrevengeStreamGivesTheDocumentsCalls) {
    const std::string bytes = slurp(sample("report-with-tables"));
    librevenge::RVNGStringStream input(reinterpret_cast<const unsigned char *>(bytes.data()),
                                       static_cast<unsigned>(bytes.size()));
    std::string error;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    bool ok;
    {
        librevenge::RVNGRawTextGenerator raw(false);
        ok = twdoc::revenge::parse(&input, &raw, letter(), &error, {filter(), nullptr});
    }
    std::fflush(stdout);
    const std::string got = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    // A stream has no file name for the metadata; the rest is the same.
    const std::string want = call_tree(open("report-with-tables"));
    EXPECT_EQ(got.substr(got.find('\n')), want.substr(want.find('\n')));
    EXPECT_EQ(got.substr(0, got.find('\n')), "setDocumentMetaData()");
}

TEST(Stream, NothingToReadIsFalseWithAReason) {
    std::string error;
    librevenge::RVNGString text;
    librevenge::RVNGTextTextGenerator gen(text);
    EXPECT_FALSE(twdoc::revenge::parse(nullptr, &gen, {}, &error, {filter(), nullptr}));
    EXPECT_NE(error.find("no stream"), std::string::npos) << error;

    // A stream that throws is a stream that could not be read: false too.
    struct Breaking final : librevenge::RVNGStringStream {
        using RVNGStringStream::RVNGStringStream;
        const unsigned char *read(unsigned long n, unsigned long &got) override {
            if (tell() + static_cast<long>(n) > 100) throw std::runtime_error("the stream broke");
            return RVNGStringStream::read(n, got);
        }
    };
    const std::string bytes = slurp(sample("letter"));
    Breaking input(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<unsigned>(bytes.size()));
    error.clear();
    EXPECT_FALSE(twdoc::revenge::parse(&input, &gen, {}, &error, {filter(), nullptr}));
    EXPECT_NE(error.find("cannot read: the stream broke"), std::string::npos) << error;

    // A stream that holds no document is refused with what it is, unless forced.
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n";
    librevenge::RVNGStringStream foreign(reinterpret_cast<const unsigned char *>(pdf.data()),
                                         static_cast<unsigned>(pdf.size()));
    error.clear();
    EXPECT_FALSE(twdoc::revenge::parse(&foreign, &gen, {}, &error, {filter(), nullptr}));
    EXPECT_NE(error.find("not a TotalWord document: it has no layout area"), std::string::npos) << error;
    foreign.seek(0, librevenge::RVNG_SEEK_SET);
    EXPECT_TRUE(twdoc::revenge::parse(&foreign, &gen, {}, &error, {filter(), nullptr, true})) << error;
}

// ---------------------------------------------------------------------------
// The package

struct Entry {
    // The data is the content after decompression, while `method` keeps how the entry was stored
    // in the archive.
    std::string name, data;
    uint16_t method;
};

// Reads every entry in archive order, which the check for the first entry relies on. An archive
// that cannot be opened adds a failure and returns an empty list.
std::vector<Entry> entries(const std::string &package) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from `package`, which must
    // outlive the archive handle.
    zip_source_t *src = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    // ZIP_CHECKCONS makes libzip apply stricter consistency checks on opening, so a damaged
    // directory fails here.
    zip_t *z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!z) {
        ADD_FAILURE() << "not a zip archive: " << zip_error_strerror(&error);
        // A successful open hands the source to the archive, and zip_close releases it. After a
        // failed open it still belongs to this function.
        if (src) zip_source_free(src);
        zip_error_fini(&error);
        return {};
    }
    std::vector<Entry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the uncompressed size, so the string is sized for the whole content and the
        // read below must fill it exactly.
        Entry e{st.name, std::string(st.size, '\0'), st.comp_method};
        zip_file_t *f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(f, e.data.data(), e.data.size()), static_cast<zip_int64_t>(e.data.size()));
        zip_fclose(f);
        out.push_back(std::move(e));
    }
    zip_close(z);
    return out;
}

// LibreOffice's setting (a name in its ooo namespace, which has to be
// declared) for tab stops that count from the text area's left edge.
constexpr std::string_view kTabsFromColumn0 =
    "<office:settings xmlns:ooo=\"http://openoffice.org/2004/office\"><config:config-item-set "
    "config:name=\"ooo:configuration-settings\"><config:config-item config:name=\"TabsRelativeToIndent\" "
    "config:type=\"boolean\">false</config:config-item></config:config-item-set></office:settings>";

TEST(Package, MimetypeFirstAndStoredThenTheStreamsTheManifestLists) {
    const std::string odt = open("letter").convert(Format::odt);
    constexpr std::string_view mime = "application/vnd.oasis.opendocument.text";
    // Where a program that sniffs the type looks: the first local header's
    // name at offset 30 and the stored content right after it.
    ASSERT_GT(odt.size(), 38 + mime.size());
    EXPECT_EQ(odt.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(odt.substr(30, 8), "mimetype");
    EXPECT_EQ(odt.substr(38, mime.size()), mime);

    const auto e = entries(odt);
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].name, "mimetype");
    EXPECT_EQ(e[0].method, ZIP_CM_STORE);
    EXPECT_EQ(e[0].data, mime);
    const std::string *manifest = nullptr;
    for (const auto &x : e)
        if (x.name == "META-INF/manifest.xml") manifest = &x.data;
    ASSERT_NE(manifest, nullptr);
    for (const char *name : {"content.xml", "styles.xml", "settings.xml", "meta.xml"}) {
        const auto it = std::find_if(e.begin(), e.end(), [&](const Entry &x) { return x.name == name; });
        ASSERT_NE(it, e.end()) << name;
        EXPECT_EQ(it->method, ZIP_CM_DEFLATE) << name;
        EXPECT_EQ(it->data.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << name;
        EXPECT_NE(manifest->find(std::string("manifest:full-path=\"") + name + "\""), std::string::npos) << name;
    }
    EXPECT_NE(manifest->find("manifest:full-path=\"/\" manifest:media-type=\"" + std::string(mime) + "\""),
              std::string::npos);
    // Tab stops from column 0, as the style:position values count them.
    const auto settings = std::find_if(e.begin(), e.end(), [](const Entry &x) { return x.name == "settings.xml"; });
    EXPECT_NE(settings->data.find(kTabsFromColumn0), std::string::npos) << settings->data;
    // The same document, the same bytes.
    EXPECT_EQ(open("letter").convert(Format::odt), odt);
}

TEST(Package, FlatXmlIsOneDocumentOfTheSameText) {
    const std::string fodt = open("letter").convert(Format::fodt);
    // The settings before the font faces, as the schema orders them.
    const size_t settings = fodt.find(kTabsFromColumn0);
    EXPECT_NE(settings, std::string::npos);
    EXPECT_LT(settings, fodt.find("<office:font-face-decls>"));
    EXPECT_EQ(fodt.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ", 0), 0u);
    EXPECT_NE(fodt.find("office:mimetype=\"application/vnd.oasis.opendocument.text\""), std::string::npos);
    EXPECT_NE(fodt.find("Hartmann &amp; S\u00f6hne"), std::string::npos);
    EXPECT_NE(fodt.find("<office:master-styles>"), std::string::npos);
}

TEST(Package, ATemporaryFileThatCannotBeMadeIsAnErrorNamingTheDocument) {
    const char *old = std::getenv("TMPDIR");
    // A copy, because the string getenv returned may change with the setenv below. Afterwards
    // `old` only tells whether the variable was set at all.
    const std::string keep = old ? old : "";
    setenv("TMPDIR", "/nonexistent/twdoc-odt-test", 1);
    try {
        open("letter").convert(Format::odt);
        ADD_FAILURE() << "no error";
    } catch (const twdoc::Error &e) {
        EXPECT_EQ(e.file(), sample("letter"));
        EXPECT_NE(e.reason().find("cannot create a temporary file in /nonexistent/twdoc-odt-test"),
                  std::string::npos)
            << e.reason();
    }
    // A variable that was unset is removed again rather than left empty, so later tests see the
    // environment as it was.
    if (old)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // The flat file needs no temporary file.
    setenv("TMPDIR", "/nonexistent/twdoc-odt-test", 1);
    // This expectation does not leave the test when it fails, so the variable is restored below in
    // either case.
    EXPECT_NO_THROW(open("letter").convert(Format::fodt));
    if (old)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// A document whose estimate passes the memory limit is refused before it is
// read, with a reason that names the formats that stream; under the limit,
// and in the formats that stream, it converts.
TEST(Memory, ADocumentPastTheLimitIsRefusedBeforeItIsRead) {
    const Document doc = open("letter");
    const std::string out = testing::TempDir() + "/twdoc-odt-limit.odt";
    std::remove(out.c_str());
    twdoc::ConvertOptions tight;
    tight.memory_limit = doc.size();  // a byte of memory per byte of document
    for (const Format format : {Format::odt, Format::fodt}) {
        SCOPED_TRACE(twdoc::format_name(format));
        try {
            doc.convert(format, std::filesystem::path(out), tight);
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            EXPECT_EQ(e.file(), sample("letter"));
            EXPECT_EQ(e.reason().rfind(std::string("cannot convert to ") + twdoc::format_name(format) + ": it would take about ", 0), 0u)
                << e.reason();
            EXPECT_NE(e.reason().find("the text, HTML and Markdown formats stream"), std::string::npos) << e.reason();
        }
        EXPECT_FALSE(std::filesystem::exists(out));
        std::ostringstream sink;
        EXPECT_THROW(doc.convert(format, sink, tight), twdoc::Error);
        EXPECT_TRUE(sink.str().empty());
    }
    EXPECT_EQ(doc.convert(Format::text, tight), doc.convert(Format::text));
    twdoc::ConvertOptions roomy;
    roomy.memory_limit = 1000 * doc.size();
    EXPECT_EQ(doc.convert(Format::fodt, roomy), doc.convert(Format::fodt));
    roomy.memory_limit = UINT64_MAX;
    EXPECT_EQ(doc.convert(Format::fodt, roomy), doc.convert(Format::fodt));
    // The default is half of the machine's memory.
    EXPECT_GT(twdoc::default_memory_limit(), uint64_t{64} << 20);
}

// A stream that breaks after `good` bytes.
struct Breaking final : twdoc::Source {
    Breaking(std::string b, size_t good) : bytes(std::move(b)), good(good) {}
    size_t read(void *into, size_t size) override {
        // Reaching `good` throws instead of returning 0, which would look like an ordinary end of
        // the stream.
        if (pos >= good) throw std::runtime_error("the stream broke");
        // A read across the limit is cut short first and only the next one throws: with `good` at
        // 100 and the position at 90, a request for 50 gives 10 bytes. The subtraction cannot
        // wrap, since the position is below `good` here and seek keeps it within the bytes.
        const size_t n = std::min(size, std::min(good, bytes.size()) - pos);
        std::memcpy(into, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    // Seeking covers the full length, even past `good`, so the stream reports its true size and
    // breaks only when read.
    uint64_t seek(int64_t offset, Whence whence) override {
        const int64_t base = whence == Whence::start ? 0
                             : whence == Whence::end ? static_cast<int64_t>(bytes.size())
                                                     : static_cast<int64_t>(pos);
        pos = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(bytes.size())));
        return pos;
    }
    uint64_t tell() override { return pos; }
    std::string bytes;
    size_t good, pos = 0;
};

TEST(Package, AStreamThatBreaksMidwayFailsTheDocumentAndWritesNothing) {
    const std::string bytes = slurp(sample("report-with-tables"));
    const std::string out = testing::TempDir() + "/twdoc-odt-broken.odt";
    std::remove(out.c_str());
    for (const Format format : {Format::odt, Format::fodt}) {
        SCOPED_TRACE(twdoc::format_name(format));
        auto breaking = std::make_unique<Breaking>(bytes, bytes.size());
        Breaking &stream = *breaking;
        const Document doc = Document::open(std::move(breaking), "broken.tw", {filter(), nullptr});
        stream.good = bytes.size() / 3;  // past the opening, which reads it whole
        // The stream's own exception comes out.
        try {
            doc.convert(format, std::filesystem::path(out));
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            ADD_FAILURE() << "the stream's exception became " << e.what();
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "the stream broke");
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(Parallel, ConversionsOnSeveralThreadsGiveTheSameBytes) {
    std::vector<std::string> want;
    for (const char *name : kSamples) want.push_back(open(name).convert(Format::odt));
    // Sized before any thread starts, so the references handed out stay valid. Each thread appends
    // only to its own list and needs no lock.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (auto &g : got)
        threads.emplace_back([&g] {
            for (int round = 0; round < 3; ++round)
                for (const char *name : kSamples) g.push_back(open(name).convert(Format::odt));
        });
    // The results may be read only after every thread has finished.
    for (auto &t : threads) t.join();
    // Each list holds three rounds of all samples in the same order, so the index modulo the
    // number of samples finds the expected bytes.
    for (const auto &g : got)
        for (size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i], want[i % want.size()]) << kSamples[i % want.size()];
}

}  // namespace
