# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Shared fixtures of the Python tests: the tree's samples, fuzz inputs and
twview, and documents written with the samples' own helpers.

CTest runs each test file with PYTHONPATH at the built package and
TWFILTER_TEST_SOURCE_DIR, TWFILTER_TEST_BUILD_DIR and TWFILTER_TEST_TWVIEW set.
"""

import importlib.util
import os
import pathlib
import subprocess
import sys

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("TWFILTER_TEST_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BUILD_DIR = pathlib.Path(os.environ["TWFILTER_TEST_BUILD_DIR"]) if "TWFILTER_TEST_BUILD_DIR" in os.environ else None
TWVIEW = os.environ.get("TWFILTER_TEST_TWVIEW", "")
SAMPLES = sorted((SOURCE_DIR / "samples").glob("*.tw"))
FUZZ_INPUTS = sorted((SOURCE_DIR / "fuzz" / "corpus").glob("*")) + sorted((SOURCE_DIR / "fuzz" / "regressions").glob("*"))


def load_module(name, path):
    """The Python file at `path` as module `name`, registered in sys.modules
    so that what it defines can be pickled (for Dask workers)."""
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    sys.modules[name] = module
    found.loader.exec_module(module)
    return module


make_samples = load_module("make_samples", SOURCE_DIR / "samples" / "make_samples.py")


def twview(*args) -> bytes:
    """twview's standard output for the arguments; fails the test on an error."""
    if not TWVIEW:
        pytest.skip("twview is not built (TWFILTER_TEST_TWVIEW)")
    run = subprocess.run([TWVIEW, *map(str, args)], capture_output=True)
    assert run.returncode == 0, run.stderr.decode(errors="replace")
    return run.stdout


def document(*paragraphs: bytes, layouts=(), tail: bytes = b"") -> bytes:
    """A document of the given text lines and layout definitions
    ((number, ruler, items), as samples/make_samples.py writes them)."""
    ms = make_samples
    return b"".join(paragraphs) + ms.layout_area(list(layouts)) + tail


def many_paragraphs(count: int, seed: int = 0) -> bytes:
    """A document of `count` paragraphs with attributes, tabs and page breaks,
    different for each seed."""
    ms = make_samples
    parts = [ms.select(1)]
    for i in range(count):
        n = seed * 7919 + i
        words = b"Absatz %d von Dokument %d: " % (i, seed)
        if n % 3 == 0:
            words += ms.attr(18, b"fett")
        if n % 5 == 0:
            words += b" " + ms.attr(31, b"kursiv")
        parts.append(ms.para(words, ms.TAB, b"%d" % (n * 13 % 1000), b" Ende."))
        if n % 11 == 10:
            parts.append(ms.line(b"..PAGE"))
        if n % 17 == 3:
            parts.append(ms.select(2))
        elif n % 17 == 9:
            parts.append(ms.select(1))
    return document(*parts, layouts=[(1, b"\\01;+0A;/41;", b"FJf;LD6;TS12;"), (2, b"\\0B;<20;/3C;", b"FJt;TS10;RP1;")])


def positions_and_paragraphs(doc):
    """Every paragraph from the start, each with the position before it, and
    the position at the end."""
    doc.seek(0)
    marks, paragraphs = [], []
    it = doc.paragraphs()
    while True:
        marks.append(doc.tell())
        try:
            paragraphs.append(next(it))
        except StopIteration:
            return marks, paragraphs


@pytest.fixture
def letter_path() -> pathlib.Path:
    return SOURCE_DIR / "samples" / "letter.tw"
