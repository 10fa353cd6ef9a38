# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Damaged positions sought on a twfilter.Document that has already read: a
property that Hypothesis checks over the samples and the fuzz corpus's
documents, a fixed number of examples from a fixed seed (the bounded fuzz
run, CTest label fuzz). A position from tell() is damaged in a few bytes and,
half the time, given a checksum that fits again, as a program that means
harm could make it. The document refuses it with twfilter.Error or reads
from it to the end; then the genuine positions read as in a straight
reading.

TWFILTER_FUZZ_EXAMPLES sets the number of examples (default 400).
"""

import functools
import os
import pathlib
import struct

from hypothesis import HealthCheck, given, settings, strategies as st

import twfilter

SOURCE_DIR = pathlib.Path(os.environ.get("TWFILTER_TEST_SOURCE_DIR", pathlib.Path(__file__).parents[1]))
# Each corpus document once (its inputs differ in the fuzz host's choices,
# the first 8 bytes).
DOCUMENTS = [p.read_bytes() for p in sorted((SOURCE_DIR / "samples").glob("*.tw"))]
for _path in sorted((SOURCE_DIR / "fuzz" / "corpus").glob("*")):
    if _path.read_bytes()[8:] not in DOCUMENTS:
        DOCUMENTS.append(_path.read_bytes()[8:])


@functools.lru_cache(maxsize=None)
def straight(i):
    """The position before each paragraph of a straight reading (and at the
    end), and the paragraphs; None for a document that cannot be read."""
    try:
        doc = twfilter.open(DOCUMENTS[i], force=True)
        marks, paragraphs = [], []
        it = doc.paragraphs()
        while True:
            marks.append(doc.tell())
            p = next(it, None)
            if p is None:
                return marks, paragraphs
            paragraphs.append(p)
    except twfilter.Error:
        return None


def fitting_checksum(body):
    """The 8 bytes that end a position: FNV-1a (64-bit) over all before them."""
    h = 0xCBF29CE484222325
    for b in body:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return struct.pack("<Q", h)


@settings(max_examples=int(os.environ.get("TWFILTER_FUZZ_EXAMPLES", "400")), deadline=None, derandomize=True,
          database=None, suppress_health_check=list(HealthCheck))
@given(data=st.data())
def test_damaged_positions_leave_no_trace(data):
    i = data.draw(st.integers(0, len(DOCUMENTS) - 1), label="document")
    reading = straight(i)
    if reading is None:
        return
    marks, paragraphs = reading
    doc = twfilter.open(DOCUMENTS[i], force=True)
    it = doc.paragraphs()
    for _ in range(data.draw(st.integers(0, 8), label="paragraphs read first")):
        if next(it, None) is None:
            break
    k = data.draw(st.integers(0, len(marks) - 1), label="position damaged")
    damaged = bytearray(marks[k])
    changes = st.tuples(st.integers(0, len(damaged) - 1), st.integers(1, 255))
    for at, x in data.draw(st.lists(changes, min_size=1, max_size=4), label="bytes changed"):
        damaged[at] ^= x
    if data.draw(st.booleans(), label="checksum made to fit"):
        damaged[-8:] = fitting_checksum(damaged[:-8])
    try:
        doc.seek(bytes(damaged))
    except twfilter.Error:
        pass
    else:
        list(doc.paragraphs())  # reads from some place of the document to its end
    genuine = data.draw(st.lists(st.integers(0, len(marks) - 1), max_size=3), label="genuine positions")
    for j in genuine + [len(marks) - 1, 0]:
        doc.seek(marks[j])
        assert list(doc.paragraphs()) == paragraphs[j:], j
