# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""A damaged position leaves no trace on the document that seeks it: for
every sample, on a document that has read, each byte of a tell() changed,
or the bytes cut short or made longer, is refused with twfilter.Error and
leaves the document where it was; the genuine positions sought afterwards
read as on a fresh document."""

import pytest

import twfilter
from conftest import SAMPLES, positions_and_paragraphs


@pytest.mark.parametrize("path", SAMPLES, ids=lambda p: p.stem)
def test_damaged_positions_are_refused_and_leave_no_trace(path):
    marks, paragraphs = positions_and_paragraphs(twfilter.open(path))
    doc = twfilter.open(path)
    it = doc.paragraphs()
    for _ in range(3):
        next(it)
    here = doc.tell()
    following = paragraphs[marks.index(here):]
    for k in sorted({0, len(marks) // 2, len(marks) - 1}):
        mark = marks[k]
        damaged = [mark[:-1], mark + b"\0", mark[: len(mark) // 2]]
        for i in range(len(mark)):
            for x in (0x01, 0x80, 0xFF):
                changed = bytearray(mark)
                changed[i] ^= x
                damaged.append(bytes(changed))
        for d in damaged:
            with pytest.raises(twfilter.Error):
                doc.seek(d)
    assert doc.tell() == here
    assert list(doc.paragraphs()) == following
    for k in (len(marks) // 3, len(marks) // 2, len(marks) - 1, 0):
        doc.seek(marks[k])
        assert list(doc.paragraphs()) == paragraphs[k:], k
