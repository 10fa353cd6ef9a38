#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""The Dask example against twview -j N on the same batch, side by side.

Usage: run_dask.py TWVIEW WORKDIR [--documents 200,2000] [--workers 4,8]
                   [--runs N] [--format text]

The batch is N copies of the 1 MiB markup-heavy document
(make_twview_documents.py markup 1). For each number of workers, in rounds
in a random order: `twview -j W -o OUT` on the batch, and
examples/python/dask_convert.py's convert_batch on a local cluster of W
worker processes started beforehand (the conversion alone), and the whole
script as a person runs it (interpreter, cluster start and all). The cluster
start is reported on its own. Ratios are taken within each round; the table
gives their median and [least-greatest].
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
    print(f"{args.runs} rounds in a random order; median of the per-round ratios [least-greatest]")
    for w in map(int, args.workers.split(",")):
        starts = []
        t0 = time.perf_counter()
        cluster = LocalCluster(n_workers=w, threads_per_worker=1, processes=True, host="127.0.0.1",
                               dashboard_address=None)
        client = Client(cluster)
        starts.append(time.perf_counter() - t0)
        try:
            for n in map(int, args.documents.split(",")):
                paths = batch(args.work, n)
                runs = {"twview": [], "dask": [], "script": []}

                def twview():
                    fresh(out)
                    subprocess.run([args.twview, "--format", args.format, "-j", str(w), "-o", out] + paths,
                                   check=True)

                def dask():
                    fresh(out)
                    converted, not_documents, failed = example.convert_batch(client, paths, args.format, out)
                    assert len(converted) == n and not failed and not not_documents

                def script():
                    fresh(out)
                    subprocess.run([sys.executable, EXAMPLE, "--workers", str(w), "--format", args.format,
                                    "--out", out] + paths, check=True, stdout=subprocess.DEVNULL)

                dask()  # the workers have imported the module and read the batch once
                for _ in range(args.runs):
                    order = list(runs)
                    rng.shuffle(order)
                    for k in order:
                        runs[k].append(timed({"twview": twview, "dask": dask, "script": script}[k]))
                r = range(args.runs)
                print(f"\n{n} documents of 1 MiB, {w} workers: twview -j {w} "
                      f"{statistics.median(runs['twview']):.3f} s, convert_batch "
                      f"{statistics.median(runs['dask']):.3f} s, the whole script "
                      f"{statistics.median(runs['script']):.3f} s")
                print(f"  convert_batch / twview: {spread([runs['dask'][i] / runs['twview'][i] for i in r])}; "
                      f"the whole script / twview: {spread([runs['script'][i] / runs['twview'][i] for i in r])}")
                sys.stdout.flush()
        finally:
            client.close()
            cluster.close()
        print(f"  starting a local cluster of {w} workers: {starts[0]:.2f} s")


if __name__ == "__main__":
    main()
