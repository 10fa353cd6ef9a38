/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The interactive part: keys in, the screen out.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "pager.h"
#include "search.h"
#include "session.h"
#include "terminal.h"

namespace twless {

// The columns of the paragraph numbers' margin (-N).
inline constexpr size_t kNumberColumns = 8;

// The rows of the screen as text, for writing them out when twless ends
// (-X) or instead of showing them (-F): each row's cells from `left` on, at
// most `cols` of them (the margin's included), non-UTF-8 terminals getting
// '?' for what is not ASCII.
std::vector<std::string> screen_lines(Pager &pager, size_t left, bool numbers, bool utf8);

class Viewer {
public:
    // Shows file `first` of `files` (opened already) first.
    Viewer(Terminal &terminal, Files &files, size_t first, const Options &options, bool utf8);

    // Until q, the terminal going away or a termination signal; returns that
    // signal, or 0.
    int run();
    // The screen's rows as text (for -X).
    std::vector<std::string> lines();

private:
    friend class Interruptible;
    // A place of one of the files: what marks and '' go back to.
    struct Spot {
        size_t file;
        Pager::Place place;
    };
    enum class Prefix : uint8_t { none, escape, colon, mark, go_mark, option, z };

    Pager &pager() { return session_->pager(); }
    Geometry text_geometry() const;
    size_t margin() const { return numbers_ ? kNumberColumns : 0; }

    void draw();
    void draw_row(size_t y, const Pager::Shown &shown);
    void draw_status(const std::string &left, const std::string &right, bool cursor_after_left);
    std::string status_right();
    std::string file_label() const;
    void draw_help();
    // A line typed on the status line after `lead`; false when given up.
    bool prompt(const std::string &lead, std::string &text);
    void search(bool forward, bool including_top);
    // Jumps: the place before is kept for ''.
    std::optional<Spot> here();
    void jumped_from(std::optional<Spot> spot);
    void go_to_end();
    // To page `n` or paragraph `n` (from 1).
    void go_to(bool page, uint64_t n);
    void go_to_fraction(size_t percent);
    void go_to_page(size_t page);
    void go_to_paragraph(size_t n);
    void go_to_spot(const Spot &spot);
    bool switch_file(size_t k);
    void examine();
    void info();
    void toggle(wint_t letter);
    void scroll_sideways(long by);
    void resize();
    void unknown(const Key &key);
    // One key of the command loop; false to quit.
    bool command(const Key &key);
    bool prefixed(Prefix prefix, const Key &key);
    bool help_key(const Key &key);
    std::string shown_text(std::string_view text) const;

    Terminal &terminal_;
    Files &files_;
    size_t file_;
    Session *session_;
    bool utf8_;
    Case case_;
    bool chop_;
    bool numbers_;

    std::unique_ptr<Pattern> pattern_;
    bool highlight_ = true;  // false once finding the pattern's hits was stopped
    bool forward_ = true;  // the last search's direction
    uint64_t generation_ = 0;
    std::string message_;
    size_t count_ = 0;  // a number typed before a command
    Prefix prefix_ = Prefix::none;
    bool resized_ = false;
    size_t left_ = 0;  // the first cell shown of a chopped row
    std::array<std::optional<Spot>, 52> marks_;
    std::optional<Spot> last_jump_;  // where the last jump began
    bool help_ = false;
    size_t help_top_ = 0;
};

}  // namespace twless
