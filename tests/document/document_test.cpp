// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The document library as an embedding program uses it: conversions equal
// twview's checked-in outputs, events and the pull reader tell the same
// document, positions bring a reader back without reading from the start and
// refuse what is not theirs, any Source serves, errors name the file, and
// documents convert on several threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <twfilter/document.hpp>
#include <twfilter/layout.hpp>

#include "sample_documents.h"

namespace {

using twdoc::Document;
using twdoc::Format;
using twdoc::Paragraph;

using twdoc_test::filter;
using twdoc_test::kSamples;
using twdoc_test::open;
using twdoc_test::sample;
using twdoc_test::slurp;

std::string expected(const std::string &name, const char *ext) {
    return std::string(TWDOC_EXPECTED) + "/" + name + "." + ext;
}

// A paragraph as the tests compare it.
std::string describe(const Paragraph &p) {
    static const char *const roles[] = {"body", "header", "footer"};
    static const char *const kinds[] = {"text", "empty", "command"};
    return std::string(roles[p.role]) + " " + kinds[p.kind] + " p" + std::to_string(p.page) + " a" +
           std::to_string(p.format.align) + " [" + p.content.plain_text() + "]";
}

// Every event, one line each.
struct Log final : twdoc::Listener {
    std::vector<std::string> lines;
    void document_begins(const twdoc::DocumentInfo &i) override {
        lines.push_back("begin " + std::to_string(i.margin_left) + " " + std::to_string(i.margin_right));
    }
    void running(const Paragraph &p) override { lines.push_back(describe(p)); }
    void paragraph(const Paragraph &p) override { lines.push_back(describe(p)); }
    void page_begins(const twdoc::PageInfo &p) override {
        lines.push_back("page " + std::to_string(p.number) + (p.header ? " [" + p.header->content.plain_text() + "]" : ""));
    }
    void page_ends(const twdoc::PageInfo &p) override {
        lines.push_back("end " + std::to_string(p.number) + (p.footer ? " [" + p.footer->content.plain_text() + "]" : ""));
    }
    void document_ends() override { lines.push_back("done"); }
};

// A paragraph in full: what describe() says, its format, and every piece
// with its attributes and type size.
std::string describe_all(const Paragraph &p) {
    const twdoc::ParagraphFormat &f = p.format;
    std::string s = describe(p) + " l" + std::to_string(f.left) + " r" + std::to_string(f.right) + " f" +
                    std::to_string(f.first) + " ts" + std::to_string(f.type_size) + " lh" +
                    std::to_string(f.line_height) + " rest" + std::to_string(p.rest_left) + "/" +
                    std::to_string(p.rest_right) + " tabs";
    for (const twdoc::TabStop &t : f.tabs)
        s += " " + std::to_string(t.kind) + ":" + std::to_string(t.align_char) + "@" + std::to_string(t.position);
    for (const twdoc::Piece &piece : p.content.pieces())
        s += " {" + std::to_string(piece.kind) + " a" + std::to_string(piece.attrs) + " s" +
             std::to_string(piece.type_size) + " x" + std::to_string(piece.count) + " " + std::string(piece.utf8) + "}";
    return s;
}

std::vector<std::string> pull_all(twdoc::Reader &r) {
    std::vector<std::string> out;
    while (const Paragraph *p = r.next()) out.push_back(describe_all(*p));
    return out;
}

TEST(Convert, EveryFormatEqualsTwviewsOutputs) {
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const Document doc = open(name);
        twdoc::ConvertOptions o;
        o.title = std::string(name) + ".tw";
        o.paper = twdoc::Paper::letter;  // as the expected files are written
        EXPECT_EQ(doc.convert(Format::text, o), slurp(expected(name, "txt")));
        EXPECT_EQ(doc.convert(Format::html, o), slurp(expected(name, "html")));
        EXPECT_EQ(doc.convert(Format::trace, o), slurp(expected(name, "trace")));
        EXPECT_EQ(doc.convert(Format::markdown, o), slurp(expected(name, "md")));
        // The same bytes into a stream and into a file.
        std::ostringstream os;
        doc.convert(Format::text, os, o);
        EXPECT_EQ(os.str(), slurp(expected(name, "txt")));
    }
}

// Locales of the two papers, made with localedef where the machine has
// their sources (Debian's locales package, which .ci/run installs), into a
// directory that LOCPATH names while the object lives.
class PaperLocales {
public:
    PaperLocales() {
        char dir[] = "/tmp/twdoc-locales.XXXXXX";
        if (!mkdtemp(dir)) return;
        dir_ = dir;
        for (const char *name : {"en_US", "de_DE"}) {
            const std::string cmd = "localedef -c -i " + std::string(name) + " -f UTF-8 " + dir_ + "/" + name +
                                    ".UTF-8 >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) return;
        }
        ok_ = true;
    }
    ~PaperLocales() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool ok() const { return ok_; }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
    bool ok_ = false;
};

