#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""The Dask example against twview -j N on the same batch, side by side.

Usage: run_dask.py TWVIEW WORKDIR [--documents 200,2000] [--workers 4,8]
                   [--runs N] [--format text]

The batch is N copies of the 1 MiB markup-heavy document
(make_twview_documents.py markup 1). For each number of workers W, in
rounds in a random order: `twview -j W -o OUT` on the batch; and
examples/python/dask_convert.py both ways it runs on one machine, on W
threads (its default, Dask's threaded scheduler) and on a local cluster of
W worker processes (--processes), each as convert_batch alone (the process
cluster started beforehand) and as the whole script a person runs
(interpreter, imports, cluster start and all). The process cluster's start
is reported on its own. Ratios to twview are taken within each round; the
table gives their median and [least-greatest].
Needs PYTHONPATH to hold the twfilter module.
"""

import argparse
import importlib.util
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "examples", "python", "dask_convert.py")


def load_example():
    found = importlib.util.spec_from_file_location("dask_convert", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    sys.modules["dask_convert"] = module
    found.loader.exec_module(module)
    return module


def batch(work, n):
    one = os.path.join(work, "twview_markup_1MiB.tw")
    if not os.path.exists(one):
        subprocess.run([sys.executable, os.path.join(HERE, "make_twview_documents.py"), "markup", "1", one],
                       check=True)
    d = os.path.join(work, f"batch_{n}")
    os.makedirs(d, exist_ok=True)
    paths = [os.path.join(d, f"doc-{i:04d}.tw") for i in range(n)]
    for p in paths:
        if not os.path.exists(p):
            os.link(one, p)
    return paths


def timed(f):
    start = time.perf_counter()
    f()
    return time.perf_counter() - start


def fresh(out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)


def spread(values):
    return f"{statistics.median(values):.2f} [{min(values):.2f}-{max(values):.2f}]"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("twview")
    ap.add_argument("work")
    ap.add_argument("--documents", default="200,2000")
    ap.add_argument("--workers", default="4,8")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--format", default="text")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    from dask.distributed import Client, LocalCluster

    example = load_example()
    rng = random.Random(27)
    out = os.path.join(args.work, "dask_out")
    print(f"{args.runs} rounds in a random order; median of the per-round ratios to twview -j W "
          "[least-greatest]; threads: the default, processes: --processes")
    kinds = ("twview", "threads", "threads script", "processes", "processes script")
    for w in map(int, args.workers.split(",")):
        t0 = time.perf_counter()
        cluster = LocalCluster(n_workers=w, threads_per_worker=1, processes=True, host="127.0.0.1",
                               dashboard_address=None)
        client = Client(cluster)
        start = time.perf_counter() - t0
        try:
            for n in map(int, args.documents.split(",")):
                paths = batch(args.work, n)

                def twview():
                    subprocess.run([args.twview, "--format", args.format, "-j", str(w), "-o", out] + paths,
                                   check=True)

                def batch_on(c):
                    converted, not_documents, failed = example.convert_batch(c, paths, args.format, out, threads=w)
                    assert len(converted) == n and not failed and not not_documents

                def script(*mode):
                    subprocess.run([sys.executable, EXAMPLE, *mode, "--workers", str(w), "--format", args.format,
                                    "--out", out] + paths, check=True, stdout=subprocess.DEVNULL)

                run = {"twview": twview, "threads": lambda: batch_on(None), "threads script": script,
                       "processes": lambda: batch_on(client), "processes script": lambda: script("--processes")}
                runs = {k: [] for k in kinds}
                for k in ("threads", "processes"):  # the workers have imported the module and read the batch once
                    fresh(out)
                    run[k]()
                for _ in range(args.runs):
                    order = list(kinds)
                    rng.shuffle(order)
                    for k in order:
                        fresh(out)
                        runs[k].append(timed(run[k]))
                r = range(args.runs)
                print(f"\n{n} documents of 1 MiB, {w} workers (medians):")
                for k in kinds:
                    ratio = "" if k == "twview" else \
                        f" = {spread([runs[k][i] / runs['twview'][i] for i in r])} times twview"
                    print(f"  {k:17} {statistics.median(runs[k]):7.3f} s{ratio}")
                sys.stdout.flush()
        finally:
            client.close()
            cluster.close()
        print(f"  starting a local cluster of {w} worker processes: {start:.2f} s")


if __name__ == "__main__":
    main()
