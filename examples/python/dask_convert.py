#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Converts a batch of TotalWord documents with Dask.

    dask_convert.py --format html --out out/ docs/*.tw       # threads of this machine
    dask_convert.py --processes --out out/ docs/*.tw          # a local cluster of processes
    dask_convert.py --scheduler tcp://scheduler:8786 --out /shared/out /shared/docs/*.tw

Paths are cut into tasks, a few documents each, that call twfilter.convert;
each output appears in the output directory only once complete. Without
--scheduler or --processes the tasks run on Dask's threaded scheduler in
this process: twfilter lets go of the GIL while it converts, so threads
convert in parallel, and there is no cluster to start. On a cluster, when a
worker dies, the scheduler runs its tasks again elsewhere (Dask's
retries): a task writes nothing half-way and may run twice, so nothing is
lost or doubled (a killed task's temporary is removed at the end). Every
document's outcome comes back: converted (input, output), not a document
(input, what it is: empty, truncated or another kind of file, which
--force converts all the same) or failed (input, reason). The exit status
is 1 when any was not converted.

On a real cluster every worker needs the twfilter package, and the inputs
and the output directory on a file system they all see.
"""

import argparse
import heapq
import math
import os
import re
import stat
import sys

import dask

import twfilter


def convert_batch(client, paths, fmt, out_dir, encoding="CP437", partition_size=64, force=False, paper=None,
                  partition_bytes=None, memory_limit=None, threads=None):
    """Converts `paths` into `out_dir` on the client's cluster, or with
    client None on Dask's threaded scheduler, `threads` threads (by
    default one per CPU).

    paper: the sheet of HTML and ODT, "letter" or "a4"; by default this
    machine's locale's, taken here so that every worker sets the same one,
    whatever its own locale. memory_limit: as twfilter.convert takes it,
    for ODT and FODT (None: the library's default).

    A task takes at most `partition_size` documents and about
    `partition_bytes` bytes of them, the tasks as even as the documents
    allow, so that the threads end together (see partitions()). By default
    a task is a quarter of what each of a cluster's threads has to do, at
    least 1 MiB, as a task costs its scheduler about a millisecond; on
    threads a sixteenth, at least 4 MiB: the threaded scheduler's task is
    cheaper, and smaller tasks keep the threads together when the machine
    is busy with other work too.

    Returns (converted, not_documents, failed): lists of (input, output),
    (input, what it is) for files that are no TotalWord document (unless
    force), and (input, reason).
    """
    if fmt not in twfilter.FORMATS:
        raise ValueError(f"unknown format '{fmt}' (one of {', '.join(twfilter.FORMATS)})")
    paper = twfilter.paper(paper)
    if client is None:
        threads = threads or os.cpu_count() or 1
    else:
        threads = max(1, sum(client.nthreads().values()))
    # Outputs are named after their inputs' file names: of two inputs with one
    # name, the second is refused here, as partitions cannot see each other.
    owners, batch, failed = {}, [], []
    for path in map(os.fspath, paths):
        name = twfilter.output_name(path, fmt)
        if name in owners:
            failed.append((path, f"its output {name} would overwrite that of {owners[name]}"))
        else:
            owners[name] = path
            batch.append(path)
    os.makedirs(out_dir, exist_ok=True)
    before = set(temporaries(out_dir, owners))  # files of the person's that only look like them
    # A task converts one partition, a document at a time (the other threads
    # take other partitions), with a function that the workers have
    # already: they need twfilter, not this file. Each worker of a cluster
    # imports it once, here, before its first task.
    if client is not None:
        client.run(exec, "import twfilter")
    tasks = [dask.delayed(twfilter.convert, pure=False)(part, fmt, os.fspath(out_dir), 1, encoding=encoding,
                                                        force=force, paper=paper, memory_limit=memory_limit)
             for part in partitions(batch, threads, partition_size, partition_bytes,
                                    *((4, 1 << 20) if client is not None else (16, 4 << 20)))]
    if client is None:
        done = dask.compute(*tasks, scheduler="threads", num_workers=threads)
    else:
        done = dask.compute(*tasks, scheduler=client)
    converted, not_documents = [], []
    for r in (r for part in done for r in part):
        if r.ok:
            converted.append((r.source, r.output))
        elif isinstance(r.error, twfilter.NotADocumentError):
            not_documents.append((r.source, r.error.reason))
        else:
            failed.append((r.source, why_failed(r.error, r.source)))
    remove_temporaries(out_dir, owners, keep=before)
    return converted, not_documents, failed


def partitions(paths, threads, most, most_bytes=None, per_thread=4, least=1 << 20):
    """`paths` in tasks of at most `most` documents and about `most_bytes`
    bytes (by default a `per_thread`th of each of `threads` threads' share,
    at least `least`), in whole rounds of the threads and as even as documents
    allow: the largest documents first, each into the task that has the
    fewest bytes yet. So no task holds more than `most_bytes` past its
    first (largest) document, and the threads end together; cut only by
    bytes, the rest of a batch would be left to one. The tasks come largest
    first. A file that cannot be looked at counts as empty (its task reports
    why it failed)."""
    def size(path):
        try:
            st = os.stat(path)
            return st.st_size if stat.S_ISREG(st.st_mode) else 0
        except OSError:
            return 0

    sized = sorted(((size(p), p) for p in paths), key=lambda sp: -sp[0])
    if not sized:
        return []
    total = sum(s for s, _ in sized)
    if most_bytes is None:
        most_bytes = max(least, total // (per_thread * threads))
    count = max(1, -(-len(sized) // most), -(-total // max(1, most_bytes)))
    count = min(len(sized), -(-count // threads) * threads)
    # A heap of (bytes, documents, index) of the tasks with room for one more.
    tasks = [[] for _ in range(count)]
    held = [0] * count
    room = [(0, 0, i) for i in range(count)]
    for s, p in sized:
        _, _, i = heapq.heappop(room)
        tasks[i].append(p)
        held[i] += s
        if len(tasks[i]) < most:
            heapq.heappush(room, (held[i], len(tasks[i]), i))
    order = sorted(range(count), key=lambda i: -held[i])
    return [tasks[i] for i in order]


def why_failed(error, source):
    """Why converting `source` failed, without its name: the report puts
    that before it. An error about another file (its output, say) keeps
    that file's name."""
    if isinstance(error, twfilter.Error) and error.file in ("", source):
        return error.reason
    if isinstance(error, OSError) and error.filename == source and error.strerror and error.filename2 is None:
        return f"[Errno {error.errno}] {error.strerror}"
    return str(error)


def remove_temporaries(out_dir, names, keep=frozenset()):
    """Removes what killed tasks left: an output is written as a temporary
    beside it (".NAME.XXXXXX": a dot, its name, a dot and six characters)
    and renamed once complete, and a worker killed in between cannot remove
    it. The batch is over, so no task is writing any more. Names in `keep`,
    there before the batch, are files of the person's that only look like
    temporaries."""
    for name in temporaries(out_dir, names):
        if name not in keep:
            os.unlink(os.path.join(out_dir, name))


def temporaries(out_dir, names):
    """The names in out_dir of the form of a temporary of an output in `names`."""
    pattern = re.compile(r"\.(.+)\.[A-Za-z0-9]{6}")
    for entry in os.scandir(out_dir):
        m = pattern.fullmatch(entry.name)
        if m and m.group(1) in names and entry.is_file(follow_symlinks=False):
            yield entry.name


def memory_limit(text):
    """--memory-limit: bytes, or none."""
    if text.lower() == "none":
        return math.inf
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"needs a number of bytes or none, not '{text}'")
    return int(text)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("inputs", nargs="+", help="TotalWord documents")
    parser.add_argument("--out", required=True, help="output directory (shared by the workers)")
    parser.add_argument("--format", default="text", choices=twfilter.FORMATS)
    parser.add_argument("--encoding", default="CP437", help="code page of the documents (default CP437)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="address of a running scheduler, as tcp://host:8786")
    where.add_argument("--processes", action="store_true",
                        help="start a local cluster of worker processes (dask.distributed) instead of converting "
                             "on threads of this process: a worker that dies is replaced and its tasks run again")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="threads, or with --processes worker processes, of this machine (without --scheduler; "
                             "default: one per CPU)")
    parser.add_argument("--partition-size", type=int, default=64, help="documents per task, at most")
    parser.add_argument("--partition-bytes", type=int,
                        help="bytes of documents per task, about (past its largest document at most; default: "
                             "a sixteenth of each thread's share, at least 4 MiB; a quarter, at least 1 MiB, "
                             "on a cluster)")
    parser.add_argument("--force", action="store_true",
                        help="convert files that are no TotalWord document (empty, truncated, other kinds) too")
    parser.add_argument("--paper", type=twfilter.paper,
                        help="sheet of html, odt and fodt, letter or a4 (default: this machine's locale's, LC_PAPER)")
    parser.add_argument("--memory-limit", type=memory_limit,
                        help="odt and fodt: refuse a document whose conversion would take more memory, in bytes "
                             "(none for no limit; default: the library's, twfilter.default_memory_limit())")
    args = parser.parse_args(argv)
    if args.workers < 1:
        parser.error("--workers needs at least 1")

    client = cluster = None
    if args.scheduler or args.processes:
        from dask.distributed import Client, LocalCluster  # only for a cluster: it takes a while to import

        if args.scheduler:
            client = Client(args.scheduler)
        else:
            cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                                   host="127.0.0.1", dashboard_address=None)
            client = Client(cluster)
    try:
        converted, not_documents, failed = convert_batch(client, args.inputs, args.format, args.out,
                                                         args.encoding, args.partition_size, args.force,
                                                         args.paper, args.partition_bytes, args.memory_limit,
                                                         args.workers)
    finally:
        if client is not None:
            client.close()
        if cluster is not None:
            cluster.close()
    for source, what in not_documents:
        print(f"dask_convert.py: {source}: {what} (--force converts it anyway)", file=sys.stderr)
    for source, reason in failed:
        print(f"dask_convert.py: {source}: {reason}", file=sys.stderr)
    print(f"{len(converted)} converted, {len(not_documents)} not documents, {len(failed)} failed")
    return 1 if failed or not_documents else 0


if __name__ == "__main__":
    sys.exit(main())
