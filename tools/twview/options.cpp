#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace twview {

namespace {

bool parse_long(const std::string &text, long min, long max, long &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

}  // namespace

const char *usage_text() {
    return "usage: twview [--format text|html|trace] [--break-answer N] [-o OUT] FILE...\n"
           "\n"
           "Converts TotalWord documents through libtwfilter.\n"
           "\n"
           "  --format F        text (default): UTF-8 plain text; html: one standalone\n"
           "                    HTML page per document; trace: one line per output call\n"
           "  --break-answer N  answer every paragraph break with N (default 0)\n"
           "  -o OUT            output file (one FILE) or directory (one file per input,\n"
           "                    named after it with .txt, .html or .trace); without -o a\n"
           "                    single FILE is written to standard output\n"
           "  -j N              convert N documents at once (default: the number of cores)\n"
           "  --encoding NAME   code page of the documents' 8-bit characters (default CP437)\n"
           "  --show-commands   keep dot-command echoes in text and HTML\n"
           "  --filter PATH     load this libtwfilter instead of the one beside twview\n"
           "  --help            show this help\n"
           "  --version         show the versions of twview and the filter\n"
           "\n"
           "FILE may be - for standard input.\n";
}

const char *extension(Format format) {
    switch (format) {
        case Format::text: return "txt";
        case Format::html: return "html";
        case Format::trace: return "trace";
    }
    return "out";
}

std::optional<Options> parse_options(int argc, char **argv, std::string &error) {
    Options o;
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        // Options with a value take it as "--name=value", "--name value", "-jN" or "-j N".
        std::string name = arg;
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        const bool takes_value = name == "--format" || name == "--break-answer" || name == "-o" || name == "--output" ||
                                 name == "-j" || name == "--jobs" || name == "--encoding" || name == "--filter";
        if (takes_value && !value) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return std::nullopt;
            }
            value = argv[++i];
        } else if (!takes_value && value) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        long n = 0;
        if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--show-commands") {
            o.show_commands = true;
        } else if (name == "--format") {
            if (*value == "text") {
                o.format = Format::text;
            } else if (*value == "html") {
                o.format = Format::html;
            } else if (*value == "trace") {
                o.format = Format::trace;
            } else {
                error = "unknown format " + *value + " (text, html or trace)";
                return std::nullopt;
            }
        } else if (name == "--break-answer") {
            if (!parse_long(*value, INT32_MIN, INT32_MAX, n)) {
                error = "--break-answer needs a 32-bit integer, not " + *value;
                return std::nullopt;
            }
            o.break_answer = static_cast<int32_t>(n);
        } else if (name == "-o" || name == "--output") {
            if (value->empty()) {
                error = "-o needs a file or directory name";
                return std::nullopt;
            }
            o.output = *value;
        } else if (name == "-j" || name == "--jobs") {
            if (!parse_long(*value, 1, 1024, n)) {
                error = "-j needs a number from 1 to 1024, not " + *value;
                return std::nullopt;
            }
            o.jobs = static_cast<unsigned>(n);
        } else if (name == "--encoding") {
            o.encoding = *value;
        } else if (name == "--filter") {
            o.filter = *value;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (!o.help && !o.version && o.files.empty()) {
        error = "no FILE given";
        return std::nullopt;
    }
    return o;
}

}  // namespace twview
