/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Search patterns: POSIX extended regular expressions, matched against each
// paragraph as it is shown, its rows joined and every run of blanks (the
// fill's and the tabs') one blank, so a phrase is found across a line end
// and across a tab.
#pragma once

#include <regex.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "block.h"

namespace twless {

class Pattern {
public:
    // `ignore_case`: the pattern matches either case when it has no capital
    // letter. Null with the reason in `error` when it does not compile.
    static std::unique_ptr<Pattern> compile(const std::string &text, bool ignore_case, uint64_t generation,
                                            std::string &error);
    ~Pattern();
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;

    const std::string &text() const { return text_; }
    // The hits in `block`, found once for each pattern.
    const std::vector<Hit> &hits(Block &block) const;

private:
    Pattern(std::string text, uint64_t generation) : text_(std::move(text)), generation_(generation) {}
    void find(Block &block) const;

    std::string text_;
    uint64_t generation_;
    regex_t regex_{};
    bool compiled_ = false;
};

}  // namespace twless
