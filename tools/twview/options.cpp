// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "options.h"

#include <getopt.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace twview {

namespace {

// The empty check comes first because strtol consumes nothing from "" and leaves end on the
// terminating zero, which the tests below would take for a valid 0. errno is cleared because
// strtol sets it on overflow but never resets it. Leading blanks and a sign are accepted, as
// strtol does, while anything after the digits is refused: "12" passes, "12x" does not. value is
// written only on success.
bool parse_long(const char *text, long min, long max, long &value) {
    if (!*text) return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

// "none", or a number of bytes with an optional K, M, G or T (powers of
// 1024), more than 0.
bool parse_size(const char *text, uint64_t &value) {
    // The largest 64-bit value stands for no limit. It can't be 0, since Options keeps 0 for the
    // library's default, and that is also why a typed 0 is refused further down.
    if (!strcasecmp(text, "none")) {
        value = UINT64_MAX;
        return true;
    }
    // strtoull itself would skip blanks and accept a minus sign, turning "-1" into the largest
    // value, so the text must begin with a digit.
    if (!*text || *text < '0' || *text > '9') return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || v == 0) return false;
    int shift = 0;
    if (*end) {
        const char *units = "KMGT";
        // The unit's place in the string gives the power: K is at 0 and shifts by 10, G is at 2
        // and shifts by 30, so "4G" becomes 4 << 30 = 4294967296. The test of *end above matters
        // here, because strchr would also find the string's terminating zero.
        const char *u = std::strchr(units, std::toupper(static_cast<unsigned char>(*end)));
        // Just one unit letter may follow the digits, so "4GB" is refused.
        if (!u || end[1] != '\0') return false;
        shift = 10 * static_cast<int>(u - units + 1);
    }
    // Compares before shifting, since bits shifted out would be lost silently. With T the shift is
    // 40 and the bound 16777215: 16777215T still fits, 16777216T is refused.
    if (v > (UINT64_MAX >> shift)) return false;
    value = static_cast<uint64_t>(v) << shift;
    return true;
}

// Long options without a short form.
enum : int {
    // Starting at 256 keeps these codes apart from the option letters and from the ':' and '?'
    // that getopt_long returns, as all of those are character values.
    kFormat = 256,
    kBreakAnswer,
    kEncoding,
    kShowCommands,
    kFilter,
    kTabs,
    kVersion,
    kMarkdownHeaders,
    kFont,
    kPaper,
    kNoMend,
    kMemoryLimit
};

// With a null flag pointer getopt_long returns the last field, so an entry holding a letter shares
// its case in the switch with the short option. The entry of zeros ends the table and must stay
// last. Unambiguous abbreviations are accepted too: "--form" means --format, but "--fo" also fits
// --font and --force and is an error, so a new name can make an existing abbreviation ambiguous.
constexpr option kLongOptions[] = {
    {"format", required_argument, nullptr, kFormat},
    {"break-answer", required_argument, nullptr, kBreakAnswer},
    {"output", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"encoding", required_argument, nullptr, kEncoding},
    {"tabs", required_argument, nullptr, kTabs},
    {"show-commands", no_argument, nullptr, kShowCommands},
    {"markdown-headers", no_argument, nullptr, kMarkdownHeaders},
    {"font", required_argument, nullptr, kFont},
    {"memory-limit", required_argument, nullptr, kMemoryLimit},
    {"paper", required_argument, nullptr, kPaper},
    {"filter", required_argument, nullptr, kFilter},
    {"force", no_argument, nullptr, 'f'},
    {"no-mend", no_argument, nullptr, kNoMend},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it: "--name" without its value, or "-c".
std::string option_name(const char *arg, int code) {
    // A long option's name is taken from the argument itself, because its code may be one of the
    // values from 256 up, which is no character. "--jobs=0" gives "--jobs"; without '=' the whole
    // argument is kept.
    if (std::strncmp(arg, "--", 2) == 0) {
        const std::string name = arg;
        return name.substr(0, name.find('='));
    }
    // Short options may be bundled, as in "-fj", so the argument doesn't tell which one is meant
    // and the letter comes from the code.
    return std::string("-") + static_cast<char>(code);
}

// The formats as twview lists them: the document's formats in the library's
// order, then the records of the filter's calls.
std::vector<const twdoc::FormatInfo *> listed_formats() {
    std::vector<const twdoc::FormatInfo *> out;
    // Two passes over the table keep the library's order within each group. The result holds
    // pointers into that table, not copies.
    for (const bool calls : {false, true})
        for (const twdoc::FormatInfo &f : twdoc::formats())
            if (f.calls == calls) out.push_back(&f);
    return out;
}

// "a, b, c or d" of the formats' names, or of their extensions after `dot`.
std::string format_list(const char *dot, const char *last) {
    const auto all = listed_formats();
    std::string out;
    for (size_t i = 0; i < all.size(); ++i) {
        // `last` replaces the comma before the final entry and brings its own blanks: with " or ",
        // three entries read "a, b or c". A single entry gets no separator.
        if (i > 0) out += i + 1 == all.size() ? last : ", ";
        out += dot;
        // A non-empty `dot` selects extensions as well as being printed, and only the first
        // extension of each format is listed.
        out += *dot ? all[i]->extensions[0] : all[i]->name;
    }
    return out;
}

// An option's description, its words filled into lines of the help's width
// under the option's name.
std::string described(const std::string &option, const std::string &text) {
    constexpr size_t kIndent = 20, kWidth = 75;
    std::string out(2, ' '), line;
    out += option;
    // Two blanks and the option must not exceed kIndent, since the unsigned difference would wrap
    // around. "-o, --output OUT" takes 18 columns and gets 2 more.
    out.append(kIndent - out.size(), ' ');
    size_t at = 0;
    for (bool first = true; at < text.size(); first = false) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // A line holds up to 55 characters after the indent: with 50 already there, a word of 4
        // makes 20 + 50 + 1 + 4 = 75 and stays, one of 5 moves down. The first word never causes a
        // break, so it stays beside the option's name, and a word too long for any line is written
        // whole.
        if (!first && kIndent + line.size() + 1 + word.size() > kWidth) {
            out += line;
            out += '\n';
            out.append(kIndent, ' ');
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    out += line;
    out += '\n';
    return out;
}

// The format names, summaries and extensions come from the library's table, so a format added
// there appears here by itself. The other options are literal text wrapped by hand, and the
// defaults it quotes have to be kept in step with the initial values in Options.
std::string make_help() {
    std::string formats, names;
    for (const twdoc::FormatInfo *f : listed_formats()) {
        if (!names.empty()) names += '|';
        names += f->name;
        if (!formats.empty()) formats += "; ";
        formats += f->name;
        // This mark is tied to Format::text by hand and must follow the initial value of
        // Options::format.
        if (f->format == Format::text) formats += " (default)";
        formats += ": ";
        formats += f->summary;
    }
    std::string help = "usage: twview [--format ";
    help += names;
    help += "]\n"
            "              [--tabs layout|keep] [--break-answer N] [--encoding NAME]\n"
            "              [--show-commands] [--markdown-headers] [--font NAME]\n"
            "              [--paper letter|a4] [--memory-limit SIZE] [--filter PATH]\n"
            "              [-f|--force] [--no-mend] [-j|--jobs N] [-o|--output OUT] [FILE...]\n"
            "       twview -h|--help | --version\n"
            "\n"
            "Converts TotalWord documents through libtwfilter.\n"
            "\n";
    formats += " (the name in any case)";
    help += described("--format F", formats);
    help += "  --tabs MODE       text format: layout (default) sets each tab with blanks\n"
            "                    to the layout's tab stop; keep writes a tab character\n"
            "  --break-answer N  answer every paragraph break with N (default 0)\n"
            "  --encoding NAME   single-byte code page of the documents' 8-bit characters\n"
            "                    (default CP437; see iconv -l)\n"
            "  --show-commands   keep dot-command echoes in text, HTML, Markdown and ODT\n"
            "  --markdown-headers  Markdown: keep running headers and footers, once per page\n"
            "  --font NAME       ODT and FODT: set the text in this typeface (default\n"
            "                    Liberation Mono; a fixed-pitch one keeps the layout)\n"
            "  --memory-limit SIZE  ODT and FODT: refuse a document whose conversion\n"
            "                    would take more memory (bytes, or with K, M, G or T;\n"
            "                    none for no limit; default half of the machine's)\n"
            "  --paper SHEET     HTML (printed), ODT and FODT: letter or a4 (default: the\n"
            "                    locale's, LC_PAPER)\n"
            "  --filter PATH     load this libtwfilter instead of the one beside twview\n"
            "  -f, --force       convert a FILE that is no TotalWord document too\n"
            "      --no-mend     read a FILE whose CR LF line ends became LF (a text-mode\n"
            "                    transfer) as its bytes are, not as the document it was\n"
            "  -j, --jobs N      convert N documents at once (default: the number of cores)\n";
    std::string output = "output file (one FILE; its extension gives the format when --format does not) or "
                         "directory (one file per input, named after it with ";
    output += format_list(".", " or ");
    output += " for its extension .tw, or added to any other); without -o, or with -o -, a single FILE is "
              "written to standard output";
    help += described("-o, --output OUT", output);
    help += "  -h, --help        show this help\n"
            "      --version     show the versions of twview and the filter\n"
            "\n"
            "FILE may be - for standard input, which is read when no FILE is given and it\n"
            "is no terminal; pipes and other unseekable inputs are read in full first.\n"
            "An output never replaces one of the inputs. ODT is not written to a\n"
            "terminal unless -o - asks for it. A FILE that is empty, truncated or no\n"
            "TotalWord document (one without the layout area at its end) fails with\n"
            "what it is, unless --force: \"twview: a.tw: truncated: the layout area at\n"
            "its end is missing (...)\". One whose line ends a text-mode transfer made\n"
            "LF is read with CR LF, and said so once.\n"
            "\n"
            "Exit status: 0 every document converted; 1 a document or its output failed\n"
            "(the others were converted), or the filter library could not be loaded;\n"
            "2 a usage error. Interrupted by a signal: 128 + the signal's number.\n";
    return help;
}

}  // namespace

// The string is static, so the returned pointer stays valid after the call and callers don't free
// it.
const char *help_text() {
    static const std::string help = make_help();  // made once, from the library's table
    return help.c_str();
}

// The loop checks each option by itself; rules that involve several options or the FILE count wait
// until everything is read, so the order of options doesn't matter to them. When an option is
// repeated, the later value replaces the earlier one.
std::optional<Options> parse_options(int argc, char **argv, std::string &error) {
    Options o;
    // o.format starts as text, so its value alone can't tell "--format text" from no --format at
    // all; the extension check at the end needs to know.
    bool format_given = false;
    // getopt_long keeps its state in globals: start afresh, report errors
    // here rather than on stderr, and stop permuting at "--" as usual.
    optind = 0;
    opterr = 0;
    const auto fail = [&](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    for (;;) {
        const int prev = optind ? optind : 1;
        // The leading ':' makes getopt_long return ':' for a missing value instead of '?', which
        // lets the switch word the two errors differently.
        const int c = getopt_long(argc, argv, ":o:j:fh", kLongOptions, nullptr);
        if (c == -1) break;
        const char *value = optarg;
        long n = 0;
        switch (c) {
            // Help and version only set a flag here, so a bad option later on the command line is
            // still reported.
            case 'h': o.help = true; break;
            case kVersion: o.version = true; break;
            case 'f': o.force = true; break;
            case kNoMend: o.mend = false; break;
            case kShowCommands: o.show_commands = true; break;
            case kMarkdownHeaders: o.markdown_headers = true; break;
            case kFormat:
                if (const twdoc::FormatInfo *f = twdoc::format_by_name(value)) {
                    o.format = f->format;
                    format_given = true;
                } else {
                    std::string why = "unknown format '";
                    why += value;
                    why += "' (" + format_list("", " or ") + ")";
                    return fail(why);
                }
                break;
            case kTabs:
                if (!strcasecmp(value, "layout"))
                    o.tabs = TabMode::layout;
                else if (!strcasecmp(value, "keep"))
                    o.tabs = TabMode::keep;
                else
                    return fail(std::string("unknown tab mode '") + value + "' (layout or keep)");
                break;
            case kBreakAnswer:
                // The bounds make the narrowing to int32_t below exact.
                if (!parse_long(value, INT32_MIN, INT32_MAX, n))
                    return fail(std::string("--break-answer needs a 32-bit integer, not '") + value + "'");
                o.break_answer = static_cast<int32_t>(n);
                break;
            case 'o':
                // An empty name has to stop here: the check for a single output file calls back()
                // on this string, which needs at least one character.
                if (!*value) return fail("-o needs a file or directory name");
                o.output = value;
                break;
            case 'j':
                // 0 is refused because Options uses it for "the number of cores".
                if (!parse_long(value, 1, 1024, n))
                    return fail(std::string("-j needs a number from 1 to 1024, not '") + value + "'");
                o.jobs = static_cast<unsigned>(n);
                break;
            case kEncoding: o.encoding = value; break;
            case kFont:
                if (!*value) return fail("--font needs a font name");
                o.font = value;
                break;
            case kMemoryLimit:
                if (!parse_size(value, o.memory_limit))
                    return fail(std::string("--memory-limit needs a size such as 4G or none, not '") + value + "'");
                break;
            case kPaper:
                // The library reports a name it doesn't accept by throwing; the catch turns that
                // into an ordinary usage error.
                try {
                    o.paper = twdoc::paper_named(value);
                } catch (const twdoc::Error &e) {
                    return fail(e.reason());
                }
                break;
            case kFilter: o.filter = value; break;
            case ':': return fail("option " + option_name(argv[prev], optopt) + " needs a value");
            default:
                // optopt is 0 for an unknown or ambiguous long option, and the
                // option's own code for a known one given a value it does not take.
                if (optopt != 0 && std::strncmp(argv[prev], "--", 2) == 0)
                    return fail("option " + option_name(argv[prev], optopt) + " takes no value");
                return fail("unknown option " + option_name(argv[prev], optopt));
        }
    }
    // getopt_long by default moves the operands behind the options, so "a.tw -f b.tw" leaves a.tw
    // and b.tw from optind on, in the order given.
    for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
    // Returns before the checks below, so that --help and --version work at a terminal without a
    // FILE.
    if (o.help || o.version) return o;
    // As cat and gzip: no FILE reads standard input, unless that is where
    // the person types.
    if (o.files.empty() && isatty(STDIN_FILENO)) return fail("no FILE given");
    if (o.files.empty()) o.files.emplace_back("-");
    if (o.output && *o.output == "-" && o.files.size() > 1) return fail("several FILEs need -o DIR, not -o -");
    // A single output file says its format by its extension.
    struct stat st {};
    // A trailing slash or an existing directory means a directory; a path that doesn't exist yet
    // and has no trailing slash counts as a file. stat runs last, once the cheaper tests have
    // passed.
    const bool to_file = o.output && *o.output != "-" && o.files.size() == 1 && o.output->back() != '/' &&
                         !(stat(o.output->c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (to_file) {
        // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
        // Cutting off the directories first keeps a dot in "out.d/a" from being taken for an
        // extension.
        const std::string base = o.output->substr(o.output->rfind('/') + 1);
        const auto dot = base.rfind('.');
        // A dot at position 0 marks a hidden file, not an extension, so ".html" alone chooses no
        // format.
        const twdoc::FormatInfo *by_extension =
            dot != std::string::npos && dot > 0 ? twdoc::format_by_extension(base.substr(dot)) : nullptr;
        // The extension decides only when --format was absent: "-o a.html" selects HTML, while
        // adding "--format text" is refused as a contradiction. An extension the library doesn't
        // know changes nothing and raises no error.
        if (by_extension && !format_given) o.format = by_extension->format;
        if (by_extension && format_given && by_extension->format != o.format)
            return fail("-o " + *o.output + " names a file of format " + by_extension->name + ", not " +
                        twdoc::format_name(o.format));
    }
    // As gzip: bytes that are no text do not go to a terminal unasked.
    if (!o.output && twdoc::formats()[static_cast<size_t>(o.format)].binary && isatty(STDOUT_FILENO))
        return fail(std::string("the ") + twdoc::format_name(o.format) +
                    " format is not written to a terminal: give -o FILE, or -o - to write it there anyway");
    return o;
}

}  // namespace twview
