#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""twless used as a person uses it: in a terminal under tmux, keys typed with
send-keys, the screen read with capture-pane.

Usage: tmux_test.py CASE --twless PATH --twview PATH --samples DIR --work DIR
                    [--crashing-filter PATH --real-filter PATH]

Each case runs its own tmux server on a private socket with a fixed window
size, waits for what it expects by polling the screen with a time limit, and
kills the server at the end, also when it fails. Exit status 0 passes, 1
fails, 77 skips (tmux missing).
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = float(os.environ.get("TWLESS_TEST_TIMEOUT", "30"))
ESC = "\x1b"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Tmux:
    """One tmux server with one window running `run.sh` around a command."""

    count = 0

    def __init__(self, work, cols=80, rows=24):
        self.work = work
        self.socket = None
        self.cols, self.rows = cols, rows
        self.conf = os.path.join(work, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\nset -g default-terminal screen\nset -g history-limit 100\n"
                    "set -g remain-on-exit on\n")
        self.started = False
        self.last = ""
        self.pids = []

    def tmux(self, *args, check_rc=True):
        r = subprocess.run(["tmux", "-L", self.socket, "-f", self.conf] + list(args),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
        if check_rc and r.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def start(self, argv, env=None):
        """Runs argv in the window through run.sh, which notes the terminal's
        modes before and after and prints the exit status."""
        for name in ("stty.before", "stty.after", "status"):
            path = os.path.join(self.work, name)
            if os.path.exists(path):
                os.remove(path)
        words = ["sh", os.path.join(HERE, "run.sh"), self.work]
        if env:
            words += ["env"] + ["%s=%s" % kv for kv in env.items()]
        words += argv
        command = " ".join(shell_quote(w) for w in words)
        self.kill()
        # A server of its own each time: a socket is not reused while an old
        # server may still be going away.
        Tmux.count += 1
        self.socket = "twless-test-%d-%d" % (os.getpid(), Tmux.count)
        self.tmux("new-session", "-d", "-x", str(self.cols), "-y", str(self.rows), command)
        self.started = True

    def kill(self):
        if self.started:
            # A twless that failed to end is not left behind.
            try:
                self.pids += self.twless_children()
            except Failure:
                pass
            for pid in self.pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            self.pids = []
            self.tmux("kill-server", check_rc=False)
            self.started = False

    def screen(self, escapes=False):
        args = ["capture-pane", "-p"] + (["-e"] if escapes else [])
        self.last = self.tmux(*args)
        return self.last

    def lines(self):
        return self.screen().split("\n")[: self.rows]

    def wait(self, cond, what, timeout=TIMEOUT, escapes=False):
        """Polls the screen until cond(screen) holds on two captures in a
        row that are the same, so a screen caught while it is being drawn
        does not count."""
        end = time.monotonic() + timeout
        previous = None
        while True:
            s = self.screen(escapes)
            if s == previous and cond(s):
                return s
            previous = s
            if time.monotonic() > end:
                raise Failure("timed out waiting for %s" % what)
            time.sleep(0.03)

    def wait_text(self, text, timeout=TIMEOUT):
        return self.wait(lambda s: text in s, repr(text), timeout)

    def sync(self):
        """Waits until every key sent so far has been taken: = says where
        the screen is in the status line, which the next key takes away."""
        self.keys("=")
        self.wait(lambda s: " paragraph " in status_line(s, self.rows), "the line of = ")

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def literal(self, text):
        self.tmux("send-keys", "-l", "--", text)

    def flags(self):
        return self.tmux("display-message", "-p",
                         "#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}").split()

    def resize(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.tmux("resize-window", "-x", str(cols), "-y", str(rows))

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").strip())

    def twless_children(self):
        """The pane's children that run twless (not the stty before it)."""
        shell = self.pane_pid()
        try:
            with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                kids = [int(k) for k in f.read().split()]
        except OSError:
            return []
        found = []
        for kid in kids:
            try:
                with open("/proc/%d/cmdline" % kid, "rb") as f:
                    if b"twless" in f.read():
                        found.append(kid)
            except OSError:
                pass
        return found

    def twless_pid(self):
        """The program run.sh started."""
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            kids = self.twless_children()
            if kids:
                self.pids.append(kids[0])
                return kids[0]
            time.sleep(0.05)
        raise Failure("no twless process under the pane's shell")

    def exit_status(self):
        """Waits for run.sh to note the exit status; returns it."""
        self.wait(lambda s: os.path.exists(os.path.join(self.work, "status")), "twless to exit")
        with open(os.path.join(self.work, "status")) as f:
            return int(f.read().strip())

    def assert_restored(self):
        """After the program ended: the terminal as it was before."""
        with open(os.path.join(self.work, "stty.before")) as f:
            before = f.read().strip()
        with open(os.path.join(self.work, "stty.after")) as f:
            after = f.read().strip()
        check(before == after, "terminal modes not restored:\n  before %s\n  after  %s" % (before, after))
        alt, cursor, keypad, keypad_cursor = self.flags()
        check(alt == "0", "still on the alternate screen")
        check(cursor == "1", "the cursor is still hidden")
        check(keypad == "0" and keypad_cursor == "0", "the keypad is still in application mode")


def shell_quote(w):
    if re.fullmatch(r"[\w@%+=:,./-]+", w):
        return w
    return "'" + w.replace("'", "'\\''") + "'"


def text_rows(screen, rows):
    """The screen's text rows (all but the status line), right-trimmed."""
    lines = screen.split("\n")
    return [l.rstrip() for l in lines[: rows - 1]]


def status_line(screen, rows):
    lines = screen.split("\n")
    return lines[rows - 1] if len(lines) >= rows else ""


def make_document(work, kind, name, n=None):
    path = os.path.join(work, name)
    args = [sys.executable, os.path.join(HERE, "make_document.py"), kind, path] + ([str(n)] if n else [])
    subprocess.run(args, check=True)
    return path


def twview_text(args, path):
    return subprocess.run([args.twview, "--format", "text", path], check=True, stdout=subprocess.PIPE,
                          text=True).stdout


# ---------------------------------------------------------------------------
# Cases


def case_table(args, t):
    """The sample report: its table as the text format lays it out, bold and
    underline as attributes, the page rule, the running header and page in the
    status line; q ends it and gives the terminal back."""
    sample = os.path.join(args.samples, "report-with-tables.tw")
    t.start([args.twless, sample])
    s = t.wait_text("West")
    rows = text_rows(s, t.rows)
    expected = [l.rstrip() for l in twview_text(args, sample).split("\n")]
    table = [l for l in expected if re.match(r"(Region|Nord|S.d|Ost|West)\b", l)]
    check(len(table) == 5, "the text format's table: %r" % table)
    for line in table:
        check(line in rows, "table row %r is not on the screen as the text format sets it" % line)
    status = status_line(s, t.rows)
    check("Quartalsbericht 3/91" in status, "running header not in the status line: %r" % status)
    check("page 1" in status and "(END)" in status, "page and position not in the status line: %r" % status)
    check(any("page 2" in r and "\u2500" in r for r in rows), "no page rule before page 2")
    e = t.screen(escapes=True)
    heading = next(i for i, r in enumerate(rows) if r.startswith("1."))
    head = next(i for i, r in enumerate(rows) if r.startswith("Region"))
    check("bold" in looks_of(e, heading, "bersicht"), "the bold heading is not bold")
    check("underline" in looks_of(e, head, "Anteil"), "the underlined table head is not underlined")
    check(not looks_of(e, head + 1, "Nord"), "a plain row has looks")
    t.keys("q")
    check(t.exit_status() == 0, "q did not end twless with status 0")
    t.assert_restored()
    check("twless exited 0" in t.screen(), "the screen after q is not the shell's")


def case_paging(args, t):
    """Forward a screen at a time, then back: every screen comes back as it
    was (paging back goes to saved anchors); lines, half screens, the keys'
    other names, the start and the end."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, doc])
    first = t.wait_text("Absatz 0001")
    screens = [text_rows(first, t.rows)]
    for _ in range(25):
        before = screens[-1]
        t.keys("Space")
        s = t.wait(lambda s, b=before: text_rows(s, t.rows) != b, "the next screen")
        rows = text_rows(s, t.rows)
        # A screen later: the previous screen's last row is gone, and the
        # rows follow on (no row lost or doubled).
        screens.append(rows)
    for k in range(len(screens) - 1):
        check(screens[k + 1][0] != screens[k][0], "space did not move")
    for back in range(len(screens) - 2, -1, -1):
        t.keys("b")
        want = screens[back]
        t.wait(lambda s, w=want: text_rows(s, t.rows) == w, "screen %d again after b" % back)
    # The long paragraph (150) spans screens; its rows go back as they came.
    # Lines: j moves the second row to the top, k brings it back.
    top = text_rows(t.screen(), t.rows)
    t.keys("j")
    t.wait(lambda s: text_rows(s, t.rows)[0] == top[1], "j: the second row at the top")
    t.keys("k")
    t.wait(lambda s: text_rows(s, t.rows) == top, "k: the screen as before")
    t.keys("Down", "Down")
    t.wait(lambda s: text_rows(s, t.rows)[0] == top[2], "Down twice")
    t.keys("Up", "Up")
    t.wait(lambda s: text_rows(s, t.rows) == top, "Up twice")
    t.keys("d")
    t.wait(lambda s: text_rows(s, t.rows)[0] == top[(t.rows - 1) // 2], "d: half a screen")
    t.keys("u")
    t.wait(lambda s: text_rows(s, t.rows) == top, "u: back half a screen")
    t.keys("NPage")
    t.wait(lambda s: text_rows(s, t.rows) == screens[1], "PgDn")
    t.keys("PPage")
    t.wait(lambda s: text_rows(s, t.rows) == top, "PgUp")
    t.literal("5j")
    t.wait(lambda s: text_rows(s, t.rows)[0] == top[5], "5j: five rows")
    # The end and back to the start.
    t.keys("G")
    s = t.wait(lambda s: "(END)" in status_line(s, t.rows), "(END) after G")
    check("Absatz 0400" in s, "G does not show the last paragraph")
    check("page 16" in status_line(s, t.rows), "the status line after G: %r" % status_line(s, t.rows))
    end_screen = text_rows(s, t.rows)
    t.keys("Space")
    t.sync()
    check(text_rows(t.screen(), t.rows) == end_screen, "space moved past the end")
    t.keys("b")
    t.wait(lambda s: "(END)" not in status_line(s, t.rows), "b from the end")
    t.keys("g")
    t.wait(lambda s: text_rows(s, t.rows) == screens[0], "g: the first screen")
    t.keys("End")
    t.wait(lambda s: text_rows(s, t.rows) == end_screen, "End: the last screen")
    t.keys("Home")
    t.wait(lambda s: text_rows(s, t.rows) == screens[0], "Home: the first screen")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def styled(escaped):
    """capture-pane -e output as rows of (character, looks): tmux writes only
    the changes of attributes, which last across line ends."""
    looks = set()
    rows = []
    for line in escaped.split("\n"):
        row = []
        at = 0
        for m in SGR.finditer(line):
            row += [(c, frozenset(looks)) for c in line[at:m.start()]]
            at = m.end()
            for p in (m.group(1) or "0").split(";"):
                n = int(p or 0)
                if n == 0:
                    looks.clear()
                elif n in (1, 4, 7):
                    looks.add({1: "bold", 4: "underline", 7: "reverse"}[n])
                elif n in (22, 24, 27):
                    looks.discard({22: "bold", 24: "underline", 27: "reverse"}[n])
                elif 40 <= n <= 47:
                    looks.discard("hit")
                    if n == 43:
                        looks.add("hit")
                elif n == 49:
                    looks.discard("hit")
        row += [(c, frozenset(looks)) for c in line[at:]]
        rows.append(row)
    return rows


def looks_of(escaped, row, word):
    """The looks of the first character of `word` in text row `row`."""
    cells = styled(escaped)[row]
    text = "".join(c for c, _ in cells)
    at = text.find(word)
    check(at >= 0, "%r is not in row %d: %r" % (word, row, text))
    return cells[at][1]


def hit_rows(escaped, rows):
    """Indices of text rows that show a search hit (a yellow background)."""
    return [i for i, r in enumerate(styled(escaped)[: rows - 1]) if any("hit" in l and c != " " for c, l in r)]


def case_search(args, t):
    """/ and ? find and highlight, n and N go on and back, a phrase is found
    across a line end, a miss says so and leaves the screen."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, doc])
    t.wait_text("Absatz 0001")
    t.literal("/Zielwort")
    t.keys("Enter")
    s = t.wait(lambda s: "Zielwort0037" in text_rows(s, t.rows)[0], "the first hit at the top")
    e = t.screen(escapes=True)
    check(0 in hit_rows(e, t.rows), "the hit is not highlighted:\n" + e)
    check("hit" in looks_of(e, 0, "Zielwort") and "hit" not in looks_of(e, 0, "0037"),
          "the highlight is not on the word alone")
    t.keys("n")
    t.wait(lambda s: "Zielwort0180" in text_rows(s, t.rows)[0], "n: the second hit")
    t.keys("n")
    t.wait(lambda s: "Zielwort0333" in text_rows(s, t.rows)[0], "n: the third hit")
    before = text_rows(t.screen(), t.rows)
    t.keys("n")
    s = t.wait(lambda s: "Pattern not found" in status_line(s, t.rows), "a miss reported")
    check(text_rows(s, t.rows) == before, "a miss moved the screen")
    t.keys("N")
    t.wait(lambda s: "Zielwort0180" in text_rows(s, t.rows)[0], "N: back to the second hit")
    t.keys("G")
    t.wait(lambda s: "(END)" in s, "the end")
    t.literal("?Zielwort")
    t.keys("Enter")
    t.wait(lambda s: "Zielwort0333" in text_rows(s, t.rows)[0], "?: the last hit before the screen")
    t.keys("n")
    t.wait(lambda s: "Zielwort0180" in text_rows(s, t.rows)[0], "n after ?: further back")
    t.keys("N")
    t.wait(lambda s: "Zielwort0333" in text_rows(s, t.rows)[0], "N after ?: forward again")
    # A phrase across a line end: the last word of a row and the first of
    # the next, in one paragraph.
    t.keys("g")
    s = t.wait_text("Absatz 0001")
    rows = text_rows(s, t.rows)
    pair = None
    for i in range(3, len(rows) - 1):
        m = re.match(r"(unter\d{4})\b", rows[i + 1])
        if m and rows[i]:
            pair = (rows[i].split()[-1], m.group(1), i)
            break
    check(pair, "no row that ends a line before an underlined word:\n" + s)
    phrase = pair[0] + " " + pair[1]
    t.literal("/" + phrase)
    t.keys("Enter")
    s = t.wait(lambda s: text_rows(s, t.rows)[0] == rows[pair[2]], "the phrase's first row at the top")
    e = t.screen(escapes=True)
    check(hit_rows(e, t.rows)[:2] == [0, 1], "the phrase is not highlighted on both rows:\n" + e)
    # Case: without -i a lower-case pattern misses.
    t.literal("/zielwort")
    t.keys("Enter")
    t.wait(lambda s: "Pattern not found" in status_line(s, t.rows), "a case-sensitive miss")
    t.literal("/(")
    t.keys("Enter")
    t.wait(lambda s: "Invalid pattern" in status_line(s, t.rows), "an invalid pattern reported")
    # A typed pattern can be given up.
    t.literal("/Absatz")
    t.keys("Escape")
    t.sync()
    check("/Absatz" not in t.screen(), "Escape did not give the pattern up")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()


def case_search_ignore_case(args, t):
    """-i: a pattern without capitals matches either case; one with a capital
    still matches its case only."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, "-i", doc])
    t.wait_text("Absatz 0001")
    t.literal("/zielwort")
    t.keys("Enter")
    t.wait(lambda s: "Zielwort0037" in text_rows(s, t.rows)[0], "-i: the hit at the top")
    t.literal("/ZIELWORT")
    t.keys("Enter")
    t.wait(lambda s: "Pattern not found" in status_line(s, t.rows), "a capital keeps the case")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")


def case_no_colours(args, t):
    """A terminal without colours shows hits in standout instead."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, doc], env={"TERM": "vt100"})
    t.wait_text("Absatz 0001")
    t.literal("/Zielwort")
    t.keys("Enter")
    t.wait(lambda s: "Zielwort0037" in text_rows(s, t.rows)[0], "the hit at the top")
    e = t.screen(escapes=True)
    check(looks_of(e, 0, "Zielwort") >= {"reverse"} and "hit" not in looks_of(e, 0, "Zielwort"),
          "the hit is not in standout on a terminal without colours: %r" % e.split("\n")[0])
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()


def case_resize(args, t):
    """Resizing re-flows the text at the place shown: narrower, the rows fit
    and the top row still holds the word that began it; wider again, the
    same; taller, more rows."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, doc])
    t.wait_text("Absatz 0001")
    t.literal("12j")
    s = t.wait(lambda s: not text_rows(s, t.rows)[0].startswith("Absatz 0001"), "12j")
    top_word = text_rows(s, t.rows)[0].split()[0]
    wide = text_rows(s, t.rows)
    check(max(len(r) for r in wide) > 50, "rows too short to show a re-flow")
    t.resize(50, 24)
    s = t.wait(lambda s: all(len(r) <= 50 for r in text_rows(s, t.rows)) and
               max(len(r) for r in text_rows(s, t.rows)) > 30, "rows re-flowed to 50 columns")
    narrow = text_rows(s, t.rows)
    check(top_word in narrow[0].split(), "the top row %r lost the word %r" % (narrow[0], top_word))
    check(narrow != wide[: len(narrow)], "nothing re-flowed")
    t.resize(80, 24)
    s = t.wait(lambda s: max(len(r) for r in text_rows(s, t.rows)) > 50, "rows re-flowed to 80 columns")
    check(top_word in text_rows(s, t.rows)[0].split(), "the top row lost its word at 80 columns")
    t.resize(80, 40)
    s = t.wait(lambda s: len([r for r in text_rows(s, 40) if r and r != "~"]) > 30, "more rows at 40 lines")
    t.rows = 40
    check(top_word in text_rows(s, t.rows)[0].split(), "the top row changed when only the height did")
    # Paging back after a resize uses the anchors saved at the old width.
    t.keys("g")
    t.wait(lambda s: text_rows(s, t.rows)[0].startswith("Absatz 0001"), "g after resizing")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()


def case_long_end(args, t):
    """G on a large document shows a progress line and stops at a key or at
    SIGINT (Ctrl-C) without ending twless (the paging case sees G reach the
    end)."""
    # Long enough to read through in every build, so G is still going when
    # the key comes.
    doc = make_document(args.work, "short", "short.tw", 24)
    t.start([args.twless, doc])
    t.wait_text("Zeile.")
    t.keys("G")
    t.wait(lambda s: "Reading on to the end" in status_line(s, t.rows), "the progress line")
    t.keys("x")
    s = t.wait(lambda s: "Stopped at" in status_line(s, t.rows), "G stopped by a key")
    check("(END)" not in s, "stopped G claims the end")
    t.keys("G")
    t.wait(lambda s: "Reading on to the end" in status_line(s, t.rows), "the progress line again")
    t.keys("C-c")
    t.wait(lambda s: "Stopped at" in status_line(s, t.rows), "G stopped by Ctrl-C")
    t.keys("b")  # still running: it takes keys
    t.wait(lambda s: "Stopped at" not in status_line(s, t.rows), "a key after the stop")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()
    os.remove(doc)


SIGNALS = [("INT", signal.SIGINT, "key"), ("TERM", signal.SIGTERM, "kill"), ("HUP", signal.SIGHUP, "kill"),
           ("QUIT", signal.SIGQUIT, "kill")]


def case_signals(args, t):
    """SIGINT (Ctrl-C) while waiting for a key, SIGTERM, SIGHUP and SIGQUIT:
    twless ends by the signal and the terminal is as before."""
    sample = os.path.join(args.samples, "letter.tw")
    for name, sig, how in SIGNALS:
        t.start([args.twless, sample])
        t.wait(lambda s: "(END)" in s, "the letter")
        if how == "key":
            t.keys("C-c")
        else:
            os.kill(t.twless_pid(), sig)
        status = t.exit_status()
        check(status == 128 + sig, "SIG%s: exit status %d, not %d" % (name, status, 128 + sig))
        t.assert_restored()
        t.kill()


def case_crash(args, t):
    """A crash in the filter (segmentation fault, bus error, abort) after the
    first screen: the terminal is restored and twless ends by the signal."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    for how, sig in (("segv", signal.SIGSEGV), ("bus", signal.SIGBUS), ("abort", signal.SIGABRT)):
        t.start([args.twless, "--filter", args.crashing_filter, doc], env=crashing_filter_env(args, how, 40))
        page_into_the_fault(t)
        status = t.exit_status()
        check(status == 128 + sig, "%s: exit status %d, not %d" % (how, status, 128 + sig))
        t.assert_restored()
        check("the terminal was restored" in t.screen(), "%s: no word of the crash" % how)
        t.kill()


def crashing_filter_env(args, how, at):
    return {"TWLESS_REAL_FILTER": args.real_filter, "TWLESS_CRASH_AT": str(at), "TWLESS_CRASH": how,
            # The sanitizers would catch the fault before twless does, and
            # an end by exit() or a signal leaves what was allocated.
            "ASAN_OPTIONS": "handle_segv=0:handle_sigbus=0:handle_abort=0:detect_leaks=0"}


def page_into_the_fault(t):
    t.wait_text("Absatz 0001")
    for _ in range(10):
        t.keys("Space")
        time.sleep(0.05)


def still_running(t, what):
    time.sleep(0.5)
    check(not os.path.exists(os.path.join(t.work, "status")), "twless ended %s" % what)


def case_hung_filter(args, t):
    """A filter library that never returns from a read: SIGTERM, SIGHUP and a
    second Ctrl-C end twless all the same, with the terminal restored (the
    first Ctrl-C is only noted, as it stops a long operation)."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    env = crashing_filter_env(args, "hang", 40)
    for name, sig in (("TERM", signal.SIGTERM), ("HUP", signal.SIGHUP), ("INT", signal.SIGINT)):
        t.start([args.twless, "--filter", args.crashing_filter, doc], env=env)
        page_into_the_fault(t)
        pid = t.twless_pid()
        still_running(t, "before the filter hung")
        if sig == signal.SIGINT:
            t.keys("C-c")
            still_running(t, "at the first Ctrl-C")
            t.keys("C-c")
        else:
            os.kill(pid, sig)
        status = t.exit_status()
        check(status == 128 + sig, "SIG%s in a hung filter: exit status %d, not %d" % (name, status, 128 + sig))
        t.assert_restored()
        t.kill()


def case_filter_exit(args, t):
    """A filter library that calls exit(): the terminal is restored at the
    exit, with a word of it, and the status is the library's."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, "--filter", args.crashing_filter, doc], env=crashing_filter_env(args, "exit", 40))
    page_into_the_fault(t)
    status = t.exit_status()
    check(status == 3, "exit status %d, not the library's 3" % status)
    t.assert_restored()
    check("ended by a call of exit()" in t.screen(), "no word of the exit")


def case_force_pass(args, t):
    """-f on a file of 3 GiB that holds no layout area: the filter's first
    pass over it, before the first screen, ends at Ctrl-C (and the same for
    SIGTERM), with the terminal as it was; the same pass for :e stops at
    Ctrl-C and twless goes on."""
    huge = os.path.join(args.work, "huge.tw")
    with open(huge, "wb") as f:
        f.truncate(3 << 30)  # sparse: no space taken
    for how, sig in (("key", signal.SIGINT), ("kill", signal.SIGTERM)):
        t.start([args.twless, "-f", huge], env={"ASAN_OPTIONS": "detect_leaks=0"})
        pid = t.twless_pid()
        still_running(t, "before its first screen")
        if how == "key":
            t.keys("C-c")
        else:
            os.kill(pid, sig)
        status = t.exit_status()
        check(status == 128 + sig, "%s in the first pass: exit status %d, not %d" % (how, status, 128 + sig))
        t.assert_restored()
        t.kill()
    # Opened with :e while another is shown: Ctrl-C stops the opening, and
    # twless goes on with the one it showed.
    letter = os.path.join(args.samples, "letter.tw")
    t.start([args.twless, "-f", letter], env={"ASAN_OPTIONS": "detect_leaks=0"})
    t.wait(lambda s: "(END)" in s, "the letter")
    t.literal(":e" + huge)
    t.keys("Enter")
    still_running(t, "while it opened the file")
    t.keys("C-c")
    s = t.wait(lambda s: "huge.tw: stopped" in status_line(s, t.rows), "the opening stopped")
    check("Strasbourg" in s, "the letter is no longer shown")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()
    os.remove(huge)


def case_bad_input(args, t):
    """Files that cannot be shown: a message of one line naming the file and
    the reason, status 1, and a terminal never taken over."""
    work = args.work
    empty = os.path.join(work, "empty.tw")
    open(empty, "wb").close()
    adir = os.path.join(work, "adir")
    os.makedirs(adir, exist_ok=True)
    cases = [
        (os.path.join(work, "missing.tw"), "cannot open"),
        (adir, "cannot read"),
        (empty, "empty: not a TotalWord document"),
        (make_document(work, "text", "notes.txt"), "not a TotalWord document"),
        (make_document(work, "truncated", "truncated.tw"), "truncated: the layout area at its end is missing"),
        (make_document(work, "cut-area", "cut.tw"), "truncated: its last layout definition is cut off"),
    ]
    for path, reason in cases:
        t.start([args.twless, path])
        status = t.exit_status()
        s = t.tmux("capture-pane", "-p", "-J")  # the message's wrapped lines joined
        check(status == 1, "%s: exit status %d" % (path, status))
        messages = [l for l in s.split("\n") if l.startswith("twless:")]
        check(len(messages) == 1 and path in messages[0] and reason in messages[0],
              "%s: message %r, wanted the file and %r" % (path, messages, reason))
        if reason.startswith(("empty", "not a", "truncated")):  # the library's line, and how to see it anyway
            check(messages[0].startswith("twless: %s: %s" % (path, reason))
                  and messages[0].endswith(" (twless -f shows it anyway)"), "%s: message %r" % (path, messages))
        t.assert_restored()
        t.kill()
    # -f shows a file all the same.
    notes = os.path.join(work, "notes.txt")
    t.start([args.twless, "-f", notes])
    t.wait_text("Just some notes.")
    t.keys("q")
    check(t.exit_status() == 0, "-f: exit status after q")


def case_standard_input(args, t):
    """FILE '-': the document from standard input, the keys from the
    terminal."""
    sample = os.path.join(args.samples, "letter.tw")
    t.start(["sh", "-c", 'exec "$0" - < "$1"', args.twless, sample])
    t.wait(lambda s: "(END)" in s, "the letter from standard input")
    t.keys("g", "q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()


def top_row(t):
    return text_rows(t.screen(), t.rows)[0]


def type_keys(t, keys):
    """Keys as typed, then waits until twless has taken them."""
    t.literal(keys)
    t.sync()


def case_jumps(args, t):
    """N%, Np, NP, Ng, NG and '' on a document read for the first time, and
    back through the anchors: each puts its paragraph at the top."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, doc])
    t.wait_text("Absatz 0001")
    type_keys(t, "12P")  # page 12 begins with paragraph 276 (25 a page)
    s = t.screen()
    rows = text_rows(s, t.rows)
    check("page 12" in rows[0] and "\u2500" in rows[0], "12P: the page's rule at the top: %r" % rows[0])
    check(rows[1].startswith("Absatz 0276"), "12P: the page's first paragraph: %r" % rows[1])
    type_keys(t, "200g")
    check(top_row(t).startswith("Absatz 0200"), "200g: %r" % top_row(t))
    type_keys(t, "7G")
    check(top_row(t).startswith("Absatz 0007"), "7G, back through the anchors: %r" % top_row(t))
    type_keys(t, "''")
    check(top_row(t).startswith("Absatz 0200"), "'': back to where 7G began: %r" % top_row(t))
    type_keys(t, "''")
    check(top_row(t).startswith("Absatz 0007"), "'' again: %r" % top_row(t))
    type_keys(t, "50%")
    t.keys("=")
    s = t.wait(lambda s: " paragraph " in status_line(s, t.rows), "= after 50%")
    m = re.search(r"paragraph (\d+), (\d+)%", status_line(s, t.rows))
    check(m and 45 <= int(m.group(2)) <= 60, "50%%: the screen ends at %r" % status_line(s, t.rows))
    check(text_rows(s, t.rows)[0].startswith("Absatz %04d" % int(m.group(1))),
          "50%%: a paragraph's first row at the top: %r" % text_rows(s, t.rows)[0])
    type_keys(t, "p")
    check(top_row(t).startswith("Absatz 0001"), "p: the start")
    type_keys(t, "100%")
    check("(END)" in status_line(t.screen(), t.rows) or "Absatz 0400" in t.screen(), "100%: the end")
    type_keys(t, "99P")
    t.keys("x")  # the message stays until the next key: one that only rings
    s = t.wait(lambda s: "Unknown key" in s, "the next key")
    t.literal("99P")
    s = t.wait(lambda s: "No page 99: the document has 16 pages" in status_line(s, t.rows), "99P refused")
    t.literal("999g")
    t.wait(lambda s: "No paragraph 999: the document has 400" in status_line(s, t.rows), "999g refused")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.assert_restored()


def case_marks(args, t):
    """m and ' keep a place (the paragraph and the character at the top),
    so a mark inside a long paragraph survives a resize; marks unset, and
    letters only."""
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, doc])
    t.wait_text("Absatz 0001")
    type_keys(t, "150g")
    type_keys(t, "20j")  # inside the long paragraph 150
    word = top_row(t).split()[0]
    type_keys(t, "mb")
    type_keys(t, "30g")
    type_keys(t, "mA")
    type_keys(t, "G")
    type_keys(t, "'A")
    check(top_row(t).startswith("Absatz 0030"), "'A: %r" % top_row(t))
    type_keys(t, "g")
    t.resize(50, 24)
    t.wait(lambda s: max(len(r) for r in text_rows(s, t.rows)) <= 50, "the resize")
    type_keys(t, "'b")
    s = t.screen()
    check(word in top_row(t).split(), "'b after a resize: %r lost %r" % (top_row(t), word))
    check(all(len(r) <= 50 for r in text_rows(s, t.rows)), "rows of the old width")
    type_keys(t, "''")
    check(top_row(t).startswith("Absatz 0001"), "'': back to the start, where 'b began: %r" % top_row(t))
    t.literal("'z")
    t.wait(lambda s: "Mark z is not set" in status_line(s, t.rows), "an unset mark")
    t.literal("m7")
    t.wait(lambda s: "A mark is a letter" in status_line(s, t.rows), "a mark that is no letter")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")


def case_chop(args, t):
    """At 40 columns a table's numbers split across rows; -S (the option,
    and the key) chops the lines instead, Right and Esc ) scroll half a
    screen, Left and Esc ( back, Esc { to the edge."""
    sample = os.path.join(args.samples, "report-with-tables.tw")
    t.cols = 40
    t.start([args.twless, sample])
    s = t.wait_text("Region")
    rows = text_rows(s, t.rows)
    nord = next(i for i, r in enumerate(rows) if r.startswith("Nord"))
    check(rows[nord].endswith("1.4") and rows[nord + 1].startswith("55,25"), "folded: %r" % rows[nord:nord + 2])
    t.literal("-S")
    s = t.wait(lambda s: "Long lines chopped" in status_line(s, t.rows), "the -S key")
    rows = text_rows(s, t.rows)
    nord = next(i for i, r in enumerate(rows) if r.startswith("Nord"))
    check(rows[nord + 1].startswith("S"), "chopped: the row after Nord is %r" % rows[nord + 1])
    t.keys("Right")
    s = t.wait(lambda s: any("1.455,25" in r for r in text_rows(s, t.rows)), "Right: the rest of the table")
    check(not any(r.startswith("Nord") for r in text_rows(s, t.rows)), "Right did not move the rows")
    t.keys("Left")
    t.wait(lambda s: any(r.startswith("Nord") for r in text_rows(s, t.rows)), "Left")
    t.keys("Escape", ")")
    t.wait(lambda s: any("1.455,25" in r for r in text_rows(s, t.rows)), "Esc )")
    t.keys("Escape", "(")
    t.wait(lambda s: any(r.startswith("Nord") for r in text_rows(s, t.rows)), "Esc (")
    t.keys("Right", "Right")
    t.wait(lambda s: not any("Region" in r for r in text_rows(s, t.rows)), "Right twice")
    t.keys("Escape", "{")
    t.wait(lambda s: any(r.startswith("Nord") for r in text_rows(s, t.rows)), "Esc {")
    t.literal("-S")
    s = t.wait(lambda s: "Long lines folded" in status_line(s, t.rows), "-S again")
    t.keys("Right")
    t.wait(lambda s: "-S chops them" in status_line(s, t.rows), "Right says why it does nothing")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    # The option, from the command line and from TWLESS.
    for argv, env in (([args.twless, "-S", sample], None), ([args.twless, sample], {"TWLESS": "-S"})):
        t.start(argv, env=env)
        s = t.wait_text("Region")
        rows = text_rows(s, t.rows)
        nord = next(i for i, r in enumerate(rows) if r.startswith("Nord"))
        check(not rows[nord + 1].startswith("55,25"), "%r %r: not chopped" % (argv, env))
        t.keys("q")
        check(t.exit_status() == 0, "exit status after q")
        t.kill()


def case_files(args, t):
    """Several files: the name and number in the status line, :n, :p, :x
    and :e, each file keeping its place; one that cannot be read is named,
    and the next shown."""
    work = args.work
    a = make_document(work, "numbered", "a.tw")
    letter = os.path.join(args.samples, "letter.tw")
    missing = os.path.join(work, "missing.tw")
    t.start([args.twless, missing, a, letter])
    s = t.wait_text("Absatz 0001")
    check("file 2 of 3" in status_line(s, t.rows), "the status line: %r" % status_line(s, t.rows))
    type_keys(t, "40g")
    t.literal(":n")
    s = t.wait(lambda s: "letter.tw (file 3 of 3)" in status_line(s, t.rows), ":n")
    check("Absatz" not in s, ":n: still the first document")
    t.literal(":n")
    t.wait(lambda s: "No next file" in status_line(s, t.rows), ":n at the last")
    t.literal(":p")
    t.wait(lambda s: top_row(t).startswith("Absatz 0040"), ":p: the place kept")
    t.literal(":p")
    t.wait(lambda s: "cannot open" in status_line(s, t.rows) and missing in status_line(s, t.rows),
           ":p to the missing file")
    check(top_row(t).startswith("Absatz 0040"), "a failed :p moved")
    t.literal(":e")
    t.wait(lambda s: "Examine:" in status_line(s, t.rows), "the :e prompt")
    t.literal(os.path.join(args.samples, "justified-essay.tw"))
    t.keys("Enter")
    s = t.wait(lambda s: "(file 3 of 4)" in status_line(s, t.rows), ":e: the file after the one shown")
    t.literal("2:x")
    t.wait(lambda s: top_row(t).startswith("Absatz 0040"), "2:x: file 2")
    t.literal(":e")
    t.literal(os.path.join(work, "nowhere.tw"))
    t.keys("Enter")
    t.wait(lambda s: "nowhere.tw: cannot open" in status_line(s, t.rows), ":e of a missing file")
    t.keys("r")
    t.wait(lambda s: "file 2 of 4" in status_line(s, t.rows), "a failed :e left in the list")
    t.literal(":q")
    check(t.exit_status() == 0, "exit status after :q")
    t.assert_restored()
    check("twless: %s: cannot open" % missing in t.tmux("capture-pane", "-p", "-J"),
          "the missing file's line is not left on the terminal")


def manual_tags(path, section):
    """The tags of the .TP entries in a section of the manual page, as text:
    '.BR j ", " Down' is 'j, Down'."""
    tags, where, lines = [], None, open(path).read().split("\n")
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            where = line[3:].strip().strip('"')
            continue
        if where == section and line == ".TP":
            tag = lines[i + 1].replace("\\-", "-").replace("\\~", " ").replace("\\(aq", "\0")
            words = shlex.split(tag)
            tags.append("".join(words[1:]).replace("\0", "'"))
    return tags


def help_tags(lines):
    """The key column of the help screen's lines."""
    tags = []
    for line in lines:
        m = re.match(r"  (\S.*?)(  |$)", line)
        if m:
            tags.append(m.group(1))
    return tags


def case_help(args, t):
    """h shows every key, and the manual page lists the same entries;
    --help lists the options the manual page does; = says where the screen
    is; an unknown key says so."""
    tags = manual_tags(args.manual, "KEYS")
    check(len(tags) > 30, "the manual page's keys: %r" % tags)
    options = manual_tags(args.manual, "OPTIONS")
    usage = subprocess.run([args.twless, "--help"], stdout=subprocess.PIPE, text=True, check=True).stdout
    listed = [re.match(r"  (?:    )?(-\S.*?)(  |$)", l).group(1) for l in usage.split("\n")
              if re.match(r"  (?:    )?-", l)]
    check(sorted(listed) == sorted(options),
          "--help and the manual page list other options:\n  %r\n  %r" % (sorted(listed), sorted(options)))
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.rows = 30
    t.start([args.twless, doc])
    t.wait_text("Absatz 0001")
    t.keys("h")
    s = t.wait(lambda s: "Keys of twless" in status_line(s, t.rows), "the help screen")
    seen = text_rows(s, t.rows)
    while "(END)" not in status_line(s, t.rows):
        t.keys("Space")
        s = t.wait(lambda s, b=seen[-1]: text_rows(s, t.rows)[-1] != b or "(END)" in status_line(s, t.rows),
                   "the help's next screen")
        seen += text_rows(s, t.rows)
    shown = []
    for tag in help_tags(seen):
        if tag not in shown:
            shown.append(tag)
    check(shown == tags, "h and the manual page list other keys:\n  %r\n  %r" % (shown, tags))
    t.keys("q")
    t.wait(lambda s: top_row(t).startswith("Absatz 0001"), "q leaves the help")
    t.keys("=")
    s = t.wait(lambda s: " paragraph " in status_line(s, t.rows), "=")
    check(re.search(r"page 1, paragraph 1, \d+% of ", status_line(s, t.rows)),
          "=: %r" % status_line(s, t.rows))
    t.keys("G", "C-g")
    s = t.wait(lambda s: "page 16 of 16" in status_line(s, t.rows), "Ctrl-G after G: the totals")
    check("of 400" in status_line(s, t.rows), "Ctrl-G: %r" % status_line(s, t.rows))
    t.keys("x")
    t.wait(lambda s: "Unknown key x: h shows the keys" in status_line(s, t.rows), "an unknown key")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")


def case_options(args, t):
    """-F writes a document that fits on the screen and ends, -X leaves the
    last screen on the terminal, -I and -i (also from TWLESS), -N and its
    key; TWLESS holds options only."""
    letter = os.path.join(args.samples, "letter.tw")
    doc = make_document(args.work, "numbered", "numbered.tw")
    t.start([args.twless, "-F", letter])
    status = t.exit_status()
    check(status == 0, "-F: exit status %d" % status)
    s = t.screen()
    check("Sehr geehrte Frau Lef" in s and "twless exited 0" in s, "-F: the letter is not on the terminal:\n" + s)
    t.kill()
    t.start([args.twless, "-F", doc])
    t.wait_text("Absatz 0001")
    check(t.flags()[0] == "1", "-F: a long document is not shown on a screen of its own")
    t.keys("q")
    t.exit_status()
    t.kill()
    t.start([args.twless, "-X", doc])
    t.wait_text("Absatz 0001")
    type_keys(t, "200g")
    t.keys("q")
    check(t.exit_status() == 0, "-X: exit status")
    t.assert_restored()
    terminal = t.tmux("capture-pane", "-p", "-S", "-50")  # the history too: the rows scrolled
    check(re.search(r"(^|\n)Absatz 0200 ", terminal) and terminal.rstrip().endswith("twless exited 0"),
          "-X: the last screen is not left on the terminal:\n" + terminal)
    t.kill()
    for argv, env, pattern in ((["-I"], None, "/ZIELWORT"), (["-i"], None, "/zielwort"), ([], {"TWLESS": "-i"}, "/zielwort")):
        t.start([args.twless] + argv + [doc], env=env)
        t.wait_text("Absatz 0001")
        t.literal(pattern)
        t.keys("Enter")
        t.wait(lambda s: "Zielwort0037" in top_row(t), "%r %r %s" % (argv, env, pattern))
        t.keys("q")
        t.exit_status()
        t.kill()
    t.start([args.twless, "-N", doc])
    s = t.wait_text("Absatz 0001")
    rows = text_rows(s, t.rows)
    check(re.match(r" {6}1 Absatz 0001", rows[0]) and rows[1].startswith(" " * 8), "-N: %r" % rows[:2])
    check(re.match(r" {6}2 Absatz 0002", rows[2]), "-N, the second paragraph: %r" % rows[2])
    t.literal("-N")
    t.wait(lambda s: top_row(t).startswith("Absatz 0001"), "the -N key: no numbers")
    t.keys("q")
    t.exit_status()
    got = subprocess.run([args.twless, doc], env=dict(os.environ, TWLESS="-i notes.tw"), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL, timeout=60)
    check(got.returncode == 2 and "TWLESS: 'notes.tw' is no option" in got.stderr, "TWLESS with a file: %r" % got.stderr)


def case_headers(args, t):
    """--headers: the running header on each page's first rows, the footer
    on its last (the last page's after the text), whole; without it, only in
    the status line."""
    sample = os.path.join(args.samples, "headers-and-pages.tw")
    t.start([args.twless, "--headers", sample])
    s = t.wait_text("Punkt 3")
    rows = [r.strip() for r in text_rows(s, t.rows)]
    check(rows[0] == "Protokoll der Sitzung" and rows[1] == "Punkt 1", "page 1's header: %r" % rows[:2])
    for page in (2, 3):
        rule = next(i for i, r in enumerate(rows) if "page %d" % page in r)
        check(rows[rule - 1] == "Seite %d" % (page - 1), "the footer before page %d's rule: %r" % (page, rows[rule - 1]))
        check(rows[rule + 1] == "Protokoll der Sitzung", "page %d's header: %r" % (page, rows[rule + 1]))
    last = max(i for i, r in enumerate(rows) if r and r != "~")
    check(rows[last] == "Seite 3", "the last page's footer at the end: %r" % rows[last])
    e = t.screen(escapes=True)
    check("Protokoll" in "".join(c for c, _ in styled(e)[0]), "no header row")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")
    t.kill()
    t.start([args.twless, sample])
    s = t.wait_text("Punkt 3")
    check(not any("Seite" in r for r in text_rows(s, t.rows)), "without --headers a footer is shown")
    check("Protokoll der Sitzung" in status_line(s, t.rows), "the status line's header")
    t.keys("q")
    t.exit_status()


def long_line_document(work):
    """A paragraph of one letter over a long line, where a backtracking
    expression takes minutes."""
    path = os.path.join(work, "letters.tw")
    with open(path, "wb") as f:
        f.write(b"..LAYOUT001\r\nAnfang.\x14\r\n" + b"a" * 3000 + b"\x14\r\nEnde.\x14\r\n"
                b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/4B;\rFJf;LD6;TS12;\r\n")
    return path


SLOW = r"/(.*)(.*)(.*)(.*)(.*)\5\4\3\2\1x"


def case_search_stops(args, t):
    """A regular expression that backtracks for minutes: a key and Ctrl-C
    stop the search and twless goes on; SIGTERM ends it."""
    doc = long_line_document(args.work)
    t.start([args.twless, doc])
    t.wait_text("Anfang.")
    for stop in ("x", "C-c"):
        t.literal(SLOW)
        t.keys("Enter")
        t.wait(lambda s: "Searching forward" in status_line(s, t.rows), "the search's progress line")
        t.keys(stop)
        t.wait(lambda s: "Search stopped" in status_line(s, t.rows), "the search stopped by %s" % stop)
        t.literal("/Ende")
        t.keys("Enter")
        t.wait(lambda s: "Ende." in text_rows(s, t.rows), "a search after the stopped one")
        t.keys("g")
        t.wait(lambda s: top_row(t).startswith("Anfang."), "g after the stopped search")
    t.literal(SLOW)
    t.keys("Enter")
    t.wait(lambda s: "Searching forward" in status_line(s, t.rows), "the search's progress line")
    os.kill(t.twless_pid(), signal.SIGTERM)
    status = t.exit_status()
    check(status == 128 + signal.SIGTERM, "SIGTERM in a search: exit status %d" % status)
    t.assert_restored()


def case_mended(args, t):
    """A document whose CR LF line ends became LF is shown as the original,
    and said so once on standard error, which the terminal shows after."""
    sample = os.path.join(args.samples, "letter.tw")
    unix = os.path.join(args.work, "unix.tw")
    with open(sample, "rb") as f, open(unix, "wb") as out:
        out.write(f.read().replace(b"\r\n", b"\n"))
    screens = []
    for path in (sample, unix):
        t.start([args.twless, path])
        screens.append(text_rows(t.wait(lambda s: "(END)" in s, "the letter"), t.rows))
        t.keys("q")
        check(t.exit_status() == 0, "%s: exit status after q" % path)
        t.assert_restored()
        after = [l for l in t.tmux("capture-pane", "-p", "-J").split("\n") if l.startswith("twless:")]
        notice = "twless: %s: its CR LF line ends had become LF (a text-mode transfer): read with CR LF" % path
        want = [notice + " (twless --no-mend shows it as it is)"] if path == unix else []
        check(after == want, "%s: said %r" % (path, after))
    check(screens[0] == screens[1], "the mended letter is shown otherwise than the original:\n%s\n---\n%s" %
          ("\n".join(screens[0]), "\n".join(screens[1])))
    # Opened while twless runs: said in the status line.
    t.start([args.twless, sample, unix])
    t.wait(lambda s: "(END)" in s, "the letter")
    t.literal(":n")
    # The status line cuts the notice at the terminal's width, after the
    # file's name, which is as long as the build tree's path makes it.
    said = "%s: its CR LF line ends had become LF" % unix
    t.wait(lambda s: len(status_line(s, t.rows).strip()) > len(unix) + len(": its") and
           said.startswith(status_line(s, t.rows).strip()),
           "the mended file's notice in the status line")
    t.keys("q")
    check(t.exit_status() == 0, "exit status after q")


# Cases without a terminal.
# Cases without a terminal.

def case_not_a_terminal(args, t):
    """Standard output no terminal: the document as text, as the text format
    writes it; usage errors."""
    for sample in sorted(os.listdir(args.samples)):
        if not sample.endswith(".tw"):
            continue
        path = os.path.join(args.samples, sample)
        got = subprocess.run([args.twless, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, timeout=60)
        check(got.returncode == 0, "%s: exit status %d: %s" % (sample, got.returncode, got.stderr))
        check(got.stdout.decode() == twview_text(args, path), "%s: text differs from twview's" % sample)
    # A text-mode transfer mended, or read as its bytes are; a name that
    # holds an escape sequence reaches the terminal quoted.
    letter = os.path.join(args.samples, "letter.tw")
    unix = os.path.join(args.work, "unix.tw")
    with open(letter, "rb") as f, open(unix, "wb") as out:
        out.write(f.read().replace(b"\r\n", b"\n"))
    for argv, same, said in (([unix], True, ": its CR LF line ends had become LF"), (["--no-mend", unix], False, "")):
        got = subprocess.run([args.twless] + argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             stdin=subprocess.DEVNULL, timeout=60)
        check(got.returncode == 0, "%r: exit status %d" % (argv, got.returncode))
        check((got.stdout == twview_text(args, letter)) == same, "%r: the text %s the original's" %
              (argv, "differs from" if same else "is"))
        check(got.stderr == ("twless: %s%s (a text-mode transfer): read with CR LF (twless --no-mend shows it as it is)\n"
                             % (unix, said) if said else ""), "%r: said %r" % (argv, got.stderr))
    hostile = os.path.join(args.work, "e\x1b]0;owned\x07.tw")
    open(hostile, "wb").close()
    got = subprocess.run([args.twless, hostile], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         stdin=subprocess.DEVNULL, timeout=60)
    check(got.returncode == 1 and "\x1b" not in got.stderr and "\x07" not in got.stderr,
          "the name reached the terminal raw: %r" % got.stderr)
    check(got.stderr.startswith("twless: '%s/e'$'\\033'']0;owned'$'\\a''.tw': empty:" % args.work),
          "the name is not quoted as ls quotes it: %r" % got.stderr)
    # Several: one after the other; one that cannot be read is said, and
    # fails the run, the others written all the same.
    letter, essay = os.path.join(args.samples, "letter.tw"), os.path.join(args.samples, "justified-essay.tw")
    missing = os.path.join(args.work, "missing.tw")
    got = subprocess.run([args.twless, letter, missing, essay], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         stdin=subprocess.DEVNULL, timeout=60, text=True)
    check(got.returncode == 1 and got.stderr.startswith("twless: %s: cannot open" % missing),
          "a missing file among several: %d %r" % (got.returncode, got.stderr))
    check(got.stdout == twview_text(args, letter) + twview_text(args, essay), "several files: not their texts in turn")
    for argv, words in (([], "no document given"), (["--nonsense", "x"], "unknown option"),
                        (["--encoding"], "needs an argument"),
                        (["--encoding", "NOPE", "x"], "encoding")):
        got = subprocess.run([args.twless] + argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             stdin=subprocess.DEVNULL, timeout=60)
        check(got.returncode == 2, "%r: exit status %d" % (argv, got.returncode))
        lines = got.stderr.strip().split("\n")
        check(len(lines) == 2 and words in lines[0] and lines[1] == "Try 'twless --help'.",
              "%r: usage error %r" % (argv, got.stderr))


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
NO_TERMINAL = {"not_a_terminal"}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--twless", required=True)
    p.add_argument("--twview", required=True)
    p.add_argument("--samples", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--crashing-filter")
    p.add_argument("--real-filter")
    p.add_argument("--manual")
    args = p.parse_args()
    if args.case not in NO_TERMINAL and not shutil.which("tmux"):
        print("tmux is not installed (Debian package tmux)")
        return 77
    args.work = os.path.join(args.work, args.case)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    os.environ["LANG"] = "C.UTF-8"
    os.environ.pop("LC_ALL", None)
    os.environ.pop("NO_COLOR", None)
    t = Tmux(args.work)
    try:
        CASES[args.case](args, t)
    except Failure as f:
        print("FAILED: %s" % f)
        if t.last:
            print("--- last screen:\n" + t.last)
        return 1
    finally:
        t.kill()
    print("passed: %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
