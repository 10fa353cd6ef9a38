// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twless: shows TotalWord documents in the terminal a screen at a time,
// paging forward and back through positions the filter saves.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include <twfilter/document.hpp>

#include "layout.h"
#include "options.h"
#include "pager.h"
#include "program.h"
#include "session.h"
#include "stream.h"
#include "terminal.h"
#include "viewer.h"

namespace {

using namespace twless;

// Prints one line on standard error and returns 1, so that a caller can leave with `return
// fail(...)`. Usage errors go through twtools::usage_error instead.
int fail(const std::string &line) {
    std::fprintf(stderr, "twless: %s\n", line.c_str());
    return 1;
}

// The terminal's size before curses is up, for the first screen.
Geometry first_geometry(const Options &o) {
    Geometry g;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
        g.cols = ws.ws_col;
        g.rows = ws.ws_row - 1u;
    }
    if (o.numbers) g.cols = g.cols > kNumberColumns ? g.cols - kNumberColumns : 1;
    g.chop = o.chop;
    return g;
}

void write_lines(const std::vector<std::string> &lines) {
    for (const std::string &l : lines) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
}

// A Ctrl-C while a document is opened in the session stops the opening,
// and twless goes on.
bool interrupted() {
    if (Terminal::signal() != SIGINT) return false;
    Terminal::forget_interrupt();
    return true;
}

// The interactive session; its result is the program's.
int show(const Options &o, const OpenWith &with) {
    const char *codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    // Keys come from the terminal, also when the document comes from
    // standard input.
    FILE *keys = stdin;
    std::unique_ptr<FILE, int (*)(FILE *)> tty(nullptr, &std::fclose);
    if (!isatty(STDIN_FILENO)) {
        tty.reset(std::fopen("/dev/tty", "re"));
        if (!tty) return fail(std::string("no terminal to read keys from: /dev/tty: ") + std::strerror(errno));
        keys = tty.get();
    }
    Layouter layouter(utf8);
    Files files(o.files, with, layouter);
    // The first document that can be shown, before the terminal is taken
    // over: what cannot be is said where it stays readable.
    const Geometry g = first_geometry(o);
    size_t first = files.count();
    for (size_t k = 0; k < files.count() && first == files.count(); ++k) {
        std::string error, notice;
        if (files.open(k, g, error, notice))
            first = k;
        else
            fail(error);
        if (!notice.empty()) fail(notice);  // said once, and left on the terminal
    }
    if (first == files.count()) return 1;
    if (o.quit_if_one_screen && files.count() == 1) {
        std::string error, notice;
        Pager &pager = files.open(first, g, error, notice)->pager();
        if (pager.fits()) {
            write_lines(screen_lines(pager, 0, o.numbers, utf8));
            return 0;
        }
    }
    int sig = 0;
    std::string error;
    std::vector<std::string> last;
    try {
        Terminal terminal(keys, stdout);
        try {
            Viewer viewer(terminal, files, first, o, utf8);
            sig = viewer.run();
            if (o.keep_screen && !sig) last = viewer.lines();
        } catch (const twdoc::Error &e) {
            error = twtools::shown(e);
        }
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    // The terminal is restored here, before anything is said.
    if (sig) Terminal::die_by(sig);
    if (!error.empty()) return fail(error);
    write_lines(last);
    return 0;
}

int run(const Options &o) {
    OpenWith with;
    try {
        with.code_page = twdoc::CodePage::open(o.encoding);
    } catch (const twdoc::Error &e) {
        return twtools::usage_error("twless", e.reason());
    }
    try {
        with.filter = twtools::load_filter(o.filter);
    } catch (const twdoc::Error &e) {
        return fail(twtools::shown(e));
    }
    with.force = o.force;
    with.mend = o.mend;
    with.running_texts = o.running_texts;
    with.stop = interrupted;
    if (!isatty(STDOUT_FILENO)) {
        // As a pager does in a pipe: the whole text, laid out, of each.
        int status = 0;
        for (const std::string &file : o.files) {
            std::string error, notice;
            OpenedDocument d = open_document(file, with, error, notice);
            if (!d.doc) {
                status = fail(error);
                continue;
            }
            if (!notice.empty()) fail(notice);
            try {
                d.doc->convert(twdoc::Format::text, std::cout);
            } catch (const twdoc::Error &e) {
                status = fail(twtools::shown(e));
            }
        }
        std::cout.flush();
        return status;
    }
    return show(o, with);
}

}  // namespace

int main(int argc, char **argv) {
    std::setlocale(LC_ALL, "");
    Options o;
    std::string error;
    if (!parse_options(argc, argv, std::getenv("TWLESS"), o, error)) return twtools::usage_error("twless", error);
    if (o.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("twless %s\n", TWLESS_VERSION);
        try {
            std::printf("filter %s\n", twtools::load_filter(o.filter)->identity().c_str());
        } catch (const twdoc::Error &e) {
            return fail(twtools::shown(e));
        }
        return 0;
    }
    return run(o);
}
