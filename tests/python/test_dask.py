# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""examples/python/dask_convert.py on a local cluster of 2 worker processes:
a few hundred generated documents, one worker killed mid-run, every output
equal to twview's and every failure reported with its file; its command
line, on threads (its default) and on worker processes, with one report.

The batch cannot end before the test lets it: one input is a FIFO, which
its task opens and waits on until the test writes the document into it,
after the kill."""

import io
import os
import random
import signal
import subprocess
import sys
import threading
import time

import pytest

import twfilter
from conftest import SOURCE_DIR, load_module, many_paragraphs, twview

EXAMPLE = SOURCE_DIR / "examples" / "python" / "dask_convert.py"


def load_example():
    return load_module("dask_convert", EXAMPLE)


def wait_for(condition, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, f"timed out waiting for {what}"
        time.sleep(0.02)


@pytest.fixture(scope="module")
def batch(tmp_path_factory):
    d = tmp_path_factory.mktemp("batch")
    inputs = d / "in"
    inputs.mkdir()
    paths = []
    for i in range(300):
        path = inputs / f"doc-{i:03d}.tw"
        path.write_bytes(many_paragraphs(20 + i % 40, seed=i))
        paths.append(path)
    fifo_content = many_paragraphs(60, seed=1000)
    reference = d / "reference"
    reference.mkdir()
    (reference / "fifo.tw").write_bytes(fifo_content)
    fifo = inputs / "fifo.tw"
    os.mkfifo(fifo)
    return d, paths, fifo, fifo_content


class _HeldFile(io.BytesIO):
    """A document whose reads wait, once `hold` is set, until `go` is."""

    def __init__(self, data):
        super().__init__(data)
        self.hold, self.go = threading.Event(), threading.Event()

    def readinto(self, buffer):
        if self.hold.is_set():
            self.go.wait(60)
        return super().readinto(buffer)


def _open_in(directory):
    """Files this process has open in `directory` (unnamed ones too)."""
    fds = "/proc/self/fd"
    found = []
    for fd in os.listdir(fds):
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue
        if target.startswith(str(directory) + "/"):
            found.append(target)
    return found


def test_an_output_has_no_name_while_written_and_a_temporary_is_known_for_one(tmp_path):
    # A worker killed mid-write leaves nothing: the library writes an output
    # unnamed (O_TMPFILE) until it is complete, as a save held mid-way
    # shows. Where a file system has no unnamed files, the temporary beside
    # the output (.NAME.XXXXXX) is what the example removes after a batch.
    example = load_example()
    source = _HeldFile(many_paragraphs(20000, seed=7))
    doc = twfilter.open(source)
    source.hold.set()
    saving = threading.Thread(target=doc.save, args=(tmp_path / "held.txt",))
    saving.start()
    try:
        wait_for(lambda: _open_in(tmp_path), "the save's output")
        assert os.listdir(tmp_path) == []
    finally:
        source.go.set()
        saving.join(60)
    assert os.listdir(tmp_path) == ["held.txt"]
    for name in (".held.txt.Ab12Cd", "held.txt.backup", ".other.txt.Ab12Cd"):
        (tmp_path / name).write_text("x")
    assert list(example.temporaries(tmp_path, {"held.txt"})) == [".held.txt.Ab12Cd"]


def test_tasks_are_even_and_bounded(tmp_path):
    """Tasks come in whole rounds of the threads, as even as the documents
    allow: equal documents differ by one at most a task (cut by bytes
    alone, 200 of them on 4 threads made 17 tasks, the last left to one
    thread), and mixed ones hold no more than the bytes asked past their
    largest document, nor more documents than asked."""
    example = load_example()

    def files(sizes, name):
        d = tmp_path / name
        d.mkdir()
        paths = []
        for i, size in enumerate(sizes):
            path = d / f"{i:04d}.tw"
            with open(path, "wb") as f:
                f.truncate(size)  # sparse: the size is all partitions() looks at
            paths.append(str(path))
        return paths

    equal = files([1 << 20] * 200, "equal")
    for threads in (1, 3, 4, 8):
        for per_thread, least in ((4, 1 << 20), (16, 4 << 20)):  # a cluster's default; the threads'
            tasks = example.partitions(equal, threads, 64, None, per_thread, least)
            most = max(least, (200 << 20) // (per_thread * threads))
            assert len(tasks) % threads == 0 and len(tasks) >= (200 << 20) // most, (threads, len(tasks))
            assert max(map(len, tasks)) - min(map(len, tasks)) <= 1, threads
            assert sorted(p for t in tasks for p in t) == sorted(equal)

    rng = random.Random(27)
    sizes = [rng.choice([0, rng.randrange(1, 1 << 16), rng.randrange(1, 1 << 24), 1 << 20]) for _ in range(300)]
    mixed = files(sizes, "mixed") + [str(tmp_path / "missing.tw")]
    size = dict(zip(mixed, sizes + [0]))
    for threads, most, most_bytes in ((1, 64, None), (4, 64, None), (8, 5, None), (4, 64, 1 << 22), (16, 3, 1 << 20),
                                      (2, 1000, 1)):
        tasks = example.partitions(mixed, threads, most, most_bytes)
        limit = most_bytes or max(1 << 20, sum(sizes) // (4 * threads))
        assert sorted(p for t in tasks for p in t) == sorted(mixed)
        assert all(1 <= len(t) <= most for t in tasks)
        held = [sum(size[p] for p in t) for t in tasks]
        assert all(h - max(size[p] for p in t) <= limit for h, t in zip(held, tasks)), (threads, most, most_bytes)
        assert held == sorted(held, reverse=True)  # the largest first
    assert example.partitions([], 4, 64) == []


def test_a_batch_survives_a_killed_worker(batch, tmp_path):
    from dask.distributed import Client, LocalCluster

    d, paths, fifo, fifo_content = batch
    out = tmp_path / "out"
    missing = d / "in" / "missing.tw"
    directory = d / "in"
    duplicate = d / "reference" / "fifo.tw"  # the name of the FIFO's output again
    pdf = d / "in" / "report.tw"  # a PDF by another name
    pdf.write_bytes(b"%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n")
    inputs = [fifo] + paths[:150] + [missing, pdf] + paths[150:] + [directory, duplicate]
    example = load_example()

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        def pids():  # of the worker processes, which the nannies restart
            return {n.process.pid for n in cluster.workers.values() if n.process is not None and n.process.pid}

        first = pids()
        assert len(first) == 2
        result = {}

        def run():
            try:
                result["value"] = example.convert_batch(client, inputs, "text", out, partition_size=5)
            except BaseException as e:  # noqa: B902 (reported below)
                result["error"] = e

        runner = threading.Thread(target=run)
        runner.start()
        def started():
            assert runner.is_alive(), result
            return out.exists() and len([n for n in os.listdir(out) if n.endswith(".txt")]) >= 60

        wait_for(started, "the first outputs")
        victim = min(first)
        os.kill(victim, signal.SIGKILL)
        assert runner.is_alive()  # the FIFO holds the batch back
        # A new worker takes the dead one's place and its tasks run again.
        wait_for(lambda: victim not in pids() and len(client.scheduler_info()["workers"]) == 2,
                 "the worker's replacement")
        with open(fifo, "wb") as w:  # waits for the task that reads it
            w.write(fifo_content)
        runner.join(120)
        assert not runner.is_alive()
    assert "error" not in result, result.get("error")
    converted, not_documents, failed = result["value"]

    assert not_documents == [(str(pdf), "not a TotalWord document: it has no layout area")]
    failed = dict(failed)
    assert set(failed) == {str(missing), str(directory), str(duplicate)}
    assert failed[str(missing)] == "[Errno 2] No such file or directory"  # named by the failure, not again
    assert failed[str(directory)] == "[Errno 21] Is a directory"
    assert "would overwrite that of" in failed[str(duplicate)]

    converted = dict(converted)
    assert set(converted) == {str(p) for p in [fifo] + paths}
    reference = d / "reference" / "twview"
    twview("-j", 4, "-o", reference, *paths, d / "reference" / "fifo.tw")
    for source, output in converted.items():
        assert os.path.dirname(output) == str(out)
        expected = reference / os.path.basename(output)
        assert open(output, "rb").read() == expected.read_bytes(), source
    # Nothing else: no temporaries of the killed worker's tasks are left.
    assert sorted(os.listdir(out)) == sorted(os.path.basename(o) for o in converted.values())


@pytest.mark.parametrize("mode", [[], ["--processes"]], ids=["threads", "processes"])
def test_the_command_line(batch, tmp_path, mode):
    d, paths, _, _ = batch
    out = tmp_path / "out"
    # A file of the person's that looks like a temporary of an output (a
    # dot, its name, a dot and six characters) was there before and stays.
    out.mkdir()
    own = out / ("." + paths[0].stem + ".md.backup")
    own.write_bytes(b"kept")
    # Files that are no document are counted apart from those that failed.
    empty = tmp_path / "empty.tw"
    empty.write_bytes(b"")
    cut = tmp_path / "cut.tw"
    cut.write_bytes(paths[5].read_bytes()[:200])
    # A document that is, through a link, the file its output would be.
    (out / "self.md").write_bytes(paths[6].read_bytes())
    (out / "self.tw").symlink_to("self.md")
    command = [sys.executable, EXAMPLE, *mode, "--workers", "2", "--format", "markdown", "--out", out,
               *paths[:5], d / "in" / "missing.tw", empty, cut, out / "self.tw"]
    run = subprocess.run(command, capture_output=True, text=True, timeout=120)
    assert run.returncode == 1, run.stderr
    assert run.stdout.splitlines()[-1] == "5 converted, 2 not documents, 2 failed"
    # A failure names its file once, whether the library or the system says why.
    assert f"dask_convert.py: {d / 'in' / 'missing.tw'}: [Errno 2] No such file or directory" in run.stderr.splitlines()
    assert (f"dask_convert.py: {out / 'self.tw'}: its output {out / 'self.md'} is the input {out / 'self.tw'}; "
            "nothing written" in run.stderr.splitlines())
    assert (f"dask_convert.py: {empty}: empty: not a TotalWord document (--force converts it anyway)"
            in run.stderr.splitlines())
    assert (f"dask_convert.py: {cut}: truncated: the layout area at its end is missing (--force converts it anyway)"
            in run.stderr.splitlines())
    for p in paths[:5]:
        assert (out / (p.stem + ".md")).read_bytes() == twview("--format", "markdown", p)
    assert not (out / "empty.md").exists() and not (out / "cut.md").exists()
    assert own.read_bytes() == b"kept"
    assert (out / "self.md").read_bytes() == paths[6].read_bytes()
    run = subprocess.run(command + ["--force"], capture_output=True, text=True, timeout=120)
    assert run.stdout.splitlines()[-1] == "7 converted, 0 not documents, 2 failed", run.stderr
    assert (out / "cut.md").read_bytes() == twview("--force", "--format", "markdown", cut)


def test_the_memory_limit_is_passed_on_and_wrong_options_are_refused(batch, tmp_path):
    """--memory-limit reaches every task: ODT refuses with the library's
    line (as twfilter.convert gives it), text converts all the same; an
    option given wrong is refused before anything runs."""
    d, paths, _, _ = batch
    [expected] = twfilter.convert(paths[:1], "odt", tmp_path / "alone", memory_limit=1000)
    assert isinstance(expected.error, twfilter.Error), expected
    for fmt, limit, report in (("odt", "1000", "0 converted, 0 not documents, 2 failed"),
                               ("odt", "none", "2 converted, 0 not documents, 0 failed"),
                               ("text", "1000", "2 converted, 0 not documents, 0 failed")):
        out = tmp_path / f"{fmt}-{limit}"
        run = subprocess.run([sys.executable, EXAMPLE, "--workers", "2", "--format", fmt, "--memory-limit", limit,
                              "--out", out, *paths[:2]], capture_output=True, text=True, timeout=120)
        assert run.stdout.splitlines()[-1] == report, run.stderr
        if report.startswith("0"):
            assert f"dask_convert.py: {paths[0]}: {expected.error.reason}" in run.stderr.splitlines()
            assert not out.exists() or not any(out.iterdir())
    for wrong, option in ((["--memory-limit", "4G"], "--memory-limit"), (["--workers", "0"], "--workers"),
                          (["--processes", "--scheduler", "tcp://127.0.0.1:1"], "not allowed with")):
        run = subprocess.run([sys.executable, EXAMPLE, *wrong, "--out", tmp_path / "x", *paths[:1]],
                             capture_output=True, text=True, timeout=120)
        assert run.returncode == 2 and option in run.stderr, run.stderr


def test_every_worker_sets_the_sheet_the_client_takes(batch, tmp_path):
    """The paper is taken once, by the client: given, or its locale's (its
    workers may have other locales); the same the library's convert makes."""
    d, paths, _, _ = batch
    for paper, sheet in (("A4", "@page { size: A4;"), ("letter", "@page { size: letter;")):
        out = tmp_path / paper
        run = subprocess.run([sys.executable, EXAMPLE, "--workers", "1", "--format", "html", "--paper", paper,
                              "--out", out, *paths[:2]], capture_output=True, text=True, timeout=120)
        assert run.returncode == 0, run.stderr
        for p in paths[:2]:
            page = (out / (p.stem + ".html")).read_bytes()
            assert sheet.encode() in page
            assert page == twview("--format", "html", "--paper", paper, p)
    run = subprocess.run([sys.executable, EXAMPLE, "--paper", "legal", "--out", tmp_path / "x", *paths[:1]],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 2 and "--paper" in run.stderr
