#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""twless against the document's size: time to the first screen and to the
end (G), as a person sees them, on a pseudo-terminal of 80 x 24.

Usage: run_twless.py TWLESS WORKDIR [--repeat N] [--long]

For each document (1 KiB, 1 MiB, 16 MiB, 256 MiB of 500-byte paragraphs, no
page break) twless is started N times, in an order shuffled anew for each
round; each run measures, from the start of the process, when the first
screen has been written (its status line), then from the G key to the
screen that shows the end. Also the bytes twless has read by the first screen
(/proc/PID/io, read and pread calls) and its peak memory after G
(/proc/PID/status VmHWM). Medians; the ratios are against the 1 KiB document
of the same run. The documents are made once in WORKDIR and stay in the page
cache, so the times are those of a warm cache.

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
AREA = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n"
SIZES = [("1 KiB", 1 << 10), ("1 MiB", 1 << 20), ("16 MiB", 16 << 20), ("256 MiB", 256 << 20)]
LONG = [("16 MiB of tabs", b"\t", 16 << 20), ("16 MiB of byte 0", b"\0", 16 << 20)]


def make(path, size):
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    para = LINE * 7 + b"Ende.\x14\r\n"
    with open(path + ".part", "wb") as f:
        f.write(b"..LAYOUT001\r\n")
        written = 0
        block = para * 512 if size > len(para) * 512 else para
        while written + len(AREA) < size:
            f.write(block)
            written += len(block)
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


def run(twless, doc):
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
        env.pop("LC_ALL", None)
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
        mark = len(out)
        g_start = time.monotonic()
        if out.find(b"(END)") >= 0:
            # The end is on the first screen and G changes nothing: the key
            # summary after it shows once G is done. (Elsewhere a key would
            # stop G.)
            os.write(fd, b"Gh")
            to_end = until(b"man twless", mark) - g_start
        else:
            os.write(fd, b"G")
            to_end = until(b"(END)", mark) - g_start
        with open("/proc/%d/status" % pid) as f:
            hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        os.write(fd, b"q")
        _, status = os.waitpid(pid, 0)
        if status != 0:
            raise RuntimeError("twless ended with status %d" % status)
        return first, to_end, read_first, hwm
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
    docs = []
    sizes = list(SIZES)
    for label, size in SIZES:
        path = os.path.join(args.work, "twless_%d.tw" % size)
        make(path, size)
        docs.append((label, path))
    if args.long:
        for label, byte, size in LONG:
            path = os.path.join(args.work, "twless_long_%d_%d.tw" % (byte[0], size))
            make_long(path, byte, size)
            docs.append((label, path))
            sizes.append((label, size))
    results = {label: [] for label, _ in docs}
    for _ in range(args.repeat):
        order = list(docs)
        random.shuffle(order)
        for label, path in order:
            results[label].append(run(args.twless, path))
    base_first = statistics.median(r[0] for r in results[docs[0][0]])
    print("twless on a pseudo-terminal of 80 x 24, medians of %d runs" % args.repeat)
    print("| document | first screen | against 1 KiB | read by then | G to the end | G's speed | peak RSS after G |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for (label, path), (_, size) in zip(docs, sizes):
        rs = results[label]
        first = statistics.median(r[0] for r in rs)
        end = statistics.median(r[1] for r in rs)
        read = statistics.median(r[2] for r in rs)
        hwm = statistics.median(r[3] for r in rs)
        # A document of one paragraph is on the first screen whole: G reads nothing.
        speed = "%.0f MiB/s" % (size / 2**20 / end) if size >= 1 << 20 and label in dict(SIZES) else "-"
        print("| %s | %.1f ms | %.2f | %.1f MiB | %.1f ms | %s | %d KiB |" % (
            label, first * 1000, first / base_first, read / 2**20, end * 1000, speed, hwm))
    return 0


if __name__ == "__main__":
    sys.exit(main())
