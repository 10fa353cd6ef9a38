# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Bad input never crashes the interpreter: every fuzz corpus and regression
input (its first 8 bytes are the fuzz host's choices, the rest the document;
both are tried) goes through text(), paragraphs() and positions, from bytes
and from a file object, opened with force=True (most are fragments without a
layout area). The only error allowed is twfilter.Error."""

import io

import pytest

import twfilter
from conftest import FUZZ_INPUTS, positions_and_paragraphs


@pytest.mark.parametrize("path", FUZZ_INPUTS, ids=lambda p: p.name)
def test_fuzz_input_is_read_or_refused(path):
    data = path.read_bytes()
    for document in (data[8:], data):
        try:
            doc = twfilter.open(document, force=True)
            text = doc.text()
            marks, paragraphs = positions_and_paragraphs(doc)
        except twfilter.Error:
            continue
        assert isinstance(text, str)
        for p in paragraphs:
            assert "".join(r.text for r in p.runs) == p.text
            assert p.role in ("body", "header", "footer") and p.kind in ("text", "empty", "command")
        # The same from a file object, and back to a few of the positions.
        doc = twfilter.open(io.BytesIO(document), force=True)
        assert doc.text() == text
        for i in sorted({0, len(marks) // 2, len(marks) - 1}):
            doc.seek(marks[i])
            assert list(doc.paragraphs()) == paragraphs[i:], i


def test_the_corpus_is_found():
    assert FUZZ_INPUTS, "no inputs under fuzz/corpus and fuzz/regressions"
