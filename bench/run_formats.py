#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Every format of twview against the text format and iconv, side by side.

Usage: run_formats.py TWVIEW WORKDIR [--old TWVIEW] [--runs N] [--sizes 16,64]
                      [--kinds markup,plain] [--formats text,html,...]

For each document (make_twview_documents.py KIND MIB, made once in
WORKDIR) the commands run in rounds, in a new random order each round:
`iconv -f CP437 -t UTF-8` and `twview --format F` for every format (and
the same for the --old twview). Each process is timed by its wall clock,
and its peak memory taken from the kernel (wait4's ru_maxrss). The ratios
are taken within each round, so a busy machine slows both sides of one; the
table gives their median and, in brackets, their least and greatest.
Outputs go to /dev/null but ODT's, which is written to WORKDIR (a package
is made whole before it is written).
"""

import argparse
import os
import random
import tempfile
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TMP = tempfile.mkdtemp(prefix="run_formats.")
FORMATS = ["text", "html", "markdown", "odt", "fodt"]


def document(work, kind, mib):
    path = os.path.join(work, f"twview_{kind}_{mib}MiB.tw")
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "make_twview_documents.py"), kind, str(mib), path],
                       check=True)
    return path


def run(argv, stdout):
    """Wall seconds and peak KiB of one process. The peak is GNU time's: a
    process forked from this one would count this one's memory too."""
    peak = os.path.join(TMP, "peak")
    start = time.perf_counter()
    with open(stdout, "wb") as out:
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak] + argv, stdout=out, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        raise SystemExit(f"{' '.join(argv)} failed: {proc.stderr.decode(errors='replace').strip()}")
    with open(peak) as f:
        return wall, int(f.read().split()[-1])


def commands(twview, tag, formats, doc, work):
    out = {}
    for f in formats:
        target = os.path.join(work, f"out_{tag}.odt") if f == "odt" else os.devnull
        out[(tag, f)] = ([twview, "--format", f, "-o", target, doc], os.devnull)
    return out


def spread(values):
    return statistics.median(values), min(values), max(values)


def fmt(triple, digits=2):
    m, lo, hi = triple
    return f"{m:.{digits}f} [{lo:.{digits}f}-{hi:.{digits}f}]"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("twview")
    ap.add_argument("work")
    ap.add_argument("--old", help="another twview, measured in the same rounds")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="16,64")
    ap.add_argument("--kinds", default="markup,plain")
    ap.add_argument("--formats", default=",".join(FORMATS))
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    formats = args.formats.split(",")
    if "text" not in formats:
        formats.insert(0, "text")
    tags = ["new"] + (["old"] if args.old else [])
    rng = random.Random(27)

    print(f"{args.runs} rounds, commands in a random order each round; "
          "median of the per-round ratios [least-greatest]")
    for kind in args.kinds.split(","):
        for mib in map(int, args.sizes.split(",")):
            doc = document(args.work, kind, mib)
            size = os.path.getsize(doc)
            with open(doc, "rb") as f:  # every command starts from the page cache
                while f.read(1 << 24):
                    pass
            cmds = {("iconv", "iconv"): (["iconv", "-f", "CP437", "-t", "UTF-8", doc], os.devnull)}
            cmds.update(commands(args.twview, "new", formats, doc, args.work))
            if args.old:
                cmds.update(commands(args.old, "old", formats, doc, args.work))
            times = {k: [] for k in cmds}
            peaks = {k: [] for k in cmds}
            for _ in range(args.runs):
                order = list(cmds)
                rng.shuffle(order)
                for k in order:
                    wall, kib = run(*cmds[k])
                    times[k].append(wall)
                    peaks[k].append(kib)
            print(f"\n{kind} {mib} MiB ({size} bytes)")
            rounds = range(args.runs)
            for tag in tags:
                text = times[(tag, "text")]
                iconv = times[("iconv", "iconv")]
                line = [f"  {tag}: text {statistics.median(text):.3f} s, "
                        f"text / iconv {fmt(spread([text[i] / iconv[i] for i in rounds]))}"]
                for f in formats:
                    if f == "text":
                        continue
                    t = times[(tag, f)]
                    line.append(f"{f} / text {fmt(spread([t[i] / text[i] for i in rounds]))}")
                print("; ".join(line))
                if "odt" in formats:
                    kib = statistics.median(peaks[(tag, "odt")])
                    print(f"  {tag}: odt peak {kib} KiB, {kib * 1024 / size:.1f} bytes per byte of document; "
                          f"text peak {statistics.median(peaks[(tag, 'text')])} KiB")
            if args.old:
                for f in formats:
                    new, old = times[("new", f)], times[("old", f)]
                    print(f"  {f}: new / old {fmt(spread([new[i] / old[i] for i in rounds]))}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