// The environment a locale is chosen from, set for one test and restored.
class Environment {
public:
    ~Environment() {
        for (const auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void set(const char *name, const char *value) {
        if (!saved_.count(name)) {
            const char *old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Paper, NamesInAnyCase) {
    EXPECT_EQ(twdoc::paper_named("letter"), twdoc::Paper::letter);
    EXPECT_EQ(twdoc::paper_named("A4"), twdoc::Paper::a4);
    EXPECT_STREQ(twdoc::paper_name(twdoc::Paper::a4), "a4");
    try {
        twdoc::paper_named("legal");
        ADD_FAILURE() << "legal is no paper of the formats";
    } catch (const twdoc::Error &e) {
        EXPECT_EQ(e.reason(), "unknown paper 'legal' (letter or a4)");
    }
}

TEST(Paper, TheLocalesUnlessOneIsAskedFor) {
    const PaperLocales locales;
    if (!locales.ok()) {
        if (std::getenv("CI")) FAIL() << "localedef cannot make en_US and de_DE (Debian package locales)";
        GTEST_SKIP() << "localedef cannot make en_US and de_DE (Debian package locales)";
    }
    Environment env;
    env.set("LOCPATH", locales.dir().c_str());
    env.set("LANG", nullptr);
    env.set("LC_ALL", nullptr);
    const struct {
        const char *all, *paper, *lang;
        twdoc::Paper want;
    } cases[] = {
        {"en_US.UTF-8", nullptr, nullptr, twdoc::Paper::letter},
        {"de_DE.UTF-8", nullptr, nullptr, twdoc::Paper::a4},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", twdoc::Paper::letter},  // LC_PAPER over LANG
        {nullptr, nullptr, "en_US.UTF-8", twdoc::Paper::letter},
        {"de_DE.UTF-8", "en_US.UTF-8", nullptr, twdoc::Paper::a4},  // LC_ALL over LC_PAPER
        {"C", nullptr, nullptr, twdoc::Paper::a4},
        {"xx_XX.UTF-8", nullptr, nullptr, twdoc::Paper::a4},  // no such locale
    };
    const Document doc = open("letter");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.paper ? c.paper : "-") + " " +
                     (c.lang ? c.lang : "-"));
        env.set("LC_ALL", c.all);
        env.set("LC_PAPER", c.paper);
        env.set("LANG", c.lang);
        EXPECT_EQ(twdoc::locale_paper(), c.want);
        // A conversion without a paper of its own takes the locale's, and
        // one with a paper takes that.
        const char *sheet = c.want == twdoc::Paper::letter ? "@page { size: letter;" : "@page { size: A4;";
        EXPECT_NE(doc.convert(Format::html).find(sheet), std::string::npos);
        twdoc::ConvertOptions o;
        o.paper = c.want == twdoc::Paper::letter ? twdoc::Paper::a4 : twdoc::Paper::letter;
        EXPECT_EQ(doc.convert(Format::html, o).find(sheet), std::string::npos);
        struct Sheet final : twdoc::Listener {
            twdoc::DocumentInfo info;
            void document_begins(const twdoc::DocumentInfo &i) override { info = i; }
            void paragraph(const Paragraph &) override {}
        } events;
        doc.read(events);
        EXPECT_EQ(events.info.paper, c.want);
        EXPECT_EQ(events.info.page_width, c.want == twdoc::Paper::letter ? 12240 : 11906);
    }
}

TEST(Convert, FileAppearsWholeAndFailuresNameIt) {
    const Document doc = open("letter");
    const std::string path = testing::TempDir() + "/letter-converted.html";
    doc.convert(Format::html, std::filesystem::path(path));
    EXPECT_EQ(slurp(path), doc.convert(Format::html));
    std::filesystem::remove(path);
    const std::string nowhere = testing::TempDir() + "/no/such/dir/out.txt";
    try {
        doc.convert(Format::text, std::filesystem::path(nowhere));
        FAIL() << "no error";
    } catch (const twdoc::Error &e) {
        EXPECT_NE(e.file().find("out.txt"), std::string::npos);
        EXPECT_NE(e.reason().find("cannot write"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A FIFO or device named as the output is fed, not replaced by a file; a
// symbolic link stays a link and the file it names gets the output.
TEST(Convert, FifosAreWrittenIntoAndLinksKept) {
    namespace fs = std::filesystem;
    const Document doc = open("letter");
    const std::string text = doc.convert(Format::text);
    const fs::path dir = fs::path(testing::TempDir()) / "twdoc-outputs";
    fs::remove_all(dir);
    fs::create_directories(dir);

    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reading end open first, so that the write does not wait; the
    // letter fits in the pipe.
    ASSERT_LT(text.size(), 4096u);
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(rd, 0);
    doc.convert(Format::text, fifo);
    std::string got(8192, '\0');
    const ssize_t n = ::read(rd, got.data(), got.size());
    ::close(rd);
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(got, text);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    const fs::path target = dir / "target.txt", link = dir / "link.txt";
    { std::ofstream(target) << "old"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("target.txt", link);
    doc.convert(Format::text, link);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(slurp(target.string()), text);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    for (const auto &e : fs::directory_iterator(dir))  // no temporary left
        EXPECT_TRUE(e.path() == fifo || e.path() == target || e.path() == link) << e.path();
    fs::remove_all(dir);
}

// A stream that says it is as long as `size`, and reads as zeros.
struct Claims final : twdoc::Source {
    explicit Claims(uint64_t n) : size(n) {}
    size_t read(void *into, size_t n) override {
        const size_t got = static_cast<size_t>(std::min<uint64_t>(n, pos < size ? size - pos : 0));
        std::memset(into, 0, got);
        pos += got;
        return got;
    }
    uint64_t seek(int64_t offset, Whence whence) override {
        return pos = Source::seek_within(pos, size, offset, whence);
    }
    uint64_t tell() override { return pos; }
    uint64_t size, pos = 0;
};

// Every failure a program acts on, with the file it names, the reason, the
// kind to switch on and the system's errno.
TEST(Errors, NameTheFileTheReasonAndTheKind) {
    using twdoc::ErrorKind;
    struct Case {
        std::function<void()> call;
        std::string file, reason;
        ErrorKind kind;
        int error_number;
    };
    const std::string missing = testing::TempDir() + "/missing.tw";
    const std::string locked = testing::TempDir() + "/twdoc-locked.tw";
    { std::ofstream(locked) << "x"; }
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const Document letter = open("letter");
    const Document essay = open("justified-essay");
    std::vector<Case> cases = {
        {[&] { Document::open(missing, {filter(), nullptr}); }, missing, "cannot open: No such file", ErrorKind::system,
         ENOENT},
        {[&] { Document::open(TWDOC_SAMPLES, {filter(), nullptr}); }, TWDOC_SAMPLES, "cannot read: Is a directory",
         ErrorKind::system, EISDIR},
        {[&] { letter.convert(Format::text, std::filesystem::path(missing + "/out.txt")); }, missing + "/out.txt",
         "cannot write: No such file", ErrorKind::system, ENOENT},
        {[] { twdoc::Filter::load("/nowhere/libtwfilter.so.1"); }, "/nowhere/libtwfilter.so.1",
         "cannot load the filter library", ErrorKind::filter, ENOENT},
        {[] { twdoc::Filter::load(TWDOC_SAMPLES "/letter.tw"); }, TWDOC_SAMPLES "/letter.tw",
         "cannot load the filter library", ErrorKind::filter, 0},
        {[] { twdoc::CodePage::open("NO-SUCH-CODE-PAGE"); }, "", "unknown encoding NO-SUCH-CODE-PAGE",
         ErrorKind::unknown_encoding, 0},
        {[] { twdoc::CodePage::open("UTF-8"); }, "", "not a single-byte code page", ErrorKind::unknown_encoding, 0},
        {[] { Document::open(std::make_unique<Claims>(uint64_t{1} << 32), "huge", {filter(), nullptr}); }, "huge",
         "4 GiB or larger", ErrorKind::not_a_document, 0},
        {[] { twdoc::Position::from_bytes("garbage"); }, "", "not a saved position", ErrorKind::bad_position, 0},
        {[&] {
             twdoc::Reader r = letter.reader();
             r.next();
             essay.reader(r.position());
         },
         sample("justified-essay"), "the position belongs to another document", ErrorKind::bad_position, 0},
        {[&] { letter.convert(static_cast<Format>(99)); }, sample("letter"), "no format has the value 99",
         ErrorKind::unknown_format, 0},
    };
    // The superuser may read any file.
    if (geteuid() != 0)
        cases.push_back({[&] { Document::open(locked, {filter(), nullptr}); }, locked, "cannot open: Permission denied",
                         ErrorKind::system, EACCES});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            EXPECT_EQ(std::string(e.what()), c.file.empty() ? e.reason() : c.file + ": " + e.reason());
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.error_number(), c.error_number);
        }
    }
    std::filesystem::remove(locked);
}

// The one table of formats: each found by its name and its extensions, in
// any case, and each writes.
TEST(Formats, OneTableFindsEachByNameAndExtension) {
    struct Case {
        const char *text;
        std::optional<Format> by_name, by_extension;
    };
    const Case cases[] = {
        {"text", Format::text, std::nullopt},
        {"TXT", std::nullopt, Format::text},
        {".txt", std::nullopt, Format::text},
        {"Html", Format::html, Format::html},
        {"htm", std::nullopt, Format::html},
        {".HTM", std::nullopt, Format::html},
        {"markdown", Format::markdown, Format::markdown},
        {"md", std::nullopt, Format::markdown},
        {"trace", Format::trace, Format::trace},
        {"ODT", Format::odt, Format::odt},
        {"fodt", Format::fodt, Format::fodt},
        {"pdf", std::nullopt, std::nullopt},
        {"tw", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"..md", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const twdoc::FormatInfo *n = twdoc::format_by_name(c.text), *e = twdoc::format_by_extension(c.text);
        EXPECT_EQ(n ? std::optional(n->format) : std::nullopt, c.by_name);
        EXPECT_EQ(e ? std::optional(e->format) : std::nullopt, c.by_extension);
    }

    const Document doc = open("letter");
    const auto all = twdoc::formats();
    ASSERT_EQ(all.size(), 6u);
    for (size_t i = 0; i < all.size(); ++i) {
        const twdoc::FormatInfo &f = all[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(static_cast<size_t>(f.format), i);
        EXPECT_STREQ(twdoc::format_name(f.format), f.name);
        EXPECT_STREQ(twdoc::extension(f.format), f.extensions[0]);
        EXPECT_EQ(twdoc::format_by_name(f.name), &f);
        for (const char *ext : f.extensions) EXPECT_EQ(twdoc::format_by_extension(ext), &f) << ext;
        if (!f.available) {
            EXPECT_THROW(doc.convert(f.format), twdoc::Error);
            continue;
        }
        const std::string out = doc.convert(f.format);
        EXPECT_FALSE(out.empty());
        // Text formats are UTF-8 without a NUL; the package is a zip.
        EXPECT_EQ(out.find('\0') != std::string::npos, f.binary);
    }
    EXPECT_STREQ(twdoc::format_name(static_cast<Format>(6)), "unknown");
    EXPECT_STREQ(twdoc::extension(static_cast<Format>(6)), "out");
}

// A counting FileSink hook: twview registers its temporaries so.
struct CountedTemporaries final : twdoc::TemporaryFiles {
    std::vector<std::string> made, linked, committed, removed;
    int create(int dir, std::string &name) override {
        const int fd = TemporaryFiles::create(dir, name);
        if (fd >= 0) made.push_back(name);
        return fd;
    }
    int link(int dir, int fd, std::string &name) override {
        const int error = TemporaryFiles::link(dir, fd, name);
        if (error == 0) linked.push_back(name);
        return error;
    }
    int commit(int dir, const std::string &name, const std::string &target) override {
        committed.push_back(name);
        return TemporaryFiles::commit(dir, name, target);
    }
    void remove(int dir, const std::string &name) override {
        removed.push_back(name);
        TemporaryFiles::remove(dir, name);
    }
};

// Names in `dir`, sorted.
std::vector<std::string> names_in(const std::filesystem::path &dir) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The one rule for where an output goes: written unnamed and linked in
// once complete, or put over the file it replaces through a temporary name
// the program's hook knows of; never a name that would outlive a killed
// process while the output is written; a new file has the mode creat()
// gives under the umask.
TEST(FileSinks, OutputsAppearWholeWithTemporariesNamedOnlyThroughTheHook) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "twdoc-sinks";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Document doc = open("letter");
    const std::string text = doc.convert(Format::text);

    CountedTemporaries hook;
    {  // A new file: unnamed while written, then linked in.
        twdoc::FileSink sink(dir / "out.txt", &hook);
        doc.convert(Format::text, sink);
        EXPECT_TRUE(names_in(dir).empty());
        sink.commit();
    }
    EXPECT_EQ(slurp((dir / "out.txt").string()), text);
    EXPECT_TRUE(hook.made.empty());
    EXPECT_TRUE(hook.linked.empty());

    {  // Replacing one: a name beside it for the moment of the rename.
        twdoc::FileSink sink(dir / "out.txt", &hook);
        sink.write("new");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.txt"});
        sink.commit();
    }
    EXPECT_EQ(slurp((dir / "out.txt").string()), "new");
    ASSERT_EQ(hook.linked.size(), 1u);
    EXPECT_EQ(hook.linked[0].rfind(".out.txt.", 0), 0u) << hook.linked[0];
    EXPECT_EQ(hook.committed, hook.linked);

    {  // Not committed: the file as it was, nothing left.
        twdoc::FileSink sink(dir / "out.txt", &hook);
        sink.write("partial");
    }
    EXPECT_EQ(slurp((dir / "out.txt").string()), "new");
    {  // Nothing written yet: nothing made.
        twdoc::FileSink sink(dir / "never.txt", &hook);
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.txt"});
    EXPECT_TRUE(hook.made.empty());
    EXPECT_TRUE(hook.removed.empty());

    const mode_t before = umask(077);
    doc.convert(Format::text, dir / "private.txt");
    umask(027);
    doc.convert(Format::text, dir / "group.txt");
    umask(before);
    EXPECT_EQ(fs::status(dir / "private.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(dir / "group.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"group.txt", "out.txt", "private.txt"}));
    fs::remove_all(dir);
}

TEST(Events, PagesAndParagraphsInDocumentOrder) {
    const Document doc = open("headers-and-pages");
    Log log;
    doc.read(log);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "begin 0 12240");
    EXPECT_EQ(log.lines.back(), "done");
    // Each page begins once, then ends once, in order; its paragraphs carry
    // its number.
    uint32_t page = 0;
    bool open_page = false;
    for (const auto &l : log.lines) {
        if (l.rfind("page ", 0) == 0) {
            EXPECT_FALSE(open_page) << l;
            EXPECT_EQ(std::stoul(l.substr(5)), page + 1) << l;
            open_page = true;
        } else if (l.rfind("end ", 0) == 0) {
            EXPECT_TRUE(open_page) << l;
            open_page = false;
            ++page;
        } else if (l.rfind("body text", 0) == 0) {
            EXPECT_TRUE(open_page) << "text before its page begins: " << l;
            EXPECT_NE(l.find(" p" + std::to_string(page + 1) + " "), std::string::npos) << l;
        }
    }
    EXPECT_GE(page, 3u);
    // Every page shows the header and its own footer.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "page 2 [Protokoll der Sitzung]"), log.lines.end());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "end 2 [Seite 2]"), log.lines.end());
}

TEST(Events, RunsCarryTheirAttributesAndTabsStayPieces) {
    const Document doc = open("report-with-tables");
    struct Runs final : twdoc::Listener {
        std::vector<std::string> bold, underlined;
        size_t tabs = 0;
        std::vector<twdoc::TabStop> stops;
        void paragraph(const Paragraph &p) override {
            for (const twdoc::Piece &piece : p.content.pieces()) {
                if (piece.kind == twdoc::Piece::tab) {
                    tabs += piece.count;
                    stops = p.format.tabs;
                }
                if (piece.kind != twdoc::Piece::text) continue;
                if (twdoc::has(piece.attrs, SO_ATTR_BOLD)) bold.emplace_back(piece.utf8);
                if (twdoc::has(piece.attrs, SO_ATTR_UNDERLINE)) underlined.emplace_back(piece.utf8);
            }
        }
    } runs;
    doc.read(runs);
    EXPECT_EQ(runs.bold, (std::vector<std::string>{"1. Übersicht", "2. Ausblick"}));
    EXPECT_EQ(runs.underlined.front(), "Region");
    EXPECT_EQ(runs.tabs, 20u);  // five rows of four
    ASSERT_FALSE(runs.stops.empty());
    EXPECT_TRUE(std::any_of(runs.stops.begin(), runs.stops.end(),
                            [](const twdoc::TabStop &s) { return s.kind == SO_TAB_CHAR && s.align_char == ','; }));
}

// Runs of text of many lengths, bold toggled (byte 18) between each two,
// in paragraphs long enough that runs begin, and attributes change, at
// every place in the room the text is stored in, where it fills and where
// it has to grow: each run comes out as one piece with its own attributes
// and its own text, one and two bytes a character.
TEST(Events, RunsOfEveryLengthKeepTheirTextAndAttributes) {
    using Run = std::pair<std::string, bool>;
    std::string bytes;
    std::vector<std::vector<Run>> expected;
    for (int para = 0; para < 8; ++para) {
        std::vector<Run> runs;
        bool bold = false;
        for (int k = 0; k < 40 + 24 * para; ++k) {  // an even number of toggles: plain at the end
            const int length = 1 + (k * 7 + para * 5) % 37;
            std::string utf8;
            for (int c = 0; c < length; ++c) {
                if ((c + k + para) % 5 == 0) {
                    bytes += '\x84';  // a-umlaut in code page 437
                    utf8 += "\u00e4";
                } else {
                    const char letter = static_cast<char>('a' + (c + k) % 26);
                    bytes += letter;
                    utf8 += letter;
                }
            }
            runs.emplace_back(utf8, bold);
            bytes += '\x12';
            bold = !bold;
        }
        bytes += "\x14\r\n";
        expected.push_back(runs);
    }
    bytes += "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\05;/48;#02;\r\r\n";
    twdoc::OpenOptions options{filter(), nullptr};
    options.force = true;
    const Document doc =
        Document::from_bytes(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), "runs", options);
    std::vector<std::vector<Run>> got;
    twdoc::Reader r = doc.reader();
    while (const Paragraph *p = r.next()) {
        if (p->kind != Paragraph::text) continue;
        std::vector<Run> runs;
        for (const twdoc::Piece &piece : p->content.pieces()) {
            EXPECT_EQ(piece.kind, twdoc::Piece::text);
            runs.emplace_back(std::string(piece.utf8), twdoc::has(piece.attrs, SO_ATTR_BOLD));
        }
        got.push_back(runs);
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size()) << "paragraph " << i;
        for (size_t k = 0; k < got[i].size(); ++k) EXPECT_EQ(got[i][k], expected[i][k]) << "paragraph " << i << " run " << k;
    }
}

TEST(Reader, TellsWhatTheEventsTell) {
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const Document doc = open(name);
        struct All final : twdoc::Listener {
            std::vector<std::string> lines, brief;
            void running(const Paragraph &p) override { paragraph(p); }
            void paragraph(const Paragraph &p) override {
                lines.push_back(describe_all(p));
                brief.push_back(describe(p));
            }
        };
        // The reader reads a paragraph a read: in full what the events of
        // such a reading tell, and the same text as reading on at every
        // break (where an in-line type size lasts until the next layout
        // line, not the next read).
        All stop, go_on;
        doc.read(stop, SO_BREAK_STOP);
        doc.read(go_on);
        twdoc::Reader r = doc.reader();
        std::vector<std::string> brief;
        while (const Paragraph *p = r.next()) {
            brief.push_back(describe(*p));
            EXPECT_EQ(describe_all(*p), stop.lines.at(brief.size() - 1));
        }
        EXPECT_EQ(brief, stop.brief);
        EXPECT_EQ(brief, go_on.brief);
        EXPECT_EQ(r.next(), nullptr);  // and stays at the end
    }
}

