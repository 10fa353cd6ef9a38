/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The terminal: a curses session that gives the terminal back as it found
// it however the program ends.
//
// - Normal ends, and ends by SIGINT, SIGTERM or SIGHUP while twless waits
//   for a key, go through the session's destructor (endwin): the handlers
//   only note the signal and wake the key wait, and the program then ends by
//   the same signal once the terminal is restored.
// - While twless is busy (reading, searching, in a filter call that may
//   never return), SIGTERM and SIGHUP end it from the handler: it restores
//   the terminal as on a crash (below) and the signal takes its course. A
//   SIGINT while busy is noted, and stops the long operations that look for
//   it; a second one before the first was taken ends twless the same way,
//   and so does the first before the first screen is shown.
// - A call of exit() from elsewhere (a filter library that gives up) while
//   the session is up restores the terminal at exit in the same way.
// - A crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, and SIGQUIT, which
//   asks for a core) cannot go through curses: its handler writes the
//   terminal's reset sequences, prepared when the session began, and the
//   saved terminal modes back with async-signal-safe calls only, then
//   raises the signal again with its default action.
#pragma once

#include <csignal>
#include <cstdio>
#include <cwchar>
#include <string>

#include "pager.h"

struct screen;  // curses' SCREEN

namespace twless {

struct Key {
    bool function = false;  // a curses key code (KEY_...), else a character
    wint_t code = 0;
};

// Looks that rows ask for, as curses attributes.
struct Palette {
    int hit;     // a search hit
    int status;  // the status line
};

class Terminal {
public:
    // Keys come from `in`, the screen goes to `out`; both the terminal.
    // Throws std::runtime_error when curses cannot start.
    Terminal(FILE *in, FILE *out);
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    Geometry geometry() const;
    const Palette &palette() const { return palette_; }

    // Waits up to `timeout_ms` (-1: as long as it takes) for a key. False
    // when the time passed, a signal came (see signal()) or the terminal
    // went away (hung_up()).
    bool key(int timeout_ms, Key &key);
    bool hung_up() const { return hung_up_; }

    // The termination signal that came (SIGINT, SIGTERM, SIGHUP), or 0.
    static int signal();
    // The first screen is shown: from now on a first SIGINT is only noted.
    static void started();
    // Forgets a SIGINT that stopped a long operation.
    static void forget_interrupt();
    // Ends the program by `sig` with its default action (the session must be
    // over).
    [[noreturn]] static void die_by(int sig);

private:
    bool take(Key &key);

    int in_fd_;
    ::screen *screen_ = nullptr;
    Palette palette_{};
    bool hung_up_ = false;
};

}  // namespace twless
