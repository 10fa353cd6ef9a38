#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Compares the output calls of two builds of the library, call for call.

A change that must leave every output as it was (a faster path, a mended
host fault) is checked by building the library before the change in a
scratch directory and running both trace_dump programs over the same
generated documents (gen_docs.py), the sample documents and a set of host
protocols: break answers 0, 1, 2 and mixed patterns, restores into the same
and a fresh instance, reads after the end, calls cut short.

Usage: compare_libraries.py --old PATH/trace_dump --new PATH/trace_dump
                            [--documents N] [--first-seed S] [--extra FILE...]
"""

import argparse
import concurrent.futures
import difflib
import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen_docs  # noqa: E402

PROTOCOLS = (
    "--answer 0 --after-end 2",
    "--answer 1 --after-end 1",
    "--answer 2",
    "--answer 1 --restore 3 --fresh",
    "--answer-pattern 01102 --restore 2 --fresh",
    "--answer-pattern 0001 --restore 8 --fresh",
    "--answer-pattern 1110 --restore 5",
    "--answer 1 --max-reads 7",
)


def traces(trace_dump, jobs, workdir, tag):
    path = os.path.join(workdir, "jobs-%s.txt" % tag)
    with open(path, "w") as f:
        f.write("\n".join(jobs) + "\n")
    done = subprocess.run([trace_dump, "--jobs", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=3600, check=False)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (trace_dump, done.stderr.decode(errors="replace")[-2000:]))
    out, current = [], None
    for line in done.stdout.decode("latin-1").splitlines(keepends=True):
        if line.startswith("### job "):
            current = []
            out.append(current)
        else:
            current.append(line)
    return ["".join(t) for t in out]


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--old", required=True)
    p.add_argument("--new", required=True)
    p.add_argument("--documents", type=int, default=2000)
    p.add_argument("--first-seed", type=int, default=1)
    p.add_argument("--workers", type=int, default=4)
    p.add_argument("--extra", nargs="*", default=[], help="more documents (files or globs)")
    opts = p.parse_args(argv[1:])

    with tempfile.TemporaryDirectory(prefix="twcompare") as workdir:
        files = []
        for s in range(opts.first_seed, opts.first_seed + opts.documents):
            path = os.path.join(workdir, "doc%d.tw" % s)
            with open(path, "wb") as f:
                f.write(gen_docs.generate(s))
            files.append(path)
        samples = os.path.join(HERE, "..", "..", "samples")
        files += sorted(glob.glob(os.path.join(samples, "*.tw")))
        for pattern in opts.extra:
            files += sorted(glob.glob(pattern))
        jobs = ["%s %s" % (f, proto) for f in files for proto in PROTOCOLS]
        size = (len(jobs) + opts.workers - 1) // opts.workers
        chunks = [jobs[i:i + size] for i in range(0, len(jobs), size)]
        with concurrent.futures.ThreadPoolExecutor(2 * len(chunks)) as pool:
            old = [pool.submit(traces, opts.old, c, workdir, "old%d" % i) for i, c in enumerate(chunks)]
            new = [pool.submit(traces, opts.new, c, workdir, "new%d" % i) for i, c in enumerate(chunks)]
            old = [t for f in old for t in f.result()]
            new = [t for f in new for t in f.result()]

    failed = 0
    for job, a, b in zip(jobs, old, new):
        if a != b:
            failed += 1
            if failed <= 3:
                print("differs: %s" % job)
                diff = difflib.unified_diff(a.splitlines(), b.splitlines(), "old", "new", n=4, lineterm="")
                print("\n".join(list(diff)[:40]))
    if len(old) != len(jobs) or len(new) != len(jobs):
        print("trace counts: %d old, %d new, %d jobs" % (len(old), len(new), len(jobs)))
        return 1
    calls = sum(t.count("\n") for t in old)
    print("%d documents, %d protocols, %d output lines compared" % (len(files), len(PROTOCOLS), calls))
    print("%d passed, %d failed" % (len(jobs) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
