/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Search patterns: POSIX extended regular expressions, matched against each
// paragraph as it is shown, its rows joined and every run of blanks (the
// fill's and the tabs') one blank, so a phrase is found across a line end
// and across a tab.
//
// A regular expression can take minutes on one paragraph (one that
// backtracks, over a long line), and regexec cannot be stopped. So the
// matching runs on a thread of the pattern's own, with its own compiled
// copy, while the caller waits and asks its Progress whether to stop; asked
// to, it leaves the thread to finish on its own and goes on without the
// hits. The hand-over is a spin on one atomic, a fraction of a microsecond a
// paragraph. A pattern without special characters (a word, a phrase) takes
// no thread: it is found as the text it is, at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "block.h"
#include "progress.h"

namespace twless {

enum class Case : uint8_t {
    exact,   // as typed
    smart,   // either case, unless the pattern has a capital letter
    ignore,  // either case
};

class Pattern {
public:
    // Null with the reason in `error` when it does not compile.
    static std::unique_ptr<Pattern> compile(const std::string &text, Case c, uint64_t generation,
                                            std::string &error);
    ~Pattern();
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;

    const std::string &text() const { return text_; }
    // The hits in `block`, found once for each pattern, waiting as long as
    // the matching takes.
    const std::vector<Hit> &hits(Block &block) const;
    // The same, or null when `progress` asked to stop first.
    const std::vector<Hit> *hits(Block &block, Progress &progress) const;
    // A match was left unfinished: what it would have found stays unknown.
    bool stopped_once() const { return stopped_once_; }

private:
    class Worker;
    Pattern(std::string text, int flags, uint64_t generation);
    bool find(Block &block, Progress &progress) const;
    // The first occurrence of the literal pattern in `flat` at `from` or
    // later, or npos.
    size_t find_literal(std::string_view flat, size_t from) const;

    std::string text_;
    int flags_;
    bool literal_ = false;  // matched without regexec
    std::string folded_;    // a literal in lower case, for REG_ICASE
    uint64_t generation_;
    mutable std::unique_ptr<Worker> worker_;  // made at the first match, anew after a stop
    mutable bool stopped_once_ = false;
};

}  // namespace twless