// A seeded document that changes layouts the way the format in force shows
// after a seek: layouts without indents, without a line height, with only a
// type size or nothing at all, selected in any order (also numbers that name
// no layout), with in-line type sizes, attributes, tabs, running headers and
// page breaks in the text.
std::string mixed_layouts(uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    const auto pick = [&x](uint32_t n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x % n;
    };
    static const char *const rulers[] = {"MR\\05;+0A;/41;", "MR+14;!1E;", "MR;", "MR\\0B;#08;/37;.20;", "MR,28;"};
    static const char *const items[] = {"FJf;LD6;TS12;", "TS10;", "", "FJt;BL12;RP1;", "LD8;"};
    static const char *const words[] = {"Umsatz", "Quartal", "12,50", "und", "Tabelle", "mehr", "als", "Plan"};
    std::string d = "..HEAD1EC Bericht\r\n";
    for (int para = 0; para < 40; ++para) {
        switch (pick(9)) {
            case 0: d += "..LAYOUT00" + std::to_string(1 + pick(5)) + "\r\n"; break;
            case 1: d += pick(2) ? "..LAYOUT250\r\n" : "..LAYOUT009\r\n"; break;  // no such layout
            case 2: d += "..PAGE\r\n"; break;
            case 3: d += "..FOOT1ER Seite " + std::to_string(para) + "\r\n"; break;
            case 4: d += "\r\n"; break;  // an empty paragraph
            default: break;
        }
        const uint32_t n = 2 + pick(12);
        for (uint32_t w = 0; w < n; ++w) {
            switch (pick(8)) {
                case 0: d += "\x12"; break;  // bold on or off
                case 1: d += "\x1c"; break;  // underline on or off
                case 2: d += "\t"; break;
                case 3: d += std::string("\x08\x05\x02") + static_cast<char>(8 + pick(12)) + "\x05\x08"; break;
                default: break;
            }
            d += words[pick(8)];
            d += pick(6) ? " " : "\r\n";
        }
        d += pick(3) ? ".\x14\r\n" : ".\r\n\r\n";
    }
    d += "..LYT ++\r\n+++LIFETREE\r\n";
    for (int k = 0; k < 5; ++k)
        d += "LYT 00" + std::to_string(k + 1) + ";" + rulers[k] + "\r" + items[k] + "\r\n";
    return d;
}

// The samples and documents that select layouts from every window.
std::vector<std::pair<std::string, Document>> reader_documents() {
    std::vector<std::pair<std::string, Document>> docs;
    for (const char *name : kSamples) docs.emplace_back(name, open(name));
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::string bytes = mixed_layouts(seed);
        docs.emplace_back("mixed " + std::to_string(seed),
                          Document::from_bytes(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()),
                                               "mixed.tw", {filter(), nullptr}));
    }
    return docs;
}

TEST(Reader, EveryPositionBringsBackTheRestFormatAndAll) {
    for (const auto &[name, doc] : reader_documents()) {
        SCOPED_TRACE(name);
        twdoc::Reader r = doc.reader();
        std::vector<twdoc::Position> marks;
        std::vector<std::string> all;
        for (;;) {
            marks.push_back(r.position());
            const Paragraph *p = r.next();
            if (!p) break;
            all.push_back(describe_all(*p));
        }
        // Backwards, so that the same reader comes from further on each time.
        for (size_t k = marks.size(); k-- > 0;) {
            // In a fresh reader, in the same reader after reading on, and
            // through the position's bytes.
            twdoc::Reader fresh = doc.reader(marks[k]);
            const std::vector<std::string> rest(all.begin() + static_cast<long>(k), all.end());
            EXPECT_EQ(pull_all(fresh), rest) << "position " << k;
            r.seek(marks[k]);
            EXPECT_EQ(pull_all(r), rest) << "position " << k << " in the same reader";
            const std::string bytes = marks[k].to_bytes();
            EXPECT_EQ(bytes.size(), twdoc::Position::kBytesFixed +
                                        twdoc::Position::kBytesPerTab * marks[k].format().layout.tabs.size());
            twdoc::Reader again = doc.reader(twdoc::Position::from_bytes(bytes));
            EXPECT_EQ(pull_all(again), rest) << "position " << k << " from bytes";
        }
    }
}

// The lines of a paragraph as a program that only counts them sees them:
// each line's width and the characters shown before it, at a few widths.
std::vector<uint64_t> measured(const Paragraph &p) {
    std::vector<uint64_t> out;
    for (const uint32_t columns : {UINT32_MAX, 40u, 21u}) {
        twdoc::LineLayout layout({.max_columns = columns});
        layout.start(p);
        uint64_t width = 0;
        for (; layout.peek(width); layout.skip()) {
            out.push_back(width);
            out.push_back(layout.shown());
        }
        out.push_back(UINT64_MAX);
    }
    return out;
}

TEST(Reader, APositionTakenIntoAnotherIsTheSame) {
    for (const auto &[name, doc] : reader_documents()) {
        SCOPED_TRACE(name);
        twdoc::Reader r = doc.reader();
        // One position reused from paragraph to paragraph, whose tab stops,
        // header and footer change on the way.
        twdoc::Position reused;
        size_t k = 0;
        for (;; ++k) {
            r.position(reused);
            const twdoc::Position made = r.position();
            EXPECT_EQ(reused.to_bytes(), made.to_bytes()) << "paragraph " << k;
            twdoc::Reader a = doc.reader(reused), b = doc.reader(made);
            const auto text = [](const Paragraph *p) { return p ? p->content.plain_text() : std::string("none"); };
            EXPECT_EQ(text(a.header()), text(b.header())) << "paragraph " << k;
            EXPECT_EQ(text(a.footer()), text(b.footer())) << "paragraph " << k;
            if (!r.next()) break;
        }
    }
}

