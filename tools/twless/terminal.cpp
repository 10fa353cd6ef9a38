// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// <term.h> names every capability as a macro.
#undef lines
#undef columns

namespace twless {

namespace {

// What the signal handlers share with the program. A handler may only read
// plain data prepared before it was installed, and the flags below.
volatile sig_atomic_t g_signal = 0;  // the termination signal noted
int g_wake[2] = {-1, -1};            // written by the handlers, polled with the keys
volatile sig_atomic_t g_armed = 0;   // the session is up: restore on a crash
volatile sig_atomic_t g_idle = 0;    // waiting for a key: a signal is only noted
volatile sig_atomic_t g_started = 0; // the first screen is shown
int g_tty_fd = -1;
struct termios g_modes;  // the terminal's modes before the session
char g_reset[512];       // the reset sequences
size_t g_reset_len = 0;

constexpr int kTermination[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGQUIT};

void write_all(int fd, const char *p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// The terminal as it was, with async-signal-safe calls only. CAN first ends
// an escape sequence that curses may have been writing.
void restore_raw() {
    if (!g_armed) return;
    g_armed = 0;
    write_all(g_tty_fd, "\x18", 1);
    write_all(g_tty_fd, g_reset, g_reset_len);
    tcsetattr(g_tty_fd, TCSANOW, &g_modes);
}

[[noreturn]] void default_action(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void on_termination(int sig) {
    const int saved = errno;
    // Busy, twless may never come back to look: SIGTERM and SIGHUP end it
    // now, SIGINT when one is still waiting to be taken or nothing is shown
    // yet.
    if (g_armed && !g_idle && (sig != SIGINT || !g_started || g_signal == SIGINT)) {
        restore_raw();
        default_action(sig);
    }
    g_signal = sig;
    if (g_wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t w = ::write(g_wake[1], &b, 1);
    }
    errno = saved;
}

// exit() called while the session is up: not twless's own end, which takes
// the session down first.
void restore_at_exit() {
    if (!g_armed) return;
    restore_raw();
    const char m[] = "twless: ended by a call of exit() while the document was shown; the terminal was restored\n";
    write_all(STDERR_FILENO, m, sizeof m - 1);
}

const char *crash_message(int sig) {
    switch (sig) {
        case SIGSEGV: return "twless: crashed (segmentation fault); the terminal was restored\n";
        case SIGBUS: return "twless: crashed (bus error); the terminal was restored\n";
        case SIGABRT: return "twless: aborted; the terminal was restored\n";
        case SIGFPE: return "twless: crashed (arithmetic fault); the terminal was restored\n";
        case SIGILL: return "twless: crashed (illegal instruction); the terminal was restored\n";
        default: return "twless: quit; the terminal was restored\n";
    }
}

void on_crash(int sig) {
    if (g_armed) {
        restore_raw();
        const char *m = crash_message(sig);
        write_all(STDERR_FILENO, m, std::strlen(m));
    }
    // SA_RESETHAND has put the default action back; SA_NODEFER lets the
    // signal through at once.
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

bool ignored_at_start(int sig) {
    struct sigaction old {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// A capability's string without its padding ("$<5>"), which only delays.
void add_capability(const char *name) {
    const char *s = tigetstr(const_cast<char *>(name));
    if (!s || s == reinterpret_cast<const char *>(-1)) return;
    for (; *s; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char *close = std::strchr(s, '>');
            if (close) {
                s = close;
                continue;
            }
        }
        if (g_reset_len + 1 < sizeof g_reset) g_reset[g_reset_len++] = *s;
    }
}

}  // namespace

Terminal::Terminal(FILE *in, FILE *out) : in_fd_(fileno(in)) {
    g_tty_fd = fileno(out);
    if (tcgetattr(g_tty_fd, &g_modes) != 0) throw std::runtime_error(std::string("the terminal: ") + std::strerror(errno));
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    screen_ = newterm(nullptr, out, in);
    if (!screen_) throw std::runtime_error("the terminal type is unknown to curses (TERM)");
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    palette_.status = A_REVERSE;
    palette_.hit = A_STANDOUT;
    if (has_colors() && !std::getenv("NO_COLOR")) {
        start_color();
        use_default_colors();
        init_pair(1, COLOR_BLACK, COLOR_YELLOW);
        palette_.hit = static_cast<int>(COLOR_PAIR(1));
    }
    // Reset sequences in the order endwin sends them.
    g_reset_len = 0;
    for (const char *cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) add_capability(cap);
    static const bool at_exit = std::atexit(restore_at_exit) == 0;
    (void)at_exit;
    g_started = 0;
    g_armed = 1;
    // After newterm, which puts handlers of its own on some of these. A
    // signal ignored when twless started (SIGINT and SIGQUIT of a job in
    // the background) stays ignored.
    for (int sig : kTermination)
        if (!ignored_at_start(sig)) handle(sig, on_termination, 0);
    for (int sig : kCrash)
        if (!ignored_at_start(sig)) handle(sig, on_crash, SA_RESETHAND | SA_NODEFER);
}

Terminal::~Terminal() {
    g_armed = 0;
    endwin();
    delscreen(screen_);
    // A signal from now on acts as it would without the session; a noted
    // one is the caller's to act on.
    for (int sig : kCrash) handle(sig, SIG_DFL, 0);
}

Geometry Terminal::geometry() const {
    Geometry g;
    g.cols = static_cast<size_t>(std::max(COLS, 1));
    g.rows = static_cast<size_t>(std::max(LINES - 1, 1));
    return g;
}

bool Terminal::take(Key &key) {
    nodelay(stdscr, TRUE);
    wint_t c = 0;
    const int r = wget_wch(stdscr, &c);
    if (r == ERR) return false;
    key.function = r == KEY_CODE_YES;
    key.code = c;
    return true;
}

bool Terminal::key(int timeout_ms, Key &key) {
    if (take(key)) return true;
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    // A signal from here to the poll wakes it through the pipe.
    g_idle = 1;
    if (g_signal) {
        g_idle = 0;
        return false;
    }
    const int n = poll(fds, 2, timeout_ms);
    g_idle = 0;
    if (n < 0) return errno == EINTR && take(key);  // a resize comes as a key
    if (fds[1].revents & POLLIN) {
        char buf[64];
        while (::read(g_wake[0], buf, sizeof buf) > 0) {
        }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        if (take(key)) return true;
        if (fds[0].revents & (POLLHUP | POLLERR)) hung_up_ = true;
    }
    return false;
}

int Terminal::signal() { return g_signal; }

void Terminal::started() { g_started = 1; }

void Terminal::forget_interrupt() {
    if (g_signal == SIGINT) g_signal = 0;
}

void Terminal::die_by(int sig) { default_action(sig); }

}  // namespace twless
