// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "writers/registry.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>

#include "writers/html_writer.h"
#include "writers/markdown_writer.h"
#if TWDOC_HAVE_ODT
#include "writers/odt_writer.h"
#endif
#include "writers/text_writer.h"
#include "writers/trace_writer.h"

namespace twdoc {

namespace {

// Chooses the writer for a format and settles what surrounds a conversion: the output file's name
// and whether the memory suffices. One constant table, kRows, drives it: lookups by value index it
// directly, while lookups by name or extension scan a copy of its infos without regard to case. A
// caller gets a row from writer_for, which throws for an unknown or unbuilt format, and can hand
// that row to check_memory before converting. The row's events function then returns a listener to
// feed, or its calls function runs the reading itself.
constexpr const char *kText[] = {"txt"};
constexpr const char *kHtml[] = {"html", "htm"};
constexpr const char *kMarkdown[] = {"md", "markdown"};
constexpr const char *kTrace[] = {"trace"};
constexpr const char *kOdt[] = {"odt"};
constexpr const char *kFodt[] = {"fodt"};

#if TWDOC_HAVE_ODT
// flat is a template parameter, not an argument, so that each instance has the plain function
// pointer type of WriterRow::events.
template <bool flat>
std::unique_ptr<Listener> odt(const WriterArgs &a) {
    return std::make_unique<OdtWriter>(a.sink, flat, a.options, a.name);
}
// Peak memory per byte of document of twview --format odt on the
// markup-heavy benchmark documents (bench/run_formats.py), rounded up:
// libodfgen's elements of the whole body, held until its end.
constexpr uint32_t kOdtMemoryPerByte = 36;
#else
constexpr const char *kNoOdt = "this build has no ODT writer (it needs librevenge, libodfgen and libzip)";
#endif

// In the order of Format's values.
constexpr WriterRow kRows[] = {
    {.info = {Format::text, "text", "UTF-8 plain text", kText, false, false, true},
     .events = [](const WriterArgs &a) -> std::unique_ptr<Listener> {
         return std::make_unique<TextWriter>(a.out, a.options.show_commands, a.options.keep_tabs);
     }},
    {.info = {Format::html, "html", "one standalone HTML page per document", kHtml, false, false, true},
     .events = [](const WriterArgs &a) -> std::unique_ptr<Listener> {
         return std::make_unique<HtmlWriter>(a.out, a.options.title.empty() ? a.name : a.options.title,
                                             a.options.show_commands);
     }},
    {.info = {Format::markdown, "markdown", "GitHub-flavoured Markdown", kMarkdown, false, false, TWDOC_HAVE_CMARK != 0},
     .events = [](const WriterArgs &a) -> std::unique_ptr<Listener> {
         return std::make_unique<MarkdownWriter>(a.out, a.options.show_commands, a.options.markdown_headers);
     },
     .missing = TWDOC_HAVE_CMARK ? nullptr : "this build of the library has no Markdown writer (cmark-gfm was not found)"},
    {.info = {Format::trace, "trace", "one line per output call", kTrace, false, true, true},
     .calls =
         [](const WriterArgs &a, const CallFeed &feed) {
             // The writer lives on the stack because feed runs the whole reading before it
             // returns; an events row instead hands its listener back to be fed later.
             TraceWriter trace(a.out);
             feed(trace);
         }},
#if TWDOC_HAVE_ODT
    {.info = {Format::odt, "odt", "an OpenDocument text for office suites", kOdt, true, false, true},
     .events = &odt<false>,
     .reads_on = true,
     .memory_per_byte = kOdtMemoryPerByte},
    {.info = {Format::fodt, "fodt", "the same as one flat XML file", kFodt, false, false, true},
     .events = &odt<true>,
     .reads_on = true,
     .memory_per_byte = kOdtMemoryPerByte},
#else
    {.info = {Format::odt, "odt", "an OpenDocument text for office suites", kOdt, true, false, false}, .missing = kNoOdt},
    {.info = {Format::fodt, "fodt", "the same as one flat XML file", kFodt, false, false, false}, .missing = kNoOdt},
#endif
};

// The infos are copied out of the rows because formats() returns a span of FormatInfo, which needs
// them side by side in one array with static lifetime.
constexpr auto kFormats = [] {
    std::array<FormatInfo, std::size(kRows)> infos{};
    for (size_t i = 0; i < std::size(kRows); ++i) infos[i] = kRows[i].info;
    return infos;
}();

// row_of uses a format's value as an index without comparing it to the row found, so a misplaced
// row would silently give the wrong writer.
constexpr bool in_order() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<size_t>(kRows[i].info.format) != i) return false;
    return true;
}
static_assert(in_order(), "a row for every value of Format, in order");