TEST(Reader, SkimmedParagraphsHaveTheLinesOfWholeOnesAndTheSamePositions) {
    std::vector<std::pair<std::string, Document>> docs = reader_documents();
    // Hyphens, hard spaces, letters outside ASCII and a word across two
    // attributes, besides the attributes, tabs and echoes of the others.
    static const char kOdd[] = "..LAYOUT001\r\nEin\x16Wort mit\x00harten\x00Leer\x12zei\x12" "chen, Gr\x81\xE1\x65 "
                               "und\tTab.\x14\r\n..PAGE\r\nDanach \x1cunter\x1c.\x14\r\n"
                               "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\05;/41;\rFJf;\r\n";
    const std::string odd(kOdd, sizeof kOdd - 1);
    docs.emplace_back("odd", Document::from_bytes(std::span(reinterpret_cast<const uint8_t *>(odd.data()), odd.size()),
                                                  "odd.tw", {filter(), nullptr}));
    for (const auto &[name, doc] : docs) {
        SCOPED_TRACE(name);
        twdoc::Reader whole = doc.reader(), skimmed = doc.reader();
        skimmed.skim(true);
        std::vector<twdoc::Position> marks;
        std::vector<std::string> all;
        size_t k = 0, commands = 0, styled = 0;
        for (;; ++k) {
            marks.push_back(skimmed.position());
            EXPECT_EQ(marks.back().to_bytes(), whole.position().to_bytes()) << "paragraph " << k;
            const Paragraph *w = whole.next();
            if (w) all.push_back(describe_all(*w));
            const std::vector<uint64_t> lines = w ? measured(*w) : std::vector<uint64_t>{};
            const Paragraph *s = skimmed.next();
            ASSERT_EQ(s == nullptr, w == nullptr) << "paragraph " << k;
            if (!s) break;
            EXPECT_EQ(s->kind, w->kind) << "paragraph " << k;
            EXPECT_EQ(s->role, w->role) << "paragraph " << k;
            EXPECT_EQ(s->page, w->page) << "paragraph " << k;
            EXPECT_EQ(s->format, w->format) << "paragraph " << k;
            EXPECT_EQ(s->rest_left, w->rest_left) << "paragraph " << k;
            EXPECT_EQ(s->rest_right, w->rest_right) << "paragraph " << k;
            EXPECT_EQ(measured(*s), lines) << "paragraph " << k;
            if (w->role != Paragraph::body) {
                EXPECT_EQ(describe_all(*s), describe_all(*w)) << "a running text comes whole";
                continue;
            }
            for (const twdoc::Piece &piece : w->content.pieces()) {
                commands += piece.kind == twdoc::Piece::command;
                styled += piece.attrs != 0 || piece.type_size != 0;
            }
            for (const twdoc::Piece &piece : s->content.pieces()) {
                EXPECT_NE(piece.kind, twdoc::Piece::command) << "paragraph " << k;
                EXPECT_EQ(piece.attrs, 0) << "paragraph " << k;
                EXPECT_EQ(piece.type_size, 0) << "paragraph " << k;
            }
            // The same text, tabs, hyphens and hard spaces.
            EXPECT_EQ(s->content.plain_text(), w->content.plain_text()) << "paragraph " << k;
        }
        EXPECT_GT(commands + styled, 0u) << "the document has what skimming leaves out";
        // Positions taken skimming bring back whole paragraphs once the
        // skimming stops, in the same reader and in another.
        skimmed.skim(false);
        for (const size_t at : {marks.size() / 2, size_t{0}, marks.size() - 1}) {
            const std::vector<std::string> rest(all.begin() + static_cast<long>(at), all.end());
            skimmed.seek(marks[at]);
            EXPECT_EQ(pull_all(skimmed), rest) << "position " << at;
            twdoc::Reader fresh = doc.reader(marks[at]);
            EXPECT_EQ(pull_all(fresh), rest) << "position " << at;
        }
    }
}

TEST(Reader, KnowsTheRunningHeaderAtAPosition) {
    const Document doc = open("headers-and-pages");
    twdoc::Reader r = doc.reader();
    twdoc::Position on_page_2;
    while (const Paragraph *p = r.next()) {
        if (p->page == 2 && p->role == Paragraph::body && p->kind == Paragraph::text) {
            on_page_2 = r.position();
            break;
        }
    }
    ASSERT_TRUE(on_page_2.valid());
    EXPECT_EQ(on_page_2.page(), 2u);
    twdoc::Reader back = doc.reader(on_page_2);
    ASSERT_NE(back.header(), nullptr);
    EXPECT_EQ(back.header()->content.plain_text(), "Protokoll der Sitzung");
}

// What a stream of the caller's throws: a type of its own, no std::exception.
struct StreamBroke {
    uint64_t after;
};

// A source over bytes that hands out at most seven bytes a read and counts
// what it was asked for, as a slow or chunked stream would; it can be made
// to break after some bytes, or at its first seek, with StreamBroke, a
// twdoc::Error that names no file or std::bad_alloc, and to end early (at
// `ends_at`) while its size stays that of its bytes.
struct Trickle final : twdoc::Source {
    explicit Trickle(std::string b) : bytes(std::move(b)) {}
    size_t read(void *into, size_t size) override {
        const size_t end = std::min(bytes.size(), ends_at);
        const size_t n = std::min({size, size_t{7}, end - std::min(pos, end)});
        std::memcpy(into, bytes.data() + pos, n);
        pos += n;
        read_bytes += n;
        if (fail_after && read_bytes > fail_after) fail();
        return n;
    }
    void fail() const {
        if (starve) throw std::bad_alloc();
        if (as_error) throw twdoc::Error("", "the stream broke");
        throw StreamBroke{fail_after};
    }
    uint64_t seek(int64_t offset, Whence whence) override {
        if (fail_seek) fail();
        const int64_t base = whence == Whence::start ? 0 : whence == Whence::end ? static_cast<int64_t>(bytes.size())
                                                                                  : static_cast<int64_t>(pos);
        pos = static_cast<size_t>(base + offset);
        return pos;
    }
    uint64_t tell() override { return pos; }
    std::string bytes;
    size_t pos = 0;
    uint64_t read_bytes = 0;
    uint64_t fail_after = 0;
    size_t ends_at = SIZE_MAX;
    bool fail_seek = false, as_error = false, starve = false;
};

TEST(Sources, AnyStreamServes) {
    const std::string bytes = slurp(sample("letter"));
    auto own = std::make_unique<Trickle>(bytes);
    const Document doc = Document::open(std::move(own), "stream", {filter(), nullptr});
    EXPECT_EQ(doc.convert(Format::text), slurp(expected("letter", "txt")));
    const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    EXPECT_EQ(Document::from_bytes(raw, "memory", {filter(), nullptr}).convert(Format::text),
              slurp(expected("letter", "txt")));
}

// A document of many paragraphs, as make_samples.py lays one out.
std::string long_document(int paragraphs) {
    std::string d = "..LAYOUT001\r\n";
    for (int i = 0; i < paragraphs; ++i)
        d += "Paragraph " + std::to_string(i) + " holds a line of words to read.\x14\r\n";
    d += "..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n";
    return d;
}

TEST(Sources, WhatAStreamThrowsComesOutAsItWasThrown) {
    // Long enough for the filter to read it again after its first read.
    const std::string bytes = long_document(400);
    struct Case {
        const char *what;
        uint64_t fail_after;  // 0: at the first seek, which opening makes
        std::function<void(const Document &)> call;
    };
    const auto read_on = [](const Document &d) {
        twdoc::Reader r = d.reader();
        while (r.next()) {
        }
    };
    struct Nothing final : twdoc::Listener {
        void paragraph(const Paragraph &) override {}
    };
    const Case cases[] = {
        {"open", 0, [](const Document &) {}},
        {"text", 100, [](const Document &d) { d.convert(Format::text); }},
        {"trace", 100, [](const Document &d) { d.convert(Format::trace); }},
        {"html into a stream", 100, [](const Document &d) { std::ostringstream os; d.convert(Format::html, os); }},
        {"events", 100, [](const Document &d) { Nothing n; d.read(n); }},
        {"reader, early", 100, read_on},
        {"reader, past its first read", static_cast<uint64_t>(bytes.size()) * 5 / 4, read_on},
        {"fingerprint", 1, [](const Document &d) { (void)d.fingerprint(); }},
    };
    for (const Case &c : cases) {
        for (const bool as_error : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (as_error ? ", a twdoc::Error" : ", a type of its own"));
            auto broken = std::make_unique<Trickle>(bytes);
            Trickle &stream = *broken;
            stream.as_error = as_error;
            stream.fail_seek = c.fail_after == 0;
            try {
                const Document doc = Document::open(std::move(broken), "broken-stream", {filter(), nullptr});
                // Counted from after the opening, which reads the document's
                // first and last bytes to know it is one.
                stream.read_bytes = 0;
                stream.fail_after = c.fail_after;
                c.call(doc);
                ADD_FAILURE() << "no error";
            } catch (const StreamBroke &e) {
                EXPECT_FALSE(as_error);
                EXPECT_EQ(e.after, c.fail_after);
            } catch (const twdoc::Error &e) {
                EXPECT_TRUE(as_error) << e.what();
                // Given the document's name, the reason as the stream said it.
                EXPECT_EQ(e.file(), "broken-stream");
                EXPECT_EQ(e.reason(), "the stream broke");
            }
        }
    }
}

