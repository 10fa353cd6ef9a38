#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""twview --format trace against the shared test host, on generated documents.

Usage: trace_agreement.py TWVIEW TRACE_DUMP GEN_DOCS_DIR [--documents N]
The documents come from tests/model/gen_docs.py; each is traced by both hosts
with the break answers 0 and 1 (twview converting them all at once, in
parallel, into one directory), and the traces must be equal byte for byte.
"""

import argparse
import difflib
import os
import resource
import signal
import subprocess
import sys
import tempfile

# A faulty build must fail fast, not fill the disk: no trace may grow past
# this (twview then gets EFBIG and fails).
OUTPUT_BOUND = 64 << 20


def bound_output():
    resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_BOUND, resource.RLIM_INFINITY))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("twview")
    ap.add_argument("trace_dump")
    ap.add_argument("gen_docs_dir")
    ap.add_argument("--documents", type=int, default=300)
    args = ap.parse_args()
    # Killed, still remove the work directory (its context manager runs).
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    sys.path.insert(0, args.gen_docs_dir)
    import gen_docs

    failures = checked = 0
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for seed in range(args.documents):
            path = os.path.join(work, "doc%04d.tw" % seed)
            with open(path, "wb") as f:
                f.write(gen_docs.generate(seed))
            paths.append(path)
        for answer in ("0", "1"):
            out = os.path.join(work, "out" + answer)
            # --no-mend: the generated documents mix LF and CR LF line ends as
            # no text-mode transfer does, and the filter is to read their bytes.
            done = subprocess.run([args.twview, "--force", "--no-mend", "--format", "trace", "--break-answer", answer, "-j", "8",
                                   "-o", out] + paths, stderr=subprocess.PIPE, timeout=600,
                                  preexec_fn=bound_output)
            if done.returncode != 0:
                print("twview failed: " + done.stderr.decode(errors="replace"))
                return 1
            jobs = os.path.join(work, "jobs" + answer)
            with open(jobs, "w") as f:
                f.write("".join("%s --answer %s --max-reads 1000000\n" % (p, answer) for p in paths))
            dump = subprocess.run([args.trace_dump, "--jobs", jobs], stdout=subprocess.PIPE, timeout=600,
                                  preexec_fn=bound_output)
            if dump.returncode != 0:
                print("trace_dump failed")
                return 1
            expected = dump.stdout.decode("latin-1").split("### job ")[1:]
            for path, want in zip(paths, expected):
                want = want.split("\n", 1)[1]
                name = os.path.basename(path)[:-3] + ".trace"
                with open(os.path.join(out, name), encoding="latin-1") as f:
                    got = f.read()
                checked += 1
                if got != want:
                    failures += 1
                    if failures <= 3:
                        print("DIFFERENT: %s with break answer %s" % (name, answer))
                        sys.stdout.writelines(list(difflib.unified_diff(
                            want.splitlines(True), got.splitlines(True), "shared test host", "twview"))[:30])
    print("%d passed, %d failed" % (checked - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
