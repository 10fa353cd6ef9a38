// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twless: shows a TotalWord document in the terminal a screen at a time,
// paging forward and back through positions the filter saves.
#include <fcntl.h>
#include <langinfo.h>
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
#include "stream.h"
#include "terminal.h"
#include "viewer.h"

namespace {

using namespace twless;

int fail(const std::string &line) {
    std::fprintf(stderr, "twless: %s\n", line.c_str());
    return 1;
}

// The interactive session; its result is the program's.
int show(const twdoc::Document &doc, NotingSource &source, const Options &o) {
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
    Stream stream(doc, source);
    Layouter layouter(utf8);
    int sig = 0;
    std::string error;
    try {
        Terminal terminal(keys, stdout);
        try {
            // The file's size, as the source notes how far it was read.
            Pager pager(stream, layouter, doc.identity().size, terminal.geometry());
            Viewer viewer(terminal, pager, doc.name(), utf8, o.ignore_case);
            sig = viewer.run();
        } catch (const twdoc::Error &e) {
            error = twtools::shown(e);
        }
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    // The terminal is restored here, before anything is said.
    if (sig) Terminal::die_by(sig);
    if (!error.empty()) return fail(error);
    return 0;
}

int run(const Options &o) {
    std::shared_ptr<const twdoc::CodePage> code_page;
    try {
        code_page = twdoc::CodePage::open(o.encoding);
    } catch (const twdoc::Error &e) {
        return twtools::usage_error("twless", e.reason());
    }
    std::shared_ptr<const twdoc::Filter> filter;
    try {
        filter = twtools::load_filter(o.filter);
    } catch (const twdoc::Error &e) {
        return fail(twtools::shown(e));
    }
    const std::string name = o.file == "-" ? "standard input" : o.file;
    try {
        std::unique_ptr<twdoc::Source> inner;
        try {
            inner = o.file == "-" ? twdoc::Source::descriptor(STDIN_FILENO) : twdoc::Source::file(o.file);
        } catch (const twdoc::Error &e) {
            throw e.with_file(name);  // its kind and errno kept
        }
        auto noting = std::make_unique<NotingSource>(std::move(inner));
        NotingSource &source = *noting;
        twdoc::OpenOptions open;
        open.filter = filter;
        open.code_page = code_page;
        open.force = o.force;
        open.mend_line_ends = o.mend;
        std::optional<twdoc::Document> opened;
        try {
            opened.emplace(twdoc::Document::open(std::move(noting), name, open));
        } catch (const twdoc::NotADocumentError &e) {
            return fail(twtools::shown(e) + " (twless -f shows it anyway)");
        } catch (const twdoc::Error &) {
            throw;  // "cannot read: ..." and the like, named already
        } catch (const std::exception &e) {
            throw twdoc::Error(name, std::string("cannot read: ") + e.what());
        }
        const twdoc::Document &doc = *opened;
        if (doc.mended())
            std::fprintf(stderr, "twless: %s: %s (twless --no-mend shows it as it is)\n",
                         twtools::quote_name(name).c_str(), twdoc::mended_notice());
        source.set_text_end(doc.identity().layout_area);
        if (!isatty(STDOUT_FILENO)) {
            // As a pager does in a pipe: the whole text, laid out.
            doc.convert(twdoc::Format::text, std::cout);
            return 0;
        }
        return show(doc, source, o);
    } catch (const twdoc::Error &e) {
        return fail(twtools::shown(e));
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::setlocale(LC_ALL, "");
    Options o;
    std::string error;
    if (!parse_options(argc, argv, o, error)) return twtools::usage_error("twless", error);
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