// A document is as long as it was when opened: a file cut short while it is
// read, or a stream that ends early, fails the call that met the end, and
// never gives a shorter document.
TEST(Sources, AnInputCutShortWhileItIsReadFailsTheCall) {
    const std::string bytes = long_document(40000);  // about 2 MiB: many windows
    const std::string path = testing::TempDir() + "/twdoc-shrinks.tw";
    struct Nothing final : twdoc::Listener {
        void paragraph(const Paragraph &) override {}
    };
    const std::pair<const char *, std::function<void(const Document &)>> calls[] = {
        {"text", [](const Document &d) { d.convert(Format::text); }},
        {"html", [](const Document &d) { d.convert(Format::html); }},
        {"trace", [](const Document &d) { d.convert(Format::trace); }},
        {"events", [](const Document &d) { Nothing n; d.read(n); }},
        {"reader", [](const Document &d) {
             twdoc::Reader r = d.reader();
             while (r.next()) {
             }
         }},
    };
    const auto changed = [](const std::function<void()> &call, const std::string &name) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            EXPECT_EQ(e.file(), name);
            EXPECT_EQ(e.reason(), "the input changed while it was read");
            EXPECT_EQ(e.kind(), twdoc::ErrorKind::other);
        }
    };
    for (const auto &named : calls) {
        SCOPED_TRACE(named.first);
        const auto &call = named.second;  // a name a lambda can capture
        {
            std::ofstream(path, std::ios::binary) << bytes;
            const Document doc = Document::open(path, {filter(), nullptr});
            std::filesystem::resize_file(path, bytes.size() / 2);
            changed([&] { call(doc); }, path);
        }
        auto stream = std::make_unique<Trickle>(bytes);
        Trickle &trickle = *stream;
        const Document doc = Document::open(std::move(stream), "stream", {filter(), nullptr});
        trickle.ends_at = bytes.size() / 2;
        changed([&] { call(doc); }, "stream");
        changed([&] { (void)doc.fingerprint(); }, "stream");  // its last bytes too
    }
    // Short already when its end is read to know what it is.
    auto stream = std::make_unique<Trickle>(bytes);
    stream->ends_at = bytes.size() - 10;
    changed([&] { Document::open(std::move(stream), "short", {filter(), nullptr}); }, "short");
    std::filesystem::remove(path);
}

// Memory running out in a writer, a listener or a source of the caller's
// fails that one call with an error of its own kind, naming the document;
// the document converts again afterwards.
TEST(Errors, MemoryRunningOutFailsTheCallNotTheDocument) {
    struct Starving final : twdoc::ByteSink {
        void write(std::string_view) override { throw std::bad_alloc(); }
    };
    struct Hungry final : twdoc::Listener {
        void paragraph(const Paragraph &) override {
            if (++seen == 3) throw std::bad_alloc();
        }
        int seen = 0;
    };
    const std::string bytes = long_document(400);
    auto own = std::make_unique<Trickle>(bytes);
    Trickle &stream = *own;
    const Document doc = Document::open(std::move(own), "hungry", {filter(), nullptr});
    const std::string text = doc.convert(Format::text);
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"a byte sink", [&] { Starving s; doc.convert(Format::html, s); }},
        {"a listener", [&] { Hungry h; doc.read(h); }},
        {"the source, converting", [&] {
             stream.starve = true;
             stream.read_bytes = 0;
             stream.fail_after = 1000;
             doc.convert(Format::trace);
         }},
        {"the source, reading", [&] {
             stream.starve = true;
             stream.read_bytes = 0;
             stream.fail_after = 1000;
             twdoc::Reader r = doc.reader();
             while (r.next()) {
             }
         }},
    };
    for (const auto &[what, call] : calls) {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            EXPECT_EQ(e.kind(), twdoc::ErrorKind::out_of_memory);
            EXPECT_EQ(std::string(e.what()), "hungry: out of memory");
            EXPECT_EQ(e.error_number(), 0);
        }
        stream.fail_after = 0;
        EXPECT_EQ(doc.convert(Format::text), text);
    }
}

// A program's own reads that are dear, behind the library's read-ahead
// windows: the filter's thousands of small reads cost a few calls of fill().
TEST(Sources, AWindowedSourceFillsEachWindowOnce) {
    struct Dear final : twdoc::WindowedSource {
        explicit Dear(std::string b) : WindowedSource(b.size()), bytes(std::move(b)) {}
        size_t fill(uint64_t start, uint8_t *into, size_t capacity) override {
            ++fills;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(capacity, bytes.size() - start));
            std::memcpy(into, bytes.data() + start, n);
            return n;
        }
        std::string bytes;
        size_t fills = 0;
    };
    const std::string bytes = long_document(8000);
    auto own = std::make_unique<Dear>(bytes);
    Dear &dear = *own;
    const Document doc = Document::open(std::move(own), "dear", {filter(), nullptr});
    const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    EXPECT_EQ(doc.convert(Format::text), Document::from_bytes(raw, "memory", {filter(), nullptr}).convert(Format::text));
    const size_t windows = bytes.size() / (64 * 1024) + 1;
    EXPECT_GE(dear.fills, windows);
    EXPECT_LE(dear.fills, 4 * windows) << "windows read again and again";
    EXPECT_EQ(dear.seek(0, twdoc::Source::Whence::end), bytes.size());
    try {
        dear.seek(-1, twdoc::Source::Whence::start);
        ADD_FAILURE() << "a seek before the start";
    } catch (const twdoc::Error &e) {
        EXPECT_EQ(e.kind(), twdoc::ErrorKind::other);
    }
}

TEST(Positions, RestoringReadsFromThePositionOnNotFromTheStart) {
    const std::string bytes = long_document(4000);
    auto source = std::make_unique<Trickle>(bytes);
    Trickle &counter = *source;
    const Document doc = Document::open(std::move(source), "long", {filter(), nullptr});
    twdoc::Reader r = doc.reader();
    twdoc::Position late;
    for (int i = 0; r.next(); ++i)
        if (i == 3990) late = r.position();
    ASSERT_TRUE(late.valid());
    // The reader that has its layout index reads from the position on.
    counter.read_bytes = 0;
    r.seek(late);
    const Paragraph *p = r.next();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->content.plain_text().rfind("Paragraph 3990 ", 0), 0u) << p->content.plain_text();
    EXPECT_LT(counter.read_bytes, bytes.size() / 20) << "the restore read most of the document";
    // A new reader builds its index first: one pass over the document, no more.
    counter.read_bytes = 0;
    twdoc::Reader back = doc.reader(late);
    p = back.next();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->content.plain_text().rfind("Paragraph 3990 ", 0), 0u) << p->content.plain_text();
    EXPECT_LT(counter.read_bytes, bytes.size() + bytes.size() / 20);
}

TEST(Positions, ForeignOrDamagedOnesAreRefused) {
    const Document letter = open("letter");
    const Document essay = open("justified-essay");
    twdoc::Reader r = letter.reader();
    r.next();
    r.next();
    const twdoc::Position pos = r.position();
    const auto refused = [](const std::function<void()> &f, const std::string &why) {
        try {
            f();
            ADD_FAILURE() << "accepted: " << why;
        } catch (const twdoc::Error &e) {
            EXPECT_NE(e.reason().find(why), std::string::npos) << e.what();
            EXPECT_EQ(e.kind(), twdoc::ErrorKind::bad_position) << e.what();
        }
    };
    refused([&] { essay.reader(pos); }, "belongs to another document");
    refused([&] { letter.reader(twdoc::Position()); }, "the position is empty");
    // Bytes that to_bytes did not make: another tag (or version of the form),
    // a length that does not fit the number of tab stops, codes out of range,
    // the form before the checksum.
    const std::string bytes = pos.to_bytes();
    const auto changed = [&](size_t at, char value) {
        std::string b = bytes;
        b[at] = value;
        return b;
    };
    const size_t format_at = 24 + twdoc::Position::kBlockSize;
    std::string older = bytes.substr(0, bytes.size() - 8);
    older[7] = '2';
    for (const std::string &b : {changed(0, 'x'), changed(7, '2'), bytes.substr(0, bytes.size() - 1), bytes + '\0',
                                 changed(format_at, 9), changed(format_at + 32, 1), std::string(68, '\0'), older})
        refused([&] { twdoc::Position::from_bytes(b); }, "not a saved position");
    refused([&] { twdoc::Position(std::vector<uint8_t>(43), 1, 1, 0, {}); }, "44 bytes");
    // After a refusal the reader reads on where it was.
    twdoc::Reader same = letter.reader(pos);
    const std::string next = describe_all(*letter.reader(pos).next());
    EXPECT_THROW(same.seek(essay.reader().position()), twdoc::Error);
    const Paragraph *p = same.next();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(describe_all(*p), next);
}

