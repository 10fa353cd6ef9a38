#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Compares the library's output calls with the reference model's.

For every generated document (gen_docs.py, one seed each) the protocol is run
three times: the host answering 0 to every paragraph break (and reading twice
more after the end), answering 1 to every one (with restores of saved positions
into the same and a new instance), and a mixed pattern of 0, 1 and 2 (with
restores too). trace_dump prints the library's calls,
tw_model.py computes the model's; any difference fails the test with the seed,
the document as a Python literal and the first differing lines.

Usage: differential_test.py --trace-dump PATH [--documents N] [--first-seed S]
                            [--workers N] [--show N]
"""

import argparse
import concurrent.futures
import difflib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen_docs  # noqa: E402
import tw_model  # noqa: E402

# The protocol variants run on every document: (options for trace_dump, keyword
# arguments for the model).
VARIANTS = (
    (["--answer", "0", "--after-end", "2"], dict(pattern="0", after_end=2)),
    (["--answer", "1", "--restore", "3", "--fresh"], dict(pattern="1", restore=3, fresh=True)),
    (["--answer-pattern", "01102", "--restore", "2", "--fresh"], dict(pattern="01102", restore=2, fresh=True)),
)


class KnownDifference:
    """A library fault found by this test and not mended yet.

    Documents that `matches` are still compared, but a difference on them is
    reported as known instead of failing. Remove the entry once the library is
    fixed; the test then covers the case again.
    """

    def __init__(self, name, description, matches):
        self.name = name
        self.description = description
        self.matches = matches


# Empty this list as the library faults it names are mended.
KNOWN_DIFFERENCES = []


def model_trace(args):
    doc, kwargs = args
    return "\n".join(tw_model.run_protocol(doc, **kwargs)) + "\n"


def run_trace_dump(trace_dump, job_lines, workdir, index):
    job_file = os.path.join(workdir, "jobs%d.txt" % index)
    with open(job_file, "w") as f:
        f.write("\n".join(job_lines) + "\n")
    done = subprocess.run([trace_dump, "--jobs", job_file], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        raise RuntimeError("trace_dump failed (%d): %s" % (done.returncode,
                                                           done.stderr.decode(errors="replace")[-4000:]))
    traces = []
    current = None
    for line in done.stdout.decode("latin-1").splitlines(keepends=True):
        if line.startswith("### job "):
            current = []
            traces.append(current)
        else:
            current.append(line)
    return ["".join(t) for t in traces]


def first_difference(expected, actual, context=6, limit=60):
    diff = list(difflib.unified_diff(expected.splitlines(), actual.splitlines(),
                                     "model", "library", n=context, lineterm=""))
    return "\n".join(diff[:limit]) + ("\n  ..." if len(diff) > limit else "")


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--trace-dump", required=True)
    p.add_argument("--documents", type=int, default=400)
    p.add_argument("--first-seed", type=int, default=1)
    p.add_argument("--workers", type=int, default=min(8, os.cpu_count() or 1))
    p.add_argument("--show", type=int, default=3, help="how many failing cases to print in full")
    opts = p.parse_args(argv[1:])

    if not os.path.exists(opts.trace_dump):
        print("trace_dump not found: %s" % opts.trace_dump)
        return 1

    seeds = list(range(opts.first_seed, opts.first_seed + opts.documents))
    docs = {s: gen_docs.generate(s) for s in seeds}
    cases = [(s, v) for s in seeds for v in range(len(VARIANTS))]

    with tempfile.TemporaryDirectory(prefix="twmodel") as workdir:
        job_lines = []
        for s in seeds:
            path = os.path.join(workdir, "doc%d.tw" % s)
            with open(path, "wb") as f:
                f.write(docs[s])
        for s, v in cases:
            job_lines.append(" ".join([os.path.join(workdir, "doc%d.tw" % s)] + VARIANTS[v][0]))

        chunks = max(1, opts.workers)
        size = (len(job_lines) + chunks - 1) // chunks
        with concurrent.futures.ThreadPoolExecutor(chunks) as threads:
            futures = [threads.submit(run_trace_dump, opts.trace_dump, job_lines[i:i + size], workdir, i)
                       for i in range(0, len(job_lines), size)]
            if opts.workers > 1:
                with concurrent.futures.ProcessPoolExecutor(opts.workers) as procs:
                    expected = list(procs.map(model_trace, [(docs[s], VARIANTS[v][1]) for s, v in cases],
                                              chunksize=16))
            else:
                expected = [model_trace((docs[s], VARIANTS[v][1])) for s, v in cases]
            actual = [t for f in futures for t in f.result()]

    if len(actual) != len(cases):
        print("trace_dump printed %d traces for %d jobs" % (len(actual), len(cases)))
        return 1

    failures, known = [], {}
    for (s, v), exp, act in zip(cases, expected, actual):
        if exp == act:
            continue
        kd = next((k for k in KNOWN_DIFFERENCES if k.matches(docs[s])), None)
        if kd is not None:
            known.setdefault(kd.name, []).append((s, v))
            continue
        failures.append((s, v, exp, act))

    for name, hits in known.items():
        print("known difference %s: %d cases (first: seed %d, variant %d)" % (name, len(hits), *hits[0]))
    for s, v, exp, act in failures[:opts.show]:
        print("=" * 78)
        print("seed %d, trace_dump options: %s" % (s, " ".join(VARIANTS[v][0])))
        print("document = %r" % docs[s])
        print(first_difference(exp, act))
    if failures:
        print("=" * 78)
        print("failing seeds: %s" % sorted(set(s for s, _, _, _ in failures)))
    passed = len(cases) - len(failures)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
