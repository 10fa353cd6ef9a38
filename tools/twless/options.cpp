// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "options.h"

#include <getopt.h>

namespace twless {

namespace {

enum { kEncoding = 256, kFilter, kVersion, kNoMend };

const option kLong[] = {
    {"ignore-case", no_argument, nullptr, 'i'},
    {"force", no_argument, nullptr, 'f'},
    {"no-mend", no_argument, nullptr, kNoMend},
    {"encoding", required_argument, nullptr, kEncoding},
    {"filter", required_argument, nullptr, kFilter},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

const char *usage_text() {
    return "Usage: twless [-i] [-f] [--no-mend] [--encoding NAME] [--filter PATH] FILE\n"
           "Shows a TotalWord document in the terminal, a screen at a time.\n"
           "\n"
           "  -i, --ignore-case  searches match either case unless the pattern has a capital\n"
           "  -f, --force        show a file that lacks the layout area of a TotalWord document\n"
           "      --no-mend      show a file whose CR LF line ends became LF (a text-mode\n"
           "                     transfer) as its bytes are, not as the document it was\n"
           "      --encoding NAME  the documents' code page (default CP437)\n"
           "      --filter PATH  load this libtwfilter instead of the one beside twless\n"
           "  -h, --help         show this help\n"
           "      --version      show the versions of twless and the filter\n"
           "\n"
           "FILE '-' reads the document from standard input; keys then come from the\n"
           "terminal. When standard output is no terminal, the document is written as\n"
           "text instead.\n"
           "\n"
           "Keys: space f PgDn  b PgUp  j k arrows  d u  g Home  G End  /pattern ?pattern\n"
           "n N  q. See 'man twless'.\n"
           "\n"
           "Exit status: 0 when shown, 1 when the document or the filter could not be\n"
           "read, 2 for a usage error.\n";
}

bool parse_options(int argc, char **argv, Options &o, std::string &error) {
    opterr = 0;
    optind = 1;
    for (;;) {
        int index = 0;
        const int c = getopt_long(argc, argv, ":ifh", kLong, &index);
        if (c == -1) break;
        switch (c) {
            case 'i': o.ignore_case = true; break;
            case 'f': o.force = true; break;
            case kNoMend: o.mend = false; break;
            case 'h': o.help = true; break;
            case kVersion: o.version = true; break;
            case kEncoding: o.encoding = optarg; break;
            case kFilter: o.filter = optarg; break;
            case ':':
                error = std::string("option '") + argv[optind - 1] + "' needs an argument";
                return false;
            default:
                if (optopt)
                    error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
                else
                    error = std::string("unknown option '") + argv[optind - 1] + "'";
                return false;
        }
    }
    if (o.help || o.version) return true;
    if (optind >= argc) {
        error = "no document given";
        return false;
    }
    if (argc - optind > 1) {
        error = "one document at a time";
        return false;
    }
    o.file = argv[optind];
    return true;
}

}  // namespace twless
