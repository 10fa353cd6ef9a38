// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The library's readings with nothing done on top, timed as whole processes
// beside twview and twless (the floors under a pager's G):
//
//     twbench_read listener FILE    Document::read into a listener that does nothing
//     twbench_read listener1 FILE   the same, one paragraph a read, as a Reader reads
//     twbench_read reader FILE      Reader::next() to the end
//     twbench_read positions FILE   the same with one position() a paragraph
//     twbench_read into FILE        the same, each position into the same one
//     twbench_read skim FILE        the same, skimmed (as twless's G reads)
//
// It prints the paragraphs it saw, so that a run can be checked.
#include <cstdio>
#include <cstring>
#include <exception>

#include <twfilter/document.hpp>

namespace {

struct Nothing final : twdoc::Listener {
    unsigned long long paragraphs = 0;
    void paragraph(const twdoc::Paragraph &) override { ++paragraphs; }
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: twbench_read listener|listener1|reader|positions|into|skim FILE\n");
        return 2;
    }
    const char *mode = argv[1];
    try {
        const twdoc::Document doc = twdoc::Document::open(argv[2]);
        unsigned long long paragraphs = 0, checksum = 0;
        if (std::strcmp(mode, "listener") == 0 || std::strcmp(mode, "listener1") == 0) {
            Nothing nothing;
            doc.read(nothing, std::strcmp(mode, "listener1") == 0 ? SO_BREAK_STOP : SO_BREAK_GO_ON);
            paragraphs = nothing.paragraphs;
        } else if (std::strcmp(mode, "into") == 0 || std::strcmp(mode, "skim") == 0) {
            twdoc::Reader r = doc.reader();
            r.skim(std::strcmp(mode, "skim") == 0);
            twdoc::Position at;
            for (;;) {
                r.position(at);
                checksum += at.skip();
                if (!r.next()) break;
                ++paragraphs;
            }
        } else if (std::strcmp(mode, "reader") == 0 || std::strcmp(mode, "positions") == 0) {
            const bool positions = std::strcmp(mode, "positions") == 0;
            twdoc::Reader r = doc.reader();
            for (;;) {
                if (positions) checksum += r.position().skip();
                if (!r.next()) break;
                ++paragraphs;
            }
        } else {
            std::fprintf(stderr, "twbench_read: unknown mode %s\n", mode);
            return 2;
        }
        std::printf("%llu paragraphs (%llu)\n", paragraphs, checksum);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "twbench_read: %s\n", e.what());
        return 1;
    }
    return 0;
}
