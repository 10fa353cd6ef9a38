/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The interactive part: keys in, the screen out.
#pragma once

#include <memory>
#include <string>

#include "pager.h"
#include "search.h"
#include "terminal.h"

namespace twless {

class Viewer {
public:
    Viewer(Terminal &terminal, Pager &pager, std::string name, bool utf8, bool ignore_case);

    // Until q, the terminal going away or a termination signal; returns that
    // signal, or 0.
    int run();

private:
    friend class Interruptible;
    void draw();
    void draw_row(size_t y, const Pager::Shown &shown);
    void draw_status(const std::string &left, const std::string &right, bool cursor_after_left);
    std::string status_right();
    // A search pattern typed on the status line after `lead`; false when
    // given up.
    bool prompt(char lead, std::string &text);
    void search(bool forward, bool including_top);
    void go_to_end();
    void resize();
    // One key of the command loop; false to quit.
    bool command(const Key &key);
    std::string shown_text(std::string_view text) const;

    Terminal &terminal_;
    Pager &pager_;
    std::string name_;
    bool utf8_;
    bool ignore_case_;

    std::unique_ptr<Pattern> pattern_;
    bool forward_ = true;  // the last search's direction
    uint64_t generation_ = 0;
    std::string message_;
    size_t count_ = 0;  // a number typed before a command
    bool escape_ = false;
    bool z_ = false;  // the first Z of ZZ
    bool resized_ = false;
};

}  // namespace twless
