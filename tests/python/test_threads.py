# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Threads: several documents on several threads give what one thread gives,
a document shared by threads serves each call whole, the GIL is let go of
while the filter reads, and batches (twfilter.convert) equal twview's."""

import collections
import concurrent.futures
import io
import os
import random
import shutil
import threading

import pytest

import twfilter
from conftest import SAMPLES, many_paragraphs, twview

THREADS = 8


@pytest.fixture(scope="module")
def documents(tmp_path_factory):
    """Generated documents of a few hundred KiB and the samples, as paths."""
    d = tmp_path_factory.mktemp("documents")
    paths = []
    for seed in range(6):
        path = d / f"generated-{seed}.tw"
        path.write_bytes(many_paragraphs(3000 + 500 * seed, seed))
        paths.append(path)
    return paths + list(SAMPLES)


def outputs(doc):
    return (doc.text(), doc.html(), doc.markdown(), doc.convert("trace"), tuple(doc.paragraphs()))


def test_documents_on_threads_equal_one_thread(documents):
    expected = {p: outputs(twfilter.open(p)) for p in documents}
    work = [(i, p) for p in documents for i in range(3)]
    random.Random(1).shuffle(work)

    def convert(item):
        i, path = item
        source = path if i % 2 else io.BytesIO(path.read_bytes())  # file objects too
        with twfilter.open(source, name=str(path)) as doc:
            return path, outputs(doc)

    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        for path, got in pool.map(convert, work):
            assert got == expected[path], path


def test_one_document_shared_by_threads(documents):
    path = documents[0]
    doc = twfilter.open(path)
    text, paragraphs = doc.text(), list(doc.paragraphs())
    doc.seek(0)
    start = threading.Barrier(THREADS)

    def use(i):
        start.wait()
        if i % 2:
            return "text", doc.text()
        # Iterators share the document's position: each paragraph goes to
        # exactly one thread, whole.
        return "paragraphs", list(doc.paragraphs())

    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        results = list(pool.map(use, range(THREADS)))
    taken = []
    for kind, value in results:
        if kind == "text":
            assert value == text
        else:
            taken += value
    assert collections.Counter(taken) == collections.Counter(paragraphs)


def test_the_gil_is_released_while_the_filter_reads(tmp_path):
    path = tmp_path / "large.tw"
    path.write_bytes(many_paragraphs(40000))
    doc = twfilter.open(path)
    in_call = threading.Event()
    stop = threading.Event()
    ran = [0]

    def count():
        while not stop.is_set():
            if in_call.is_set():
                ran[0] += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        in_call.set()
        doc.text()  # with the GIL held, the counter could not run meanwhile
        in_call.clear()
    finally:
        stop.set()
        counter.join()
    assert ran[0] > 100


def test_opening_a_fifo_waits_without_the_gil(tmp_path):
    # The opening blocks until a writer comes; the writer is this thread.
    fifo = tmp_path / "fifo.tw"
    os.mkfifo(fifo)
    data = SAMPLES[0].read_bytes()
    result = {}

    def reader():
        result["text"] = twfilter.open(fifo).text()

    t = threading.Thread(target=reader)
    t.start()
    with open(fifo, "wb") as w:
        w.write(data)
    t.join(60)
    assert not t.is_alive()
    assert result["text"] == twfilter.open(data, name=fifo.name).text()


@pytest.mark.parametrize("fmt", twfilter.FORMATS)
def test_a_batch_equals_twviews(documents, tmp_path, fmt):
    ours, theirs = tmp_path / "ours", tmp_path / "theirs"
    results = twfilter.convert(documents, fmt, ours, jobs=4)
    twview("--format", fmt, "-j", 4, "-o", theirs, *documents)
    assert [r.source for r in results] == [str(p) for p in documents]
    assert all(r.ok for r in results), [r for r in results if not r.ok]
    assert sorted(os.listdir(ours)) == sorted(os.listdir(theirs))
    for r in results:
        assert open(r.output, "rb").read() == (theirs / os.path.basename(r.output)).read_bytes(), r.output


def test_a_batch_refuses_what_would_overwrite_and_goes_on(tmp_path):
    a, b = tmp_path / "a", tmp_path / "b"
    a.mkdir()
    b.mkdir()
    shutil.copy(SAMPLES[0], a / "doc.tw")
    shutil.copy(SAMPLES[1], b / "doc.tw")
    # A document that is, through a link, the file its output would be.
    shutil.copy(SAMPLES[2], a / "other.txt")
    (a / "other.tw").symlink_to("other.txt")
    missing = tmp_path / "missing.tw"
    paths = [a / "doc.tw", b / "doc.tw", a / "other.tw", missing, tmp_path / "a" / ".." / "a" / "doc.tw"]
    results = twfilter.convert(paths, "text", a, jobs=3)
    assert [r.ok for r in results] == [True, False, False, False, False]
    assert results[0].output == str(a / "doc.txt")
    assert (a / "doc.txt").read_bytes() == twview(a / "doc.tw")
    assert isinstance(results[1].error, twfilter.Error) and "would overwrite that of" in results[1].error.reason
    assert isinstance(results[2].error, twfilter.Error) and "is the input" in results[2].error.reason
    assert (a / "other.txt").read_bytes() == SAMPLES[2].read_bytes()  # untouched
    assert isinstance(results[3].error, FileNotFoundError) and results[3].error.filename == str(missing)
    assert "would overwrite" in results[4].error.reason
    with pytest.raises(ValueError, match="unknown format"):
        twfilter.convert(paths, "pdf", a)
    with pytest.raises(ValueError, match="jobs"):
        twfilter.convert(paths, "text", a, jobs=0)
    with pytest.raises(FileExistsError):
        twfilter.convert(paths, "text", a / "doc.tw")  # a file, not a directory
