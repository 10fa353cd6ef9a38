// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "options.h"

#include <getopt.h>
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace twview {

namespace {

bool parse_long(const char *text, long min, long max, long &value) {
    if (!*text) return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

// Long options without a short form.
enum : int { kFormat = 256, kBreakAnswer, kEncoding, kShowCommands, kFilter, kTabs, kVersion, kMarkdownHeaders, kFont, kPaper };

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
    {"paper", required_argument, nullptr, kPaper},
    {"filter", required_argument, nullptr, kFilter},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it: "--name" without its value, or "-c".
std::string option_name(const char *arg, int code) {
    if (std::strncmp(arg, "--", 2) == 0) {
        const std::string name = arg;
        return name.substr(0, name.find('='));
    }
    return std::string("-") + static_cast<char>(code);
}

}  // namespace

const char *help_text() {
    return "usage: twview [--format text|html|markdown|odt|fodt|trace]\n"
           "              [--tabs layout|keep] [--break-answer N] [--encoding NAME]\n"
           "              [--show-commands] [--markdown-headers] [--font NAME]\n"
           "              [--paper letter|a4]\n"
           "              [--filter PATH] [-j|--jobs N] [-o|--output OUT] FILE...\n"
           "       twview -h|--help | --version\n"
           "\n"
           "Converts TotalWord documents through libtwfilter.\n"
           "\n"
           "  --format F        text (default): UTF-8 plain text; html: one standalone\n"
           "                    HTML page per document; markdown: GitHub-flavoured\n"
           "                    Markdown; odt: an OpenDocument text for office suites;\n"
           "                    fodt: the same as one flat XML file; trace: one line\n"
           "                    per output call (the name in any case)\n"
           "  --tabs MODE       text format: layout (default) sets each tab with blanks\n"
           "                    to the layout's tab stop; keep writes a tab character\n"
           "  --break-answer N  answer every paragraph break with N (default 0)\n"
           "  --encoding NAME   single-byte code page of the documents' 8-bit characters\n"
           "                    (default CP437; see iconv -l)\n"
           "  --show-commands   keep dot-command echoes in text, HTML, Markdown and ODT\n"
           "  --markdown-headers  Markdown: keep running headers and footers, once per page\n"
           "  --font NAME       ODT and FODT: set the text in this typeface (default\n"
           "                    Liberation Mono; a fixed-pitch one keeps the layout)\n"
           "  --paper SHEET     HTML (printed), ODT and FODT: letter or a4 (default: the\n"
           "                    locale's, LC_PAPER)\n"
           "  --filter PATH     load this libtwfilter instead of the one beside twview\n"
           "  -j, --jobs N      convert N documents at once (default: the number of cores)\n"
           "  -o, --output OUT  output file (one FILE) or directory (one file per input,\n"
           "                    named after it with .txt, .html, .md, .odt, .fodt or\n"
           "                    .trace); without -o a single FILE is written to\n"
           "                    standard output\n"
           "  -h, --help        show this help\n"
           "      --version     show the versions of twview and the filter\n"
           "\n"
           "FILE may be - for standard input; pipes and other unseekable inputs are\n"
           "read in full first. An output never replaces one of the inputs.\n"
           "\n"
           "Exit status: 0 every document converted; 1 a document or its output failed\n"
           "(the others were converted), or the filter library could not be loaded;\n"
           "2 a usage error. Interrupted by a signal: 128 + the signal's number.\n";
}

std::optional<Options> parse_options(int argc, char **argv, std::string &error) {
    Options o;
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
        const int c = getopt_long(argc, argv, ":o:j:h", kLongOptions, nullptr);
        if (c == -1) break;
        const char *value = optarg;
        long n = 0;
        switch (c) {
            case 'h': o.help = true; break;
            case kVersion: o.version = true; break;
            case kShowCommands: o.show_commands = true; break;
            case kMarkdownHeaders: o.markdown_headers = true; break;
            case kFormat:
                if (!strcasecmp(value, "text"))
                    o.format = Format::text;
                else if (!strcasecmp(value, "html"))
                    o.format = Format::html;
                else if (!strcasecmp(value, "markdown"))
                    o.format = Format::markdown;
                else if (!strcasecmp(value, "trace"))
                    o.format = Format::trace;
                else if (!strcasecmp(value, "odt"))
                    o.format = Format::odt;
                else if (!strcasecmp(value, "fodt"))
                    o.format = Format::fodt;
                else
                    return fail(std::string("unknown format '") + value +
                                "' (text, html, markdown, odt, fodt or trace)");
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
                if (!parse_long(value, INT32_MIN, INT32_MAX, n))
                    return fail(std::string("--break-answer needs a 32-bit integer, not '") + value + "'");
                o.break_answer = static_cast<int32_t>(n);
                break;
            case 'o':
                if (!*value) return fail("-o needs a file or directory name");
                o.output = value;
                break;
            case 'j':
                if (!parse_long(value, 1, 1024, n))
                    return fail(std::string("-j needs a number from 1 to 1024, not '") + value + "'");
                o.jobs = static_cast<unsigned>(n);
                break;
            case kEncoding: o.encoding = value; break;
            case kFont:
                if (!*value) return fail("--font needs a font name");
                o.font = value;
                break;
            case kPaper:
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
    for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
    if (!o.help && !o.version && o.files.empty()) return fail("no FILE given");
    return o;
}

}  // namespace twview