// Damage to a position, in its bytes or in the parts it is made of, leaves
// no trace on the reader that seeks it. For every sample, on a reader that
// has read: each byte of a position's bytes changed is refused (the
// checksum), and each byte of its block changed, or its file position sent
// into the layout area or past the end, is refused or reads from some place
// of the document to its end. Either way, genuine positions sought after it
// read as on a fresh reader.
TEST(Positions, DamagedOnesLeaveNoTraceOnTheReader) {
    for (const char *name : kSamples) {
        SCOPED_TRACE(name);
        const Document doc = open(name);
        const std::string file = slurp(sample(name));
        std::vector<twdoc::Position> marks;  // before each paragraph, and at the end
        std::vector<std::string> all;
        twdoc::Reader straight = doc.reader();
        for (;;) {
            marks.push_back(straight.position());
            const Paragraph *p = straight.next();
            if (!p) break;
            all.push_back(describe_all(*p));
        }
        const size_t n = marks.size();
        twdoc::Reader r = doc.reader();
        for (int i = 0; i < 3; ++i) r.next();
        // The start last: its block, whose first read is still to come,
        // makes the filter build its index again.
        const auto reads_as_fresh = [&](const std::string &after) {
            for (const size_t k : {n / 3, n / 2, n - 1, size_t{0}}) {
                r.seek(marks[k]);
                ASSERT_EQ(pull_all(r), std::vector<std::string>(all.begin() + static_cast<long>(k), all.end()))
                    << "position " << k << " after " << after;
            }
        };
        size_t accepted = 0;
        for (const size_t k : {size_t{0}, n / 2, n - 1}) {
            const twdoc::Position &mark = marks[k];
            const std::string bytes = mark.to_bytes();
            for (size_t i = 0; i < bytes.size(); ++i) {
                for (const int x : {0x01, 0x80, 0xFF}) {
                    std::string b = bytes;
                    b[i] = static_cast<char>(b[i] ^ x);
                    EXPECT_THROW(twdoc::Position::from_bytes(b), twdoc::Error) << "byte " << i << " of position " << k;
                }
            }
            std::vector<std::pair<std::string, std::array<uint8_t, twdoc::Position::kBlockSize>>> blocks;
            for (size_t i = 0; i < twdoc::Position::kBlockSize; ++i) {
                for (const int x : {0x01, 0x80, 0xFF}) {
                    std::array<uint8_t, twdoc::Position::kBlockSize> b = mark.block();
                    b[i] = static_cast<uint8_t>(b[i] ^ x);
                    blocks.emplace_back("block byte " + std::to_string(i) + " ^ " + std::to_string(x), b);
                }
            }
            const size_t area = file.find("+++LIFETREE");
            ASSERT_NE(area, std::string::npos);
            for (const size_t at : {area, area + 11, file.size() - 1, file.size(), file.size() + 1, size_t{0xFFFFFFFF}}) {
                std::array<uint8_t, twdoc::Position::kBlockSize> b = mark.block();
                const auto at32 = static_cast<uint32_t>(at);
                std::memcpy(b.data(), &at32, sizeof at32);  // the filter's file position
                blocks.emplace_back("block sent to " + std::to_string(at), b);
            }
            for (const auto &[what, b] : blocks) {
                const std::string after = what + " of position " + std::to_string(k);
                bool refused = false;
                try {
                    r.seek(twdoc::Position(b, mark.fingerprint(), mark.page(), mark.skip(), mark.format()));
                } catch (const twdoc::Error &) {
                    refused = true;
                }
                if (!refused) {
                    ++accepted;
                    try {
                        while (const Paragraph *p = r.next())
                            ASSERT_TRUE(p->format.align >= SO_ALIGN_LEFT && p->format.align <= SO_ALIGN_JUSTIFY)
                                << after;
                    } catch (const twdoc::Error &e) {
                        ADD_FAILURE() << after << ": " << e.what();
                    }
                }
                reads_as_fresh(after);
                if (HasFatalFailure()) return;
            }
        }
        EXPECT_GT(accepted, 0u);
    }
}

TEST(Threads, DocumentsConvertOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<std::string> got(16), want(16);
    for (size_t t = 0; t < got.size(); ++t) {
        const char *name = kSamples[t % std::size(kSamples)];
        want[t] = slurp(expected(name, "txt"));
        threads.emplace_back([&, t, name] {
            for (int k = 0; k < 5; ++k) got[t] = open(name).convert(Format::text);
        });
    }
    for (auto &th : threads) th.join();
    EXPECT_EQ(got, want);
}

TEST(Filter, LinkedIntoTheProgram) {
    const auto linked = twdoc::Filter::linked(&VwGetRtns);
    EXPECT_EQ(linked->path(), "");
    EXPECT_EQ(linked->identity().rfind("built ", 0), 0u);
    const Document doc = Document::open(sample("letter"), {linked, nullptr});
    EXPECT_EQ(doc.convert(Format::trace), slurp(expected("letter", "trace")));
}

// What a file is, told from its first 64 KiB and its last MiB, and the one
// rule every opening follows: no document is opened unless forced.
TEST(Identify, TellsADocumentFromEmptyTruncatedAndOtherFiles) {
    using Kind = twdoc::Identity::Kind;
    const std::string letter = slurp(sample("letter"));
    const size_t area = letter.find("+++LIFETREE");
    const size_t last_definition = letter.rfind("LYT ");
    ASSERT_NE(area, std::string::npos);
    // Over a MiB of text, so the head and the tail are read apart.
    const std::string big = long_document(50000);
    ASSERT_GT(big.size(), size_t{1} << 21);
    // A layout area longer than the last 64 KiB.
    std::string long_area = long_document(10);
    for (int i = 0; i < 3000; ++i) long_area += "LYT 002;MR\\05;/41;\rFJt;LD6;TS10;\r\n";
    const std::string missing = "truncated: the layout area at its end is missing";
    const std::string no_definition = "truncated: its layout area holds no layout definition";
    const std::string cut_off = "truncated: its last layout definition is cut off";
    const std::string foreign = "not a TotalWord document: it has no layout area";
    struct Case {
        const char *what;
        std::string bytes;
        Kind kind;
        std::string reason;
        uint64_t layout_area;  // npos: the size
    };
    constexpr uint64_t kSize = ~uint64_t{0};
    const Case cases[] = {
        {"a document", letter, Kind::document, "", area},
        {"a document with DOS end-of-file bytes", letter + "\x1a\x1a", Kind::document, "", area},
        {"a document of a few MiB", big, Kind::document, "", big.find("+++LIFETREE")},
        {"a long layout area", long_area, Kind::document, "", long_area.find("+++LIFETREE")},
        {"an empty file", "", Kind::empty, "empty: not a TotalWord document", 0},
        {"cut within the text", letter.substr(0, 120), Kind::truncated, missing, kSize},
        {"cut before the layout area", letter.substr(0, letter.find("..LYT ")), Kind::truncated, missing, kSize},
        {"cut within the marker", letter.substr(0, area + 5), Kind::truncated, missing, kSize},
        {"cut after the marker", letter.substr(0, area + 13), Kind::truncated, no_definition, area},
        {"cut within the last definition", letter.substr(0, last_definition + 12), Kind::truncated, cut_off, area},
        {"cut before the last line end", letter.substr(0, letter.size() - 3), Kind::truncated, cut_off, area},
        {"a document of a few MiB, cut", big.substr(0, big.size() / 2), Kind::truncated, missing, kSize},
        {"a PDF", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n", Kind::not_document,
         foreign, kSize},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20), Kind::not_document, foreign, kSize},
        {"a gzip file", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\xcb\x48\xcd\xc9\xc9\x07\0", 17),
         Kind::not_document, foreign, kSize},
        {"an ODT", std::string("PK\x03\x04\x14\0\0\0\0\0", 10) + "mimetypeapplication/vnd.oasis.opendocument.text",
         Kind::not_document, foreign, kSize},
        {"plain text", "Dear Sir,\r\nthank you for your letter.\r\n", Kind::not_document, foreign, kSize},
    };
    const std::string dir = testing::TempDir() + "/identify";
    std::filesystem::create_directories(dir);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size());
        const std::string path = dir + "/file";
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto source = twdoc::Source::memory(bytes);
        source->seek(3, twdoc::Source::Whence::start);
        const twdoc::Identity from_source = twdoc::identify(*source);
        EXPECT_EQ(source->tell(), 0u);  // back at the start
        for (const twdoc::Identity &id : {from_source, twdoc::identify(bytes), twdoc::identify(path)}) {
            EXPECT_EQ(id.kind, c.kind);
            EXPECT_EQ(id.reason, c.reason);
            EXPECT_EQ(id.size, c.bytes.size());
            EXPECT_EQ(id.layout_area, c.layout_area == kSize ? c.bytes.size() : c.layout_area);
            EXPECT_EQ(static_cast<bool>(id), c.kind == Kind::document);
        }
        // Opening refuses it with that line, naming the file; forced, it opens
        // and converts, and remembers what it is.
        try {
            const Document doc = Document::from_bytes(bytes, "file.tw", {filter(), nullptr});
            EXPECT_EQ(c.kind, Kind::document);
            EXPECT_EQ(doc.identity().kind, Kind::document);
        } catch (const twdoc::NotADocumentError &e) {
            EXPECT_NE(c.kind, Kind::document);
            EXPECT_EQ(std::string(e.what()), "file.tw: " + c.reason);
            EXPECT_EQ(e.identity().kind, c.kind);
        }
        const Document forced = Document::from_bytes(bytes, "file.tw", {filter(), nullptr, true});
        EXPECT_EQ(forced.identity().reason, c.reason);
        EXPECT_NO_THROW(forced.convert(Format::text));
    }
    EXPECT_STREQ(twdoc::kind_name(Kind::not_document), "not a document");
    // Every way of opening refuses, a nameless one too, and an unreadable
    // file says why it cannot be read rather than what it is.
    const auto empty = std::span<const uint8_t>();
    EXPECT_THROW(Document::from_bytes(empty, "", {filter(), nullptr}), twdoc::NotADocumentError);
    EXPECT_THROW(Document::open(dir + "/file", {filter(), nullptr}), twdoc::NotADocumentError);
    EXPECT_THROW(Document::open(twdoc::Source::memory(empty), "x", {filter(), nullptr}), twdoc::NotADocumentError);
    try {
        twdoc::identify(dir + "/missing");
        ADD_FAILURE() << "no error";
    } catch (const twdoc::Error &e) {
        EXPECT_EQ(e.file(), dir + "/missing");
        EXPECT_EQ(e.reason().rfind("cannot open: ", 0), 0u) << e.reason();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// What a text-mode transfer (an ASCII-mode FTP, dos2unix) makes of a file:
// every CR LF a line feed; a CR alone stays.
std::string text_mode(const std::string &dos) {
    std::string out;
    for (size_t i = 0; i < dos.size(); ++i)
        if (!(dos[i] == '\r' && i + 1 < dos.size() && dos[i + 1] == '\n')) out += dos[i];
    return out;
}

// What `tr -d '\r'` makes of it: no CR at all, so the one that ends a layout
// definition's ruler line is gone as well.
std::string without_crs(const std::string &dos) {
    std::string out = dos;
    std::erase(out, '\r');
    return out;
}

// LF line ends made CR LF.
std::string crlf(const std::string &unix_bytes) {
    std::string dos;
    for (const char c : unix_bytes) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return dos;
}

std::span<const uint8_t> bytes_of(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

}  // namespace

// A document that went through a text-mode transfer reads as the document it
// was, in every format, with its fingerprint and positions; one left as it
// is loses the first character after every paragraph end.
TEST(TextMode, TransferredDocumentsReadAsTheyWere) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "twdoc-text-mode";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::pair<std::string, std::string>> documents;
    for (const char *name : kSamples) documents.emplace_back(name, slurp(sample(name)));
    documents.emplace_back("long", long_document(3000));  // windows after the first
    // A line end at the edges of the blocks the mending counts in (64 KiB of
    // the file) and of the windows it is read through (64 KiB of the
    // mended bytes).
    for (const int shift : {-2, -1, 0, 1, 2}) {
        std::string unix_bytes = "..LAYOUT001\n";
        unix_bytes.append(static_cast<size_t>(65536 + shift - 1) - unix_bytes.size(), 'x');
        unix_bytes += "\x14\n";
        unix_bytes.append(static_cast<size_t>(2 * 65536 + shift - 1) - unix_bytes.size(), 'y');
        unix_bytes += "\x14\nEnd.\x14\n..LYT ++\n+++LIFETREE\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\n";
        documents.emplace_back("edge" + std::to_string(shift), crlf(unix_bytes));
    }
    // Layout definitions `from` to `to`, as TotalWord writes them.
    const auto definitions = [](int from, int to) {
        std::string area;
        for (int n = from; n <= to; ++n) {
            char number[4];
            std::snprintf(number, sizeof number, "%03d", n);
            area += std::string("LYT ") + number + ";MR\\0" + "123456789"[n % 9] + ";#02;+" +
                    std::to_string(10 + n % 30) + ";.1C;<2A;!30;/41;@20;\rFJ" + (n % 2 ? "t" : "f") + ";FDf;LD6;TS" +
                    std::to_string(8 + n % 9) + ";RP0.5;\r\n";
        }
        return area;
    };
    // The CR that ends a ruler line at those edges too: it sits at 64 KiB +
    // `shift` of the document, and its item line at 64 KiB + `shift` - 6 of
    // the file once every CR is deleted. The definitions after it reach past
    // 128 KiB, where the filter reads them through a window that begins in
    // the second block.
    for (const int shift : {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}) {
        const std::string head = "..LAYOUT002\r\n";
        const std::string area =
            "\x14\r\n..LAYOUT990\r\nThe last.\x14\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 002;MR\\01;#04;+0A;/41;";
        std::string dos = head + std::string(static_cast<size_t>(65536 + shift) - head.size() - area.size(), 'w');
        dos += area + "\rFJt;LD6;TS12;RP1;\r\nLYT 003;MR\\05;/30;\rFJf;TS10;\r\n" + definitions(4, 996);
        documents.emplace_back("ruler-edge" + std::to_string(shift), dos);
    }
    // A layout area of more than 64 KiB, each definition applied in turn.
    {
        std::string text = "..LAYOUT001\r\n";
        for (int n = 1; n <= 996; n += 7) {
            char number[4];
            std::snprintf(number, sizeof number, "%03d", n);
            text += std::string("..LAYOUT") + number + "\r\nLayout " + number + " holds this.\x14\r\n";
        }
        documents.emplace_back("many-definitions", text + "..LYT ++\r\n+++LIFETREE\r\n" + definitions(1, 996));
    }
    const std::pair<const char *, std::string (*)(const std::string &)> transfers[] = {{"dos2unix", text_mode},
                                                                                       {"tr -d '\\r'", without_crs}};
    for (const auto &[name, dos] : documents) {
        const Document original = Document::from_bytes(bytes_of(dos), name + ".tw", {filter(), nullptr});
        EXPECT_FALSE(original.mended());
        EXPECT_FALSE(twdoc::identify(bytes_of(dos)).text_mode_line_ends);
        twdoc::ConvertOptions o;
        o.title = name + ".tw";
        std::vector<std::pair<twdoc::ConvertOptions, std::pair<Format, std::string>>> outputs;
        for (const twdoc::FormatInfo &f : twdoc::formats())
            for (const bool show : {false, true})
                if (f.available) {
                    o.show_commands = show;
                    outputs.push_back({o, {f.format, original.convert(f.format, o)}});
                }
        for (const auto &[how, transfer] : transfers) {
            SCOPED_TRACE(name + " through " + how);
            const std::string unix_bytes = transfer(dos);
            ASSERT_LT(unix_bytes.size(), dos.size());
            const fs::path path = dir / (name + ".tw");
            std::ofstream(path, std::ios::binary) << unix_bytes;
            const twdoc::Identity id = twdoc::identify(path);
            EXPECT_EQ(id.kind, twdoc::Identity::Kind::document);
            EXPECT_TRUE(id.text_mode_line_ends);
            EXPECT_EQ(id.size, unix_bytes.size());

            const Document mended = Document::open(path, {filter(), nullptr});
            EXPECT_TRUE(mended.mended());
            EXPECT_EQ(mended.size(), dos.size());
            EXPECT_EQ(mended.fingerprint(), original.fingerprint());
            for (const auto &[options, output] : outputs)
                EXPECT_EQ(mended.convert(output.first, options), output.second)
                    << twdoc::format_name(output.first) << (options.show_commands ? " with commands" : "");
            // A position of the original reads the same in the mended copy.
            twdoc::Reader r = original.reader();
            for (int i = 0; i < 5 && r.next(); ++i) {
            }
            twdoc::Reader m = mended.reader(r.position());
            EXPECT_EQ(pull_all(m), pull_all(r));

            // Read as its bytes are, it is another text.
            const Document as_is = Document::open(path, {filter(), nullptr, false, false});
            EXPECT_FALSE(as_is.mended());
            EXPECT_EQ(as_is.size(), unix_bytes.size());
            EXPECT_NE(as_is.convert(Format::text), original.convert(Format::text));
        }
    }
    // Files that have CR LF, or no line end where a document has one, are
    // taken as they are.
    const std::string letter = slurp(sample("letter"));
    const std::string mixed = text_mode(letter.substr(0, letter.size() / 2)) + letter.substr(letter.size() / 2);
    for (const std::string &bytes : {letter, mixed, std::string("Dear Sir,\nthank you.\n"), std::string()}) {
        EXPECT_FALSE(twdoc::identify(bytes_of(bytes)).text_mode_line_ends) << bytes;
        EXPECT_FALSE(Document::from_bytes(bytes_of(bytes), "x", {filter(), nullptr, true}).mended());
    }
    // A truncated one is told as truncated, and mended when forced.
    const std::string cut = text_mode(letter.substr(0, letter.find("..LYT ")));
    const twdoc::Identity cut_id = twdoc::identify(bytes_of(cut));
    EXPECT_EQ(cut_id.kind, twdoc::Identity::Kind::truncated);
    EXPECT_TRUE(cut_id.text_mode_line_ends);
    EXPECT_TRUE(Document::from_bytes(bytes_of(cut), "x", {filter(), nullptr, true}).mended());
    EXPECT_NE(std::string(twdoc::mended_notice()).find("text-mode transfer"), std::string::npos);
    fs::remove_all(dir);
}

