# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""The module's API: conversions equal twview's, every kind of source, the
paragraphs with their runs, formats and pages, positions, closing, stubs."""

import ast
import gc
import inspect
import io
import math
import os
import pathlib
import random
import subprocess
import weakref
import zipfile

import pytest

import twfilter
from conftest import SAMPLES, SOURCE_DIR, TWVIEW, document, load_module, make_samples as ms, many_paragraphs, positions_and_paragraphs, twview

EXTENSIONS = {"text": "txt", "html": "html", "markdown": "md", "trace": "trace"}


@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.stem)
def test_every_format_equals_twview(sample, tmp_path):
    doc = twfilter.open(sample)
    methods = {"text": doc.text, "html": doc.html, "markdown": doc.markdown}
    for fmt in twfilter.FORMATS:
        expected = twview("--format", fmt, sample)
        assert doc.convert(fmt) == expected, fmt
        if fmt in methods:
            assert methods[fmt]().encode() == expected, fmt
        out = tmp_path / f"{sample.stem}.{fmt}.out"
        doc.save(out, fmt)
        assert out.read_bytes() == expected, fmt
    # The format from the extension, for every format the library has.
    for name, ext in twfilter._FORMATS:
        out = tmp_path / f"by-extension.{ext}"
        doc.save(out)
        assert out.read_bytes() == doc.convert(name)
    assert set(EXTENSIONS) <= set(twfilter.FORMATS)


@pytest.mark.parametrize(
    "method, kwargs, args",
    [
        ("text", {"keep_tabs": True}, ["--tabs=keep"]),
        ("text", {"show_commands": True}, ["--show-commands"]),
        ("markdown", {"headers": True}, ["--format", "markdown", "--markdown-headers"]),
        ("html", {"show_commands": True}, ["--format", "html", "--show-commands"]),
    ],
)
def test_options_equal_twviews(method, kwargs, args):
    for sample in SAMPLES:
        got = getattr(twfilter.open(sample), method)(**kwargs)
        assert got.encode() == twview(*args, sample), sample.name


def test_the_font_of_odt_equals_twviews(tmp_path):
    sample = SOURCE_DIR / "samples" / "letter.tw"
    doc = twfilter.open(sample)
    for fmt in ("odt", "fodt"):
        expected = twview("--format", fmt, "--font", "DejaVu Serif", sample)
        assert doc.convert(fmt, font="DejaVu Serif") == expected, fmt
        assert doc.convert(fmt, font="DejaVu Serif") != doc.convert(fmt), fmt
        doc.save(tmp_path / f"letter.{fmt}", font="DejaVu Serif")
        assert (tmp_path / f"letter.{fmt}").read_bytes() == expected, fmt
    [done] = twfilter.convert([sample], "odt", tmp_path / "batch", font="DejaVu Serif")
    assert done.error is None and pathlib.Path(done.output).read_bytes() == doc.convert("odt", font="DejaVu Serif")
    with zipfile.ZipFile(tmp_path / "letter.odt") as z:
        assert b"DejaVu Serif" in z.read("styles.xml") + z.read("content.xml")


@pytest.fixture(scope="module")
def paper_locales(tmp_path_factory):
    """A locale of each paper, made with localedef (Debian's locales)."""
    where = tmp_path_factory.mktemp("locales")
    for name in ("en_US", "de_DE"):
        made = subprocess.run(["localedef", "-c", "-i", name, "-f", "UTF-8", str(where / f"{name}.UTF-8")],
                              capture_output=True)
        if made.returncode != 0:
            if os.environ.get("CI"):
                pytest.fail(f"localedef cannot make {name} (Debian package locales)")
            pytest.skip(f"localedef cannot make {name} (Debian package locales)")
    return where


def test_paper_equals_twviews_and_follows_the_locale(tmp_path, paper_locales, monkeypatch):
    sample = SOURCE_DIR / "samples" / "letter.tw"
    doc = twfilter.open(sample)
    for paper in ("letter", "A4"):
        assert doc.html(paper=paper).encode() == twview("--format", "html", "--paper", paper, sample)
        for fmt in ("odt", "fodt"):
            expected = twview("--format", fmt, "--paper", paper, sample)
            assert doc.convert(fmt, paper=paper) == expected, (fmt, paper)
            doc.save(tmp_path / f"letter.{fmt}", paper=paper)
            assert (tmp_path / f"letter.{fmt}").read_bytes() == expected, (fmt, paper)
        [done] = twfilter.convert([sample], "html", tmp_path / paper, paper=paper)
        assert pathlib.Path(done.output).read_bytes() == doc.html(paper=paper).encode()
    assert doc.convert("fodt", paper="letter") != doc.convert("fodt", paper="a4")
    # Without one, the locale's (LC_PAPER), as twview takes it.
    monkeypatch.setenv("LOCPATH", str(paper_locales))
    monkeypatch.delenv("LC_ALL", raising=False)
    for lc, paper in (("en_US.UTF-8", "letter"), ("de_DE.UTF-8", "a4")):
        monkeypatch.setenv("LC_PAPER", lc)
        assert twfilter.paper() == paper and twfilter.paper(paper.upper()) == paper, lc
        assert doc.html() == doc.html(paper=paper), lc
        assert doc.convert("odt") == doc.convert("odt", paper=paper), lc
        assert doc.html().encode() == twview("--format", "html", sample), lc
    with pytest.raises(ValueError, match="unknown paper 'legal'"):
        doc.html(paper="legal")
    with pytest.raises(ValueError, match="unknown paper 'legal'"):
        twfilter.paper("legal")
    with pytest.raises(ValueError, match="unknown paper"):
        doc.save(tmp_path / "x.odt", paper="legal")
    with pytest.raises(ValueError, match="unknown paper"):
        twfilter.convert([sample], "odt", tmp_path / "none", paper="legal")
    assert not (tmp_path / "none").exists() or not any((tmp_path / "none").iterdir())


@pytest.mark.skipif("odt" not in twfilter.FORMATS, reason="the ODT writer is not built")
def test_a_memory_limit_refuses_odt_and_fodt_as_twview_does(tmp_path):
    sample = SOURCE_DIR / "samples" / "letter.tw"
    doc = twfilter.open(sample)
    for fmt in ("odt", "fodt"):
        # The library's line, as twview gives it with the same limit.
        if TWVIEW:
            run = subprocess.run([TWVIEW, "--format", fmt, "--memory-limit", "1K", "-o", tmp_path / f"tw.{fmt}", sample],
                                 capture_output=True, text=True)
            assert run.returncode != 0 and not (tmp_path / f"tw.{fmt}").exists()
            expected = run.stderr.strip().removeprefix(f"twview: {sample}: ")
            assert expected.startswith(f"cannot convert to {fmt}: it would take about"), run.stderr
        with pytest.raises(twfilter.Error) as refused:
            doc.convert(fmt, memory_limit=1024)
        assert not isinstance(refused.value, twfilter.NotADocumentError)
        assert refused.value.file == str(sample)
        if TWVIEW:
            assert refused.value.reason == expected
        assert "the text, HTML and Markdown formats stream" in refused.value.reason
        with pytest.raises(twfilter.Error, match="cannot convert"):
            doc.save(tmp_path / f"letter.{fmt}", memory_limit=1024)
        assert not (tmp_path / f"letter.{fmt}").exists()
        [batch] = twfilter.convert([sample], fmt, tmp_path / "batch", memory_limit=1024)
        assert isinstance(batch.error, twfilter.Error) and batch.error.reason == refused.value.reason
        assert not (tmp_path / "batch" / f"letter.{fmt}").exists()
        # Enough, or none, converts as the default does.
        assert doc.convert(fmt, memory_limit=1 << 30) == doc.convert(fmt) == doc.convert(fmt, memory_limit=math.inf)
        assert doc.convert(fmt, memory_limit=1 << 80) == doc.convert(fmt)  # past 64 bits: none
    # The formats that stream ignore it.
    assert doc.convert("text", memory_limit=1) == doc.convert("text")
    [text] = twfilter.convert([sample], "text", tmp_path / "text", memory_limit=1)
    assert text.ok and pathlib.Path(text.output).read_bytes() == doc.convert("text")
    # The default is the library's: half of physical memory.
    assert twfilter.default_memory_limit() == os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE") // 2
    for bad, error in ((0, ValueError), (-5, ValueError), (True, TypeError), (1.5, TypeError), ("1G", TypeError)):
        with pytest.raises(error, match="memory_limit"):
            doc.convert("odt", memory_limit=bad)
        with pytest.raises(error, match="memory_limit"):
            twfilter.convert([sample], "odt", tmp_path / "bad", memory_limit=bad)
    assert not (tmp_path / "bad").exists() or not any((tmp_path / "bad").iterdir())


def test_encoding_and_title(tmp_path):
    sample = SOURCE_DIR / "samples" / "letter.tw"
    assert twfilter.open(sample, encoding="CP850").text().encode() == twview("--encoding", "CP850", sample)
    html = twfilter.open(sample).html(title="Brief <an> Frau L.")
    assert "<title>Brief &lt;an&gt; Frau L.</title>" in html
    # Bytes have no file name unless given one.
    assert "<title>brief.tw</title>" in twfilter.open(sample.read_bytes(), name="brief.tw").html()
    with pytest.raises(ValueError, match="unknown format 'pdf'"):
        twfilter.open(sample).convert("pdf")
    with pytest.raises(ValueError, match="extension 'doc'"):
        twfilter.open(sample).save(tmp_path / "x.doc")


class OnlyRead:
    """A file object without readinto(), reading in small pieces."""

    def __init__(self, data):
        self._data, self._pos = data, 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def seek(self, offset, whence=0):
        self._pos = [0, self._pos, len(self._data)][whence] + offset
        return self._pos

    def tell(self):
        return self._pos

    def read(self, n=-1):
        n = min(n, 1000)  # short reads, as a pipe-like object gives them
        chunk = self._data[self._pos : self._pos + n]
        self._pos += len(chunk)
        return chunk


def test_every_source_gives_the_same_document(tmp_path):
    sample = SOURCE_DIR / "samples" / "report-with-tables.tw"
    data = sample.read_bytes()
    prefixed = tmp_path / "prefixed.bin"
    prefixed.write_bytes(b"\xff" * 5000 + data)
    archive = tmp_path / "a.zip"
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("report.tw", data)

    def at_offset():
        f = builtin_open(prefixed, "rb")
        f.seek(5000)  # the document is what follows the position
        return f

    sources = {
        "str": str(sample),
        "PathLike": sample,
        "bytes path as PathLike": pathlib.PurePosixPath(os.fsdecode(os.fsencode(sample))),
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview": memoryview(data),
        "BytesIO": io.BytesIO(data),
        "buffered file": builtin_open(sample, "rb"),
        "raw file": builtin_open(sample, "rb", buffering=0),
        "file at an offset": at_offset(),
        "read() only": OnlyRead(data),
        "zip member": zipfile.ZipFile(archive).open("report.tw"),
    }
    expected_text = twview(sample)
    expected_paragraphs = list(twfilter.open(sample).paragraphs())
    for what, source in sources.items():
        with twfilter.open(source) as doc:
            assert doc.size == len(data), what
            assert doc.text().encode() == expected_text, what
            assert list(doc.paragraphs()) == expected_paragraphs, what
    # A file object is read, not closed, and keeps serving its owner.
    f = sources["buffered file"]
    assert not f.closed
    f.seek(0)
    assert f.read() == data


builtin_open = open


def test_a_mutable_buffer_is_copied():
    data = bytearray((SOURCE_DIR / "samples" / "letter.tw").read_bytes())
    doc = twfilter.open(data)
    before = doc.text()
    data[:] = b"x" * len(data)
    assert doc.text() == before


def test_paragraphs_carry_runs_format_and_pages():
    layouts = [(1, b"\\01;/41;", b"FJf;TS12;"), (2, b"\\03;+0A;<10;!1A;,32;.3C;#05;/41;", b"FJt;LD6;TS10;")]
    data = document(
        ms.select(1),
        ms.para(b"Vorher"),
        ms.select(2),
        ms.para(
            b"Normal ", ms.attr(18, b"fett"), b" ", ms.attr(31, b"kursiv"), b" ", ms.attr(28, b"unter"), b" ",
            ms.attr(29, b"doppelt"), b" x", ms.attr(24, b"2"), b" H", ms.attr(25, b"2"), b"O",
        ),
        ms.para(b"a", ms.TAB, b"b\x00c\x16d"),
        ms.para(b"Gr", ms.type_size(14, b"oss"), b" klein"),
        ms.line(b"..PAGE"),
        ms.para(b"Zweite Seite"),
        layouts=layouts,
    )
    paragraphs = [p for p in twfilter.open(data).paragraphs() if p.kind == "text"]
    before = paragraphs.pop(0)
    assert (before.text, before.format.alignment, before.format.tab_stops, before.format.type_size) == (
        "Vorher", "left", (), 12)
    assert [p.text for p in paragraphs] == [
        "Normal fett kursiv unter doppelt x2 H2O",
        "a\tb\u00a0c-d",
        "Gross klein",
        "Zweite Seite",
    ]
    for p in paragraphs:
        assert "".join(r.text for r in p.runs) == p.text
        assert p.role == "body"
    first = paragraphs[0]
    on = {r.text: {a for a in ("bold", "italic", "underline", "double_underline", "superscript", "subscript") if getattr(r, a)}
          for r in first.runs}
    assert on == {
        "Normal ": set(), " ": set(), " x": set(), " H": set(), "O": set(),
        "fett": {"bold"}, "kursiv": {"italic"}, "unter": {"underline"}, "doppelt": {"double_underline"},
    } | {"2": on["2"]}
    assert [(r.text, r.superscript, r.subscript) for r in first.runs if r.text == "2"] == [
        ("2", True, False), ("2", False, True)]
    assert [(r.text, r.type_size) for r in paragraphs[2].runs] == [("Gr", 10), ("oss", 14), (" klein", 12)]

    f = first.format
    assert (f.alignment, f.left_indent, f.right_indent, f.first_indent) == ("justify", 288, 12240 - 65 * 144, 288 + 720)
    assert (f.type_size, f.line_height) == (10, 240)
    assert f.tab_stops == (
        twfilter.TabStop("left", 10 * 144, ""),
        twfilter.TabStop("right", 16 * 144, ""),
        twfilter.TabStop("center", 26 * 144, ""),
        twfilter.TabStop("char", 50 * 144, ","),
        twfilter.TabStop("char", 60 * 144, "."),
    )
    assert [p.page for p in paragraphs] == [1, 1, 1, 2]
    commands = [c for p in twfilter.open(data).paragraphs() for c in p.commands]
    assert commands == ["..LAYOUT001", "..LAYOUT002", "..PAGE"]


def test_headers_and_footers_are_marked():
    doc = twfilter.open(SOURCE_DIR / "samples" / "headers-and-pages.tw")
    running = [(p.role, p.page, p.text) for p in doc.paragraphs() if p.role != "body"]
    assert running == [
        (role, page, text)
        for page in (1, 2, 3)
        for role, text in (("header", "Protokoll der Sitzung"), ("footer", f"Seite {page}"))
    ]
    body = [(p.page, p.text) for p in doc.paragraphs() if p.kind == "text"]
    assert body == []  # the iterator shares the document's position: it is at the end
    doc.seek(0)
    body = [(p.page, p.text) for p in doc.paragraphs() if p.kind == "text" and p.role == "body"]
    assert [page for page, text in body if text.startswith("Punkt")] == [1, 2, 3]


def _load_gen_docs():
    return load_module("gen_docs", SOURCE_DIR / "tests" / "model" / "gen_docs.py")


MODEL_SEEDS = range(1, 41)


@pytest.mark.parametrize("name", [p.name for p in SAMPLES] + ["generated"] + [f"model-{s}" for s in MODEL_SEEDS])
def test_every_position_brings_back_the_rest(name, tmp_path):
    path = tmp_path / "generated.tw"
    if name == "generated":
        path.write_bytes(many_paragraphs(150, seed=3))
    elif name.startswith("model-"):
        # The differential test's documents: layouts in any order, numbers
        # that name no layout, format sequences, cut-off files.
        path.write_bytes(_load_gen_docs().generate(int(name[6:])))
    else:
        path = SOURCE_DIR / "samples" / name
    force = name.startswith("model-")  # fragments, most without a layout area
    doc = twfilter.open(path, force=force)
    marks, paragraphs = positions_and_paragraphs(doc)
    assert all(isinstance(m, bytes) for m in marks)
    order = list(range(len(marks)))
    random.Random(7).shuffle(order)
    for i in order:
        doc.seek(marks[i])
        assert list(doc.paragraphs()) == paragraphs[i:], i
    # The bytes are the position itself, format in force and all: another
    # opening of the file takes them.
    for i, mark in enumerate(marks):
        other = twfilter.open(path.read_bytes(), force=force)
        other.seek(mark)
        assert list(other.paragraphs()) == paragraphs[i:], i


def test_foreign_and_damaged_positions_are_refused():
    letter = twfilter.open(SOURCE_DIR / "samples" / "letter.tw")
    essay = twfilter.open(SOURCE_DIR / "samples" / "justified-essay.tw")
    it = letter.paragraphs()
    for _ in range(4):
        next(it)
    mark = letter.tell()
    following = next(letter.paragraphs())
    letter.seek(mark)

    with pytest.raises(twfilter.Error) as refused:
        essay.seek(mark)
    assert refused.value.file.endswith("justified-essay.tw")
    assert "another document" in refused.value.reason

    damaged = {
        "empty": b"",
        "short": mark[:-1],
        "long": mark + b"\0",
        "garbage": bytes(range(68)),
        "no tag": b"\0" * 8 + mark[8:],
        "no fingerprint": mark[:8] + b"\0" * 8 + mark[16:],
        "past the end": mark[:24] + b"\xff\xff\xff\x7f" + mark[28:],
        "flag not 0 or 1": mark[:28] + mark[28:32] + b"\x05" + mark[33:],
    }
    for what, block in damaged.items():
        with pytest.raises(twfilter.Error) as refused:
            letter.seek(block)
        assert refused.value.file.endswith("letter.tw"), what
        # A refused position leaves the document where it was.
        assert next(letter.paragraphs()) == following, what
        letter.seek(mark)
    with pytest.raises(TypeError):
        letter.seek("a position")
    with pytest.raises(TypeError):
        letter.seek(None)
    with pytest.raises(ValueError):
        letter.seek(5)


def test_a_closed_document_refuses_calls(tmp_path):
    path = SOURCE_DIR / "samples" / "letter.tw"
    with builtin_open(path, "rb") as f:
        with twfilter.open(f) as doc:
            it = doc.paragraphs()
            next(it)
            assert not doc.closed
        assert doc.closed and not f.closed
        assert "closed" in repr(doc)
        for call in (doc.text, doc.html, doc.markdown, doc.tell, lambda: doc.convert("trace"),
                     lambda: doc.save(tmp_path / "x.txt"), lambda: doc.seek(0), lambda: next(it)):
            with pytest.raises(ValueError, match="closed"):
                call()
        doc.close()  # again: nothing happens
    assert not (tmp_path / "x.txt").exists()


class Holder(io.BytesIO):
    """A file object that can hold things of its own, such as its document."""


def test_a_document_and_a_file_object_that_holds_it_are_collected():
    data = (SOURCE_DIR / "samples" / "letter.tw").read_bytes()
    gc.collect()
    for use in (lambda d: None, lambda d: d.text(), lambda d: next(d.paragraphs())):
        f = Holder(data)
        f.doc = twfilter.open(f)  # each keeps the other
        use(f.doc)
        gone = weakref.ref(f.doc), weakref.ref(f)
        del f
        gc.collect()
        assert [r() for r in gone] == [None, None]
    # An iterator the program keeps keeps the document, file and all.
    f = Holder(data)
    f.doc = twfilter.open(f)
    it = f.doc.paragraphs()
    kept = weakref.ref(f)
    del f
    gc.collect()
    assert kept() is not None
    assert next(it).text == next(twfilter.open(data).paragraphs()).text
    del it
    gc.collect()
    assert kept() is None


def stub_tree():
    return ast.parse((pathlib.Path(twfilter.__file__).parent / "__init__.pyi").read_text())


def test_the_stub_describes_the_module():
    tree = stub_tree()
    top = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            top[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            top[node.target.id] = node
    public = set(twfilter.__all__) | {"ParagraphIterator"}
    assert public <= set(top), public - set(top)
    for name in public:
        assert hasattr(twfilter, name), name

    def params(fn):
        a = fn.args
        return [x.arg for x in a.posonlyargs + a.args + a.kwonlyargs]

    # Python functions: the same parameters in the same order.
    for name in ("open", "convert", "output_name"):
        assert params(top[name]) == list(inspect.signature(getattr(twfilter, name)).parameters), name
    doc_stub = {n.name: n for n in top["Document"].body if isinstance(n, ast.FunctionDef)}
    assert params(doc_stub["save"]) == list(inspect.signature(twfilter.Document.save).parameters)
    # Every public method of Document is in the stub, and no other.
    runtime = {n for n in dir(twfilter.Document) if not n.startswith("_")} | {"__enter__", "__exit__"}
    assert runtime == set(doc_stub), runtime ^ set(doc_stub)
    # Keyword options of the C++ methods, from their signatures in the docstrings.
    for name in ("text", "html", "markdown", "convert"):
        doc_line = getattr(twfilter.Document, name).__doc__.splitlines()[0]
        for p in params(doc_stub[name])[1:]:
            assert f"{p}:" in doc_line, (name, p)
    # The data types' fields.
    for name in ("TabStop", "ParagraphFormat", "Run", "Paragraph", "Conversion"):
        fields = [n.target.id for n in top[name].body if isinstance(n, ast.AnnAssign)]
        assert tuple(fields) == getattr(twfilter, name)._fields, name


def test_help_shows_every_field_of_the_data_types():
    import pydoc

    types = [getattr(twfilter, n) for n in twfilter.__all__ if hasattr(getattr(twfilter, n), "_fields")]
    assert {t.__name__ for t in types} >= {"Identity", "TabStop", "ParagraphFormat", "Run", "Paragraph", "Conversion"}
    for t in types:
        page = pydoc.render_doc(t, renderer=pydoc.plaintext)
        for field in t._fields:
            doc = inspect.getdoc(getattr(t, field))
            assert doc and not doc.startswith("Alias for field number"), (t.__name__, field)
            assert all(line in page for line in doc.splitlines()), (t.__name__, field)
