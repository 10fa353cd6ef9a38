#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""twless against the document's size: time to the first screen, to the end
(G) and for jumps (N%, NP), as a person sees them, on a pseudo-terminal of
80 x 24.

Usage: run_twless.py TWLESS WORKDIR [--repeat N] [--long]

For each document (1 KiB, 1 MiB, 16 MiB, 256 MiB of 500-byte paragraphs, a
page break every 50 paragraphs; the paragraphs from 45% of the file on say
"Zweite", those of the last page "Letzte") twless is started 2 N times, in an
order shuffled anew for each round. A run measures, from the start of the
process, when the first screen has been written (its status line), then
from a key to the screen that shows what it goes to:

- one run: G to the end, then 50% and the last page's number with P, both
  through the positions G saved on its way;
- the other: 50%, then the last page, from the first screen on (each reading
  on past what was read before, counting rows without laying them out).

Also the bytes twless has read by the first screen (/proc/PID/io, read and
pread calls) and its peak memory after G (/proc/PID/status VmHWM). Medians;
the ratios are against the 1 KiB document of the same run. The documents are
made once in WORKDIR and stay in the page cache, so the times are those of a
warm cache.

With --long, also two documents of one paragraph of 16 MiB (tabs, each set
with blanks, and byte 0), whose peak memory shows whether twless keeps only
the rows about the screen of a paragraph however long.
"""

import argparse
import os
import pty
import random
import select
import signal
import statistics
import struct
import sys
import termios
import time
import fcntl

LINE = b"Der Umsatz stieg im dritten Quartal deutlich; die Tabelle zeigt es.\r\n"
SECOND = b"Zweite Haelfte: der Umsatz stieg weiter, die Tabelle zeigt es auch.\r\n"
LAST = b"Letzte Seite: der Umsatz stieg am Ende, wie die Tabelle es zeigte.\r\n"
AREA = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n"
SIZES = [("1 KiB", 1 << 10), ("1 MiB", 1 << 20), ("16 MiB", 16 << 20), ("256 MiB", 256 << 20)]
LONG = [("16 MiB of tabs", b"\t", 16 << 20), ("16 MiB of byte 0", b"\0", 16 << 20)]
PER_PAGE = 50


def paragraph(line):
    return line * 7 + b"Ende.\x14\r\n"


def plan(size):
    """The document of about `size` bytes: its paragraphs and pages."""
    per = len(paragraph(LINE))
    paragraphs = max(1, (size - len(AREA)) // per)
    return paragraphs, (paragraphs - 1) // PER_PAGE + 1


def make(path, size):
    if os.path.exists(path):
        return
    paragraphs, pages = plan(size)
    second = int(paragraphs * 0.45)
    last = (pages - 1) * PER_PAGE
    with open(path + ".part", "wb") as f:
        f.write(b"..LAYOUT001\r\n")
        chunk = []
        for k in range(paragraphs):
            if k and k % PER_PAGE == 0:
                chunk.append(b"..PAGE\r\n")
            chunk.append(paragraph(LAST if k >= last else SECOND if k >= second else LINE))
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))
        f.write(AREA)
    os.rename(path + ".part", path)


def make_long(path, byte, size):
    if os.path.exists(path):
        return
    with open(path + ".part", "wb") as f:
        f.write(b"..LAYOUT001\r\nLang: ")
        f.write(byte * size)
        f.write(b"\x14\r\n" + AREA)
    os.rename(path + ".part", path)


def run(twless, doc, steps):
    """First screen, bytes read by then, each step's time and peak memory."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        env.pop("LC_ALL", None)
        env.pop("TWLESS", None)
        os.execve(twless, [twless, doc], env)
    out = bytearray()

    def until(marker, since, limit=600):
        end = time.monotonic() + limit
        while out.find(marker, since) < 0:
            left = end - time.monotonic()
            if left <= 0:
                raise RuntimeError("no %r from twless" % marker)
            r, _, _ = select.select([fd], [], [], left)
            if r:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    raise RuntimeError("twless ended early: %r" % bytes(out[-300:]))
                out.extend(chunk)
        return time.monotonic()

    try:
        first = until(b"page 1", 0) - start
        with open("/proc/%d/io" % pid) as f:
            io = dict(line.split(": ") for line in f.read().split("\n") if line)
        read_first = int(io["rchar"])
        times = []
        for keys, marker in steps:
            mark = len(out)
            began = time.monotonic()
            if keys == b"G" and out.find(b"(END)") >= 0:
                # The end is on the first screen and G changes nothing: the
                # info line after it shows once G is done. (Elsewhere a key
                # would stop G.)
                os.write(fd, b"G=")
                times.append(until(b"paragraph", mark) - began)
                continue
            os.write(fd, keys)
            times.append(until(marker, mark) - began)
        with open("/proc/%d/status" % pid) as f:
            hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        os.write(fd, b"q")
        _, status = os.waitpid(pid, 0)
        if status != 0:
            raise RuntimeError("twless ended with status %d" % status)
        return first, read_first, times, hwm
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(fd)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("twless")
    p.add_argument("work")
    p.add_argument("--repeat", type=int, default=5)
    p.add_argument("--long", action="store_true")
    args = p.parse_args()
    os.makedirs(args.work, exist_ok=True)
    docs = []  # label, path, size, the runs' steps
    for label, size in SIZES:
        path = os.path.join(args.work, "twless_pages_%d.tw" % size)
        make(path, size)
        pages = plan(size)[1]
        runs = [[(b"G", b"(END)")]]
        if pages > 2:
            last = (b"%dP" % pages, b"Letzte")
            runs = [[(b"G", b"(END)"), (b"50%", b"Zweite"), last], [(b"50%", b"Zweite"), last]]
        docs.append((label, path, size, runs))
    if args.long:
        for label, byte, size in LONG:
            path = os.path.join(args.work, "twless_long_%d_%d.tw" % (byte[0], size))
            make_long(path, byte, size)
            docs.append((label, path, size, [[(b"G", b"(END)")]]))
    results = {(label, k): [] for label, _, _, runs in docs for k in range(len(runs))}
    for _ in range(args.repeat):
        order = [(d, k) for d in docs for k in range(len(d[3]))]
        random.shuffle(order)
        for (label, path, _, runs), k in order:
            results[(label, k)].append(run(args.twless, path, runs[k]))
    med = statistics.median
    base_first = med(r[0] for r in results[(docs[0][0], 0)])
    print("twless on a pseudo-terminal of 80 x 24, medians of %d runs" % args.repeat)
    print("| document | first screen | against 1 KiB | read by then | G to the end | G's speed "
          "| 50%, first | last page, then | 50% after G | last page after G | peak RSS after G |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for label, path, size, runs in docs:
        rs = results[(label, 0)]
        first = med(r[0] for r in rs)
        read = med(r[1] for r in rs)
        end = med(r[2][0] for r in rs)
        hwm = med(r[3] for r in rs)
        # A document of one paragraph is on the first screen whole: G reads nothing.
        speed = "%.0f MiB/s" % (size / 2**20 / end) if size >= 1 << 20 and label in dict(SIZES) else "-"
        jumps = ["-"] * 4
        if len(runs) > 1:
            fresh = results[(label, 1)]
            jumps = ["%.1f ms" % (1000 * med(r[2][i] for r in fresh)) for i in (0, 1)]
            jumps += ["%.1f ms" % (1000 * med(r[2][i] for r in rs)) for i in (1, 2)]
        print("| %s | %.1f ms | %.2f | %.1f MiB | %.1f ms | %s | %s | %d KiB |" % (
            label, first * 1000, first / base_first, read / 2**20, end * 1000, speed, " | ".join(jumps), hwm))
    return 0


if __name__ == "__main__":
    sys.exit(main())