// A layout definition whose ruler line lost the CR that ends it gets it back
// before its item line, where the ruler's entries (a marker, up to two column
// digits, ';') meet the item line's first letter pair: only in the layout
// area, and nowhere the grammar does not say so.
TEST(TextMode, RulerLinesGetTheirCrBackWhereTheirGrammarSaysSo) {
    const std::string text = "..LAYOUT001\nText such as LYT 001;MR\\01;/41;FJt;TS9; stays.\x14\n..LYT ++\n+++LIFETREE\n";
    const struct {
        const char *what;
        const char *area;     // in the file
        const char *read_as;  // LF read as CR LF
    } cases[] = {
        {"a ruler line that lost its CR", "LYT 001;MR\\01;#04;+0A;+14;/41;FJt;LD6;TS12;RP1;\n",
         "LYT 001;MR\\01;#04;+0A;+14;/41;\rFJt;LD6;TS12;RP1;\n"},
        {"every marker, with none, one or two digits", "LYT 001;MR<;!1;.26;,32;+3C;#02;@20;\\01;/41;FJt;TS10;\n",
         "LYT 001;MR<;!1;.26;,32;+3C;#02;@20;\\01;/41;\rFJt;TS10;\n"},
        {"an empty ruler line", "LYT 001;MRFJt;TS12;RP0.5;\n", "LYT 001;MR\rFJt;TS12;RP0.5;\n"},
        {"a lower-case pair", "LYT 001;MR\\01;/41;fjt;TS12;\n", "LYT 001;MR\\01;/41;\rfjt;TS12;\n"},
        {"each definition", "LYT 001;MR\\01;/41;FJt;TS12;\nLYT 002;MR\\05;FJf;\n",
         "LYT 001;MR\\01;/41;\rFJt;TS12;\nLYT 002;MR\\05;\rFJf;\n"},
        {"one that kept its CR", "LYT 001;MR\\01;/41;\rFJt;TS12;\n", "LYT 001;MR\\01;/41;\rFJt;TS12;\n"},
        {"a ruler line alone", "LYT 001;MR\\01;/41;\nLYT 002;MR\\05;FJt;\n", "LYT 001;MR\\01;/41;\nLYT 002;MR\\05;\rFJt;\n"},
        {"three column digits", "LYT 001;MR\\01;+0AB;FJt;TS12;\n", "LYT 001;MR\\01;+0AB;FJt;TS12;\n"},
        {"a digit no column has", "LYT 001;MR\\01;+0G;FJt;TS12;\n", "LYT 001;MR\\01;+0G;FJt;TS12;\n"},
        {"a single letter", "LYT 001;MR\\01;/41;F;TS12;\n", "LYT 001;MR\\01;/41;F;TS12;\n"},
        {"a blank before the item line", "LYT 001;MR\\01;/41; FJt;TS12;\n", "LYT 001;MR\\01;/41; FJt;TS12;\n"},
        {"another mark than MR", "LYT 001;MX\\01;/41;FJt;TS12;\n", "LYT 001;MX\\01;/41;FJt;TS12;\n"},
        {"past the end-of-file byte", "LYT 001;MR\\01;FJt;\n\x1aLYT 002;MR\\05;FJt;\n",
         "LYT 001;MR\\01;\rFJt;\n\x1aLYT 002;MR\\05;FJt;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = text + c.area;
        const std::string original = crlf(text + c.read_as);
        // (forced: a definition of another mark is none)
        const Document mended = Document::from_bytes(bytes_of(file), "x.tw", {filter(), nullptr, true});
        const Document as_it_was = Document::from_bytes(bytes_of(original), "x.tw", {filter(), nullptr, true});
        EXPECT_TRUE(mended.mended());
        EXPECT_FALSE(as_it_was.mended());
        EXPECT_EQ(mended.size(), original.size());
        EXPECT_EQ(mended.fingerprint(), as_it_was.fingerprint());
        EXPECT_EQ(mended.convert(Format::trace), as_it_was.convert(Format::trace));
    }
}

// What a file of endless broken definitions makes the mend keep is bounded:
// the item lines beyond 65536 of them are left as they are.
TEST(TextMode, RulerLinesBeyondAnyDocumentsCountAreLeftAsTheyAre) {
    constexpr size_t kMost = size_t{1} << 16;
    const std::string text = "..LAYOUT001\nText.\x14\n..LYT ++\n+++LIFETREE\n";
    const std::string broken = "LYT 001;MR\\01;FJt;\n";
    std::string file = text;
    for (size_t i = 0; i < kMost + 3; ++i) file += broken;
    const Document mended = Document::from_bytes(bytes_of(file), "x.tw", {filter(), nullptr, true});
    ASSERT_TRUE(mended.mended());
    const uint64_t line_feeds = static_cast<uint64_t>(std::count(file.begin(), file.end(), '\n'));
    EXPECT_EQ(mended.size(), file.size() + line_feeds + kMost);
}

// Output names keep what tells the inputs apart: only the documents' own
// extension gives way to the format's.
TEST(Names, OutputsKeepEveryExtensionButTheDocumentsOwn) {
    const struct {
        const char *input;
        Format format;
        const char *output;
    } cases[] = {
        {"letter.tw", Format::text, "letter.txt"},
        {"docs/letter.tw", Format::html, "letter.html"},
        {"LETTER.TW", Format::markdown, "LETTER.md"},
        {"a.Tw", Format::odt, "a.odt"},
        {"BRIEF.001", Format::text, "BRIEF.001.txt"},
        {"/old/BRIEF.002", Format::text, "BRIEF.002.txt"},
        {"notes", Format::trace, "notes.trace"},
        {"report.doc", Format::fodt, "report.doc.fodt"},
        {"archive.tw.bak", Format::text, "archive.tw.bak.txt"},
        {".tw", Format::text, ".tw.txt"},
        {"dir.d/file", Format::text, "file.txt"},
        {"-", Format::html, "stdin.html"},
    };
    for (const auto &c : cases) EXPECT_EQ(twdoc::output_name(c.input, c.format), c.output) << c.input;
}

// Each command line of the document is a command of its own, in the model
// and in every format that shows them.
TEST(Commands, EachCommandLineIsOneCommand) {
    const Document letter = open("letter");
    twdoc::Reader r = letter.reader();
    std::vector<std::string> commands;
    while (const Paragraph *p = r.next()) {
        if (p->kind != Paragraph::command) continue;
        for (const twdoc::Piece &piece : p->content.pieces()) commands.emplace_back(piece.utf8);
        break;
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"..HEAD1ER", "..FOOT1EC", "..LAYOUT002"}));
    twdoc::ConvertOptions o;
    o.show_commands = true;
    EXPECT_NE(letter.convert(Format::text, o).find("\n..HEAD1ER\n..FOOT1EC\n..LAYOUT002\n"), std::string::npos);
    EXPECT_NE(letter.convert(Format::html, o)
                  .find("<span class=\"l\"><span class=\"cmd\">..HEAD1ER</span></span><span class=\"l\"><span "
                        "class=\"cmd\">..FOOT1EC</span></span><span class=\"l\"><span class=\"cmd\">..LAYOUT002<"),
              std::string::npos);
    if (twdoc::format_by_name("markdown")->available) {
        EXPECT_NE(letter.convert(Format::markdown, o).find("..HEAD1ER  \n..FOOT1EC  \n..LAYOUT002\n"), std::string::npos);
    }
    if (twdoc::format_by_name("fodt")->available) {
        const std::string fodt = letter.convert(Format::fodt, o);
        EXPECT_NE(fodt.find("..HEAD1ER</text:span><text:line-break/>"), std::string::npos);
        EXPECT_NE(fodt.find("..FOOT1EC</text:span><text:line-break/>"), std::string::npos);
    }
    // A triple-dot line echoes its eight bytes as one command.
    const Document pages = open("headers-and-pages");
    twdoc::Reader h = pages.reader();
    const Paragraph *first = h.next();
    ASSERT_NE(first, nullptr);
    const auto pieces = first->content.pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].utf8, "...ABLAGE07");
}

