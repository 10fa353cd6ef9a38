#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""The Python module side by side with itself: threads and memory.

Usage: python_bench.py WORK_DIR [--mib N] [--big-mib N] [--runs N]

Threads: one thread converting one document, against four threads each
converting a document of its own (the same size) at once; the ratio of the
median times is what the GIL costs (1.0: none; 4.0: the threads take turns).
Measured for text() and for paragraphs(), which builds a Python object per
paragraph with the GIL held.

Memory: peak RSS of a process that iterates every paragraph of a document
(and one that saves it as text), for a small and a large document: the
module streams, so the large one should peak where the small one does.

Documents: bench/make_twview_documents.py plain (500-byte paragraphs).
Run it from a Release build (cmake --build build/bench --target bench_python).
"""

import argparse
import os
import statistics
import subprocess
import sys
import threading
import time

import twfilter

HERE = os.path.dirname(os.path.abspath(__file__))


def make(path, mib):
    if not os.path.exists(path) or os.path.getsize(path) < (mib << 20):
        subprocess.run([sys.executable, os.path.join(HERE, "make_twview_documents.py"), "plain", str(mib), path],
                       check=True)
    return path


def text(path):
    twfilter.open(path).text()


def paragraphs(path):
    for _ in twfilter.open(path).paragraphs():
        pass


def timed(work, paths):
    threads = [threading.Thread(target=work, args=(p,)) for p in paths]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.perf_counter() - start


def threads_ratio(work, paths, runs):
    one, four = [], []
    for _ in range(runs):  # interleaved, so drift hits both alike
        one.append(timed(work, paths[:1]))
        four.append(timed(work, paths))
    t1, t4 = statistics.median(one), statistics.median(four)
    return t1, t4, t4 / t1


def peak_rss_kib(mode, path, out):
    """Peak RSS of a fresh interpreter that does `mode` to `path`."""
    # VmHWM, not ru_maxrss, which a child forked from this big process
    # starts with.
    code = (
        "import sys, twfilter\n"
        "doc = twfilter.open(sys.argv[2])\n"
        "if sys.argv[1] == 'paragraphs':\n"
        "    n = sum(1 for _ in doc.paragraphs())\n"
        "else:\n"
        "    doc.save(sys.argv[3], 'text')\n"
        "print(next(l for l in open('/proc/self/status') if l.startswith('VmHWM')).split()[1])\n"
    )
    run = subprocess.run([sys.executable, "-c", code, mode, path, out], check=True, capture_output=True, text=True)
    return int(run.stdout.split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("--mib", type=int, default=32, help="size of each thread's document")
    parser.add_argument("--big-mib", type=int, default=1024, help="size of the large document for memory")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    paths = [make(os.path.join(args.work, f"threads-{i}.tw"), args.mib) for i in range(4)]
    print(f"threads: {os.cpu_count()} CPUs; documents of {args.mib} MiB; median of {args.runs} runs")
    print(f"{'':12} {'1 thread, 1 doc':>16} {'4 threads, 4 docs':>18} {'ratio':>7}")
    for name, work in (("text()", text), ("paragraphs()", paragraphs)):
        t1, t4, ratio = threads_ratio(work, paths, args.runs)
        print(f"{name:12} {t1:15.3f}s {t4:17.3f}s {ratio:7.2f}")

    small = make(os.path.join(args.work, "memory-1.tw"), 1)
    big = make(os.path.join(args.work, f"memory-{args.big_mib}.tw"), args.big_mib)
    out = os.path.join(args.work, "memory.txt")
    print(f"peak RSS (KiB)  {'1 MiB':>8} {f'{args.big_mib} MiB':>9}")
    for mode in ("paragraphs", "save"):
        a, b = peak_rss_kib(mode, small, out), peak_rss_kib(mode, big, out)
        print(f"{mode:15} {a:8d} {b:9d}")
    os.unlink(out)


if __name__ == "__main__":
    main()