const WriterRow *row_of(Format format) {
    const auto i = static_cast<size_t>(format);
    return i < std::size(kRows) ? &kRows[i] : nullptr;
}

// The casts matter: std::tolower is undefined for a negative char other than EOF, which a byte of
// a non-ASCII name can be.
bool same_in_any_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const FormatInfo> formats() { return kFormats; }

const FormatInfo *format_by_name(std::string_view name) {
    for (const FormatInfo &f : kFormats)
        if (same_in_any_case(name, f.name)) return &f;
    return nullptr;
}

// Takes the extension with or without its dot: "HTM" and ".htm" both find the html row. Just one
// dot is removed, and an extension no row lists gives null.
const FormatInfo *format_by_extension(std::string_view extension) {
    if (extension.starts_with('.')) extension.remove_prefix(1);
    for (const FormatInfo &f : kFormats)
        for (const char *e : f.extensions)
            if (same_in_any_case(extension, e)) return &f;
    return nullptr;
}

const char *format_name(Format format) {
    const WriterRow *row = row_of(format);
    return row ? row->info.name : "unknown";
}

// The first extension listed is the one output files get, "html" rather than "htm", so a row's
// list must not be empty and its order matters.
const char *extension(Format format) {
    const WriterRow *row = row_of(format);
    return row ? row->info.extensions[0] : "out";
}

// With Format::text, "old/LETTER.TW" gives "LETTER.txt", "BRIEF.001" gives "BRIEF.001.txt", ".tw"
// gives ".tw.txt" and "-" gives "stdin.txt". The directory is dropped, so the caller decides where
// the file goes.
std::string output_name(std::string_view input, Format format) {
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    std::string base = input == "-" ? std::string("stdin") : std::string(input.substr(input.rfind('/') + 1));
    // Only the documents' own extension gives way: "BRIEF.001" stays apart
    // from "BRIEF.002". A leading dot begins a hidden name, not an extension.
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0 && same_in_any_case(base.substr(dot), ".tw"))
        base.erase(dot);
    return base + "." + extension(format);
}

const WriterRow &writer_for(Format format) {
    const WriterRow *row = row_of(format);
    if (!row)
        throw Error(ErrorKind::unknown_format, "",
                    "no format has the value " + std::to_string(static_cast<int>(format)));
    // A format this build cannot write still has its row, so formats() lists it and the error can
    // say why it is unavailable.
    if (row->missing) throw Error(ErrorKind::unknown_format, "", row->missing);
    return *row;
}

uint64_t default_memory_limit() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 when it cannot tell; cast to unsigned, that would become a huge count.
    if (pages <= 0 || page <= 0) return UINT64_MAX;  // unknown: no limit
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) / 2;
}

namespace {

// "1.5 GiB", "300.0 MiB": a size as a person reads it.
std::string human(uint64_t bytes) {
    const char *unit = "KiB";
    double v = static_cast<double>(bytes) / 1024;
    // 1610612736 bytes start as 1572864 KiB, become 1536 MiB and stop at "1.5 GiB". TiB is the
    // last unit, so larger sizes just get larger numbers.
    for (const char *u : {"MiB", "GiB", "TiB"}) {
        if (v < 1024) break;
        v /= 1024;
        unit = u;
    }
    char b[64];
    std::snprintf(b, sizeof b, "%.1f %s", v, unit);
    return b;
}

}  // namespace

void check_memory(const WriterRow &row, uint64_t size, uint64_t limit) {
    // A streaming writer passes whatever the limit. Returning here also keeps the division below
    // from dividing by zero.
    if (row.memory_per_byte == 0) return;
    if (limit == 0) limit = default_memory_limit();
    // Saturates instead of wrapping, since a wrapped product could look small enough to pass. At
    // 36 bytes per byte, a 100 MiB document needs 3600 MiB, refused under a 2 GiB limit as "3.5
    // GiB".
    const uint64_t need = size > UINT64_MAX / row.memory_per_byte ? UINT64_MAX : size * row.memory_per_byte;
    if (need <= limit) return;
    throw Error("", std::string("cannot convert to ") + row.info.name + ": it would take about " + human(need) +
                        " of memory (the generator holds the whole document), more than the limit of " +
                        human(limit) + "; the text, HTML and Markdown formats stream a document of any size");
}

}  // namespace twdoc