// An output never replaces the document's own file, by its name or through
// links; a directory is no output.
TEST(FileSinks, NeverWriteOntoTheInputNorADirectory) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "twdoc-own";
    fs::remove_all(dir);
    fs::create_directories(dir / "empty");
    const std::string letter = slurp(sample("letter"));
    std::ofstream(dir / "v.tw", std::ios::binary) << letter;
    fs::create_hard_link(dir / "v.tw", dir / "hard.html");
    fs::create_symlink("v.tw", dir / "soft.html");
    const Document doc = Document::open(dir / "v.tw", {filter(), nullptr});
    ASSERT_TRUE(doc.file_id());
    EXPECT_EQ(doc.file_id(), twdoc::FileId::of(dir / "hard.html"));
    for (const char *name : {"v.tw", "hard.html", "soft.html"}) {
        SCOPED_TRACE(name);
        try {
            doc.convert(Format::html, dir / name);
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            EXPECT_EQ(e.file(), (dir / name).string());
            EXPECT_EQ(e.reason(), "cannot write: it is the input itself; nothing written");
            EXPECT_EQ(e.kind(), twdoc::ErrorKind::other);
        }
        EXPECT_EQ(slurp((dir / "v.tw").string()), letter);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "soft.html")));
    // Another document may be written there.
    const Document bytes = Document::from_bytes(bytes_of(letter), "v.tw", {filter(), nullptr});
    EXPECT_FALSE(bytes.file_id());
    for (const char *name : {"empty", "empty/", "nowhere/"}) {
        SCOPED_TRACE(name);
        try {
            bytes.convert(Format::text, dir / name);
            ADD_FAILURE() << "no error";
        } catch (const twdoc::Error &e) {
            EXPECT_EQ(e.reason(), "cannot write: Is a directory");
            EXPECT_EQ(e.error_number(), EISDIR);
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "empty"));
    fs::remove_all(dir);
}

// Links as outputs: a dangling one is kept and its file made; one that
// anyone could have planted in a shared sticky directory is followed only
// when it is the process's own or the directory owner's.
TEST(FileSinks, LinksAreFollowedOnlyWhereTheyAreTrusted) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "twdoc-links";
    fs::remove_all(dir);
    fs::create_directories(dir / "shared");
    const Document doc = open("letter");
    const std::string text = doc.convert(Format::text);

    fs::create_symlink("made.txt", dir / "dangling.txt");
    doc.convert(Format::text, dir / "dangling.txt");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling.txt")));
    EXPECT_EQ(slurp((dir / "made.txt").string()), text);
    fs::create_symlink("dangling.txt", dir / "chain.txt");  // through a link to a link
    doc.convert(Format::text, dir / "chain.txt");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"chain.txt", "dangling.txt", "made.txt", "shared"}));

    // A sticky directory that others may write, as /tmp; the process's own
    // link there is followed.
    const fs::path shared = dir / "shared";
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    { std::ofstream(dir / "victim") << "keep"; }
    fs::create_symlink("../victim", shared / "mine.txt");
    doc.convert(Format::text, shared / "mine.txt");
    EXPECT_EQ(slurp((dir / "victim").string()), text);
    { std::ofstream(dir / "victim") << "keep"; }
    if (geteuid() != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "a link owned by another user needs the superuser to make";
    }
    fs::create_symlink("../victim", shared / "planted.txt");
    ASSERT_EQ(lchown((shared / "planted.txt").c_str(), 65534, 65534), 0);
    try {
        doc.convert(Format::text, shared / "planted.txt");
        ADD_FAILURE() << "no error";
    } catch (const twdoc::Error &e) {
        EXPECT_EQ(e.error_number(), EACCES);
    }
    EXPECT_EQ(slurp((dir / "victim").string()), "keep");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared / "planted.txt")));
    // The directory's owner's link is trusted as the kernel trusts it.
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    doc.convert(Format::text, shared / "planted.txt");
    EXPECT_EQ(slurp((dir / "victim").string()), text);
    fs::remove_all(dir);
}

// A replaced file keeps its owner and group where the process may set them
// (the superuser: any; only it can make files of other users to test with).
TEST(FileSinks, ReplacedFilesKeepTheirOwner) {
    namespace fs = std::filesystem;
    if (geteuid() != 0) GTEST_SKIP() << "files of other users need the superuser";
    const fs::path dir = fs::path(testing::TempDir()) / "twdoc-owner";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "theirs.txt";
    { std::ofstream(out) << "old"; }
    ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(out.c_str(), 0600), 0);
    const Document doc = open("letter");
    doc.convert(Format::text, out);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(slurp(out.string()), doc.convert(Format::text));
    doc.convert(Format::text, dir / "new.txt");  // a new one is the process's
    ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    fs::remove_all(dir);
}

// The output's directory is held from the first write: moved meanwhile, it
// gets the output all the same, and no temporary is left anywhere.
TEST(FileSinks, AMovedDirectoryGetsTheOutputAndKeepsNoTemporary) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(testing::TempDir()) / "twdoc-moved";
    fs::remove_all(base);
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "new");
        fs::create_directories(base / "out");
        if (replace) std::ofstream(base / "out" / "a.txt") << "old";
        CountedTemporaries hook;
        {
            twdoc::FileSink sink(base / "out" / "a.txt", &hook);
            sink.write("first half, ");
            fs::rename(base / "out", base / "moved");
            sink.write("second half");
            sink.commit();
        }
        EXPECT_FALSE(fs::exists(base / "out"));
        EXPECT_EQ(slurp((base / "moved" / "a.txt").string()), "first half, second half");
        EXPECT_EQ(names_in(base / "moved"), std::vector<std::string>{"a.txt"});
        {  // Dropped after the move: nothing left either.
            twdoc::FileSink sink(base / "moved" / "b.txt", &hook);
            sink.write("partial");
            fs::rename(base / "moved", base / "again");
        }
        EXPECT_EQ(names_in(base / "again"), std::vector<std::string>{"a.txt"});
        fs::remove_all(base);
    }
}
