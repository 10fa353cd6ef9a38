// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "options.h"

#include <getopt.h>

#include <sstream>

namespace twless {

namespace {

// Numbered from 256, past every single character, so that an option with only a long name cannot
// be taken for a letter in parse's switch.
enum { kEncoding = 256, kFilter, kVersion, kHeaders, kNoMend };

// With a null flag pointer getopt_long returns an entry's last field, so a long name and its
// letter reach the same case. The entry of zeros ends the table.
const option kLong[] = {
    {"ignore-case", no_argument, nullptr, 'i'},
    {"IGNORE-CASE", no_argument, nullptr, 'I'},
    {"force", no_argument, nullptr, 'f'},
    {"no-mend", no_argument, nullptr, kNoMend},
    {"chop-long-lines", no_argument, nullptr, 'S'},
    {"quit-if-one-screen", no_argument, nullptr, 'F'},
    {"no-init", no_argument, nullptr, 'X'},
    {"paragraph-numbers", no_argument, nullptr, 'N'},
    {"headers", no_argument, nullptr, kHeaders},
    {"encoding", required_argument, nullptr, kEncoding},
    {"filter", required_argument, nullptr, kFilter},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The options in argv[1..argc); the operands are left from optind on.
bool parse(int argc, char **argv, Options &o, std::string &error) {
    // getopt prints nothing of its own; the reason goes back in `error`, where parse_options can
    // put "TWLESS: " before it.
    opterr = 0;
    // Needed because parse can run twice in one call of parse_options, over the words of TWLESS
    // and then over argv.
    optind = 0;  // getopt starts afresh
    for (;;) {
        int index = 0;
        // The leading ':' makes a missing argument come back as ':' and not as '?', which keeps
        // the two error messages apart.
        const int c = getopt_long(argc, argv, ":iIfSFXNh", kLong, &index);
        if (c == -1) break;
        switch (c) {
            // -i and -I set the same field, so the later one wins, and one on the command line
            // beats one in TWLESS.
            case 'i': o.search_case = Case::smart; break;
            case 'I': o.search_case = Case::ignore; break;
            case 'f': o.force = true; break;
            case 'S': o.chop = true; break;
            case 'F': o.quit_if_one_screen = true; break;
            case 'X': o.keep_screen = true; break;
            case 'N': o.numbers = true; break;
            case 'h': o.help = true; break;
            case kHeaders: o.running_texts = true; break;
            case kNoMend: o.mend = false; break;
            case kVersion: o.version = true; break;
            // Copied into a string: optarg may point into the words of TWLESS, which are gone once
            // parse_options has read them.
            case kEncoding: o.encoding = optarg; break;
            case kFilter: o.filter = optarg; break;
            case ':':
                error = std::string("option '") + argv[optind - 1] + "' needs an argument";
                return false;
            default:
                // An unknown letter is left in optopt, so in a cluster such as -Sz the message
                // names z alone; an unknown long name leaves 0 there, and the whole word is shown.
                if (optopt)
                    error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
                else
                    error = std::string("unknown option '") + argv[optind - 1] + "'";
                return false;
        }
    }
    return true;
}

}  // namespace

const char *usage_text() {
    return "Usage: twless [OPTION]... FILE...\n"
           "Shows TotalWord documents in the terminal, a screen at a time.\n"
           "\n"
           "  -i, --ignore-case  searches match either case unless the pattern has a capital\n"
           "  -I, --IGNORE-CASE  searches match either case\n"
           "  -S, --chop-long-lines  cut lines at the screen's edge instead of folding them\n"
           "  -N, --paragraph-numbers  number the paragraphs in a margin\n"
           "      --headers      show running headers and footers whole at each page\n"
           "  -F, --quit-if-one-screen  write a document that fits on one screen, and end\n"
           "  -X, --no-init      leave the last screen on the terminal at the end\n"
           "  -f, --force        show a file that lacks the layout area of a TotalWord document\n"
           "      --no-mend      show a file whose CR LF line ends became LF (a text-mode\n"
           "                     transfer) as its bytes are, not as the document it was\n"
           "      --encoding NAME  the documents' code page (default CP437)\n"
           "      --filter PATH  load this libtwfilter instead of the one beside twless\n"
           "  -h, --help         show this help\n"
           "      --version      show the versions of twless and the filter\n"
           "\n"
           "Options in the environment variable TWLESS come before those given here.\n"
           "FILE '-' reads a document from standard input; keys then come from the\n"
           "terminal. When standard output is no terminal, the documents are written as\n"
           "text instead. In twless, h shows the keys; see also 'man twless'.\n"
           "\n"
           "Exit status: 0 when shown, 1 when no document or the filter could not be\n"
           "read, 2 for a usage error.\n";
}

// Both passes fill the same `o`, so a switch set in TWLESS, such as -S, stays on: no option clears
// it. After a false return `o` may be partly filled.
bool parse_options(int argc, char **argv, const char *environment, Options &o, std::string &error) {
    if (environment) {
        // getopt skips the first word as the program's name, so the list has to begin with one.
        std::vector<std::string> words{"twless"};
        std::istringstream in(environment);
        // Split at whitespace without any quoting: "-S --encoding CP437" gives three words, and a
        // path with a blank in it cannot be written here.
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<char *> args;
        // The pointers are taken once `words` is complete, since a growing vector would move its
        // strings and leave them dangling.
        for (std::string &w : words) args.push_back(w.data());
        args.push_back(nullptr);
        const int n = static_cast<int>(words.size());
        if (!parse(n, args.data(), o, error)) {
            error = "TWLESS: " + error;
            return false;
        }
        if (optind < n) {
            error = "TWLESS: '" + words[static_cast<size_t>(optind)] + "' is no option (it holds options only)";
            return false;
        }
    }
    if (!parse(argc, argv, o, error)) return false;
    // Neither needs a document, so the check for operands is passed over, also when the option
    // came from TWLESS.
    if (o.help || o.version) return true;
    if (optind >= argc) {
        error = "no document given";
        return false;
    }
    // optind is now that of the pass over argv. Past this point at least one file is listed.
    for (int k = optind; k < argc; ++k) o.files.emplace_back(argv[k]);
    return true;
}

}  // namespace twless
