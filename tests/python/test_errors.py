# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Errors: the system's reasons as OSError, the rest as twfilter.Error naming
the file (twfilter.NotADocumentError for a file that is no document), a file
object's own exceptions passed on as they were, and bad arguments as
TypeError or ValueError."""

import errno
import gzip
import io
import os
import pickle
import shutil
import subprocess
import sys
import tempfile
import zipfile

import pytest

import twfilter
from conftest import SOURCE_DIR, many_paragraphs

LETTER = SOURCE_DIR / "samples" / "letter.tw"


@pytest.mark.parametrize(
    "make_path, error, code",
    [
        (lambda d: d / "missing.tw", FileNotFoundError, errno.ENOENT),
        (lambda d: d, IsADirectoryError, errno.EISDIR),
        (lambda d: LETTER / "inside", NotADirectoryError, errno.ENOTDIR),
    ],
    ids=["missing", "directory", "not a directory"],
)
def test_opening_fails_with_the_systems_reason(tmp_path, make_path, error, code):
    path = make_path(tmp_path)
    with pytest.raises(error) as raised:
        twfilter.open(path)
    assert raised.value.errno == code
    assert raised.value.filename == str(path)


def test_a_file_without_read_permission_is_a_permission_error():
    # Root reads any file, so as root the attempt is made without the
    # capabilities that override file permissions (as root still, so the
    # module stays readable wherever the build tree lies).
    work = tempfile.mkdtemp()
    try:
        os.chmod(work, 0o755)
        path = os.path.join(work, "secret.tw")
        shutil.copy(LETTER, path)
        os.chmod(path, 0)
        code = (
            "import twfilter, sys\n"
            "try:\n"
            "    twfilter.open(sys.argv[1])\n"
            "except PermissionError as e:\n"
            "    print(e.errno, e.filename)\n"
        )
        command = [sys.executable, "-c", code, path]
        if os.geteuid() == 0:
            command = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search"] + command
        run = subprocess.run(command, capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        assert run.stdout.split() == [str(errno.EACCES), path]
    finally:
        shutil.rmtree(work)


def test_saving_fails_with_the_systems_reason_and_leaves_nothing(tmp_path):
    doc = twfilter.open(LETTER)
    with pytest.raises(FileNotFoundError) as raised:
        doc.save(tmp_path / "no" / "such" / "dir.txt")
    assert raised.value.filename == str(tmp_path / "no" / "such" / "dir.txt")
    (tmp_path / "out.txt").mkdir()
    with pytest.raises(IsADirectoryError):
        doc.save(tmp_path / "out.txt")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.txt"]


def test_a_document_of_4_gib_is_refused_naming_the_file(tmp_path):
    path = tmp_path / "huge.tw"
    with open(path, "wb") as f:
        f.truncate(4 << 30)  # sparse: no disk space used
    with pytest.raises(twfilter.Error) as raised:
        twfilter.open(path)
    assert raised.value.file == str(path)
    assert "4 GiB" in raised.value.reason
    assert str(raised.value) == f"{path}: {raised.value.reason}"


def test_error_is_an_exception_that_pickles():
    e = twfilter.Error("a.tw", "why")
    again = pickle.loads(pickle.dumps(e))
    assert (type(again), again.file, again.reason, str(again)) == (twfilter.Error, "a.tw", "why", "a.tw: why")
    assert str(twfilter.Error("", "why")) == "why"


class Stream(io.RawIOBase):
    """A seekable stream over bytes whose readinto() can be made to misbehave."""

    def __init__(self, data, readinto=None):
        self.inner = io.BytesIO(data)
        self.bad = readinto
        self.calls = 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def seek(self, offset, whence=0):
        return self.inner.seek(offset, whence)

    def tell(self):
        return self.inner.tell()

    def readinto(self, buffer):
        self.calls += 1
        if self.bad is not None:
            return self.bad(self, buffer)
        return self.inner.readinto(buffer)


class Broken(Exception):
    pass


def raising(exc):
    def bad(stream, buffer):
        raise exc

    return bad


def test_a_file_objects_exception_is_raised_as_it_was():
    # Larger than the windows it is read through, which the opening fills
    # when it looks at the document's first and last bytes.
    data = many_paragraphs(8000)
    for exc in (OSError(errno.EIO, "the disk is gone"), Broken("mine"), MemoryError()):
        for call in (twfilter.open, twfilter.identify):
            with pytest.raises(type(exc)) as raised:
                call(Stream(data, raising(exc)))
            assert raised.value is exc
        # (tell() of a new document reads no more than the opening did.)
        for use in (lambda d: d.text(), lambda d: list(d.paragraphs())):
            stream = Stream(data)
            doc = twfilter.open(stream)
            stream.bad = raising(exc)
            with pytest.raises(type(exc)) as raised:
                use(doc)
            assert raised.value is exc
    # From tell() or seek() while opening.
    stream = Stream(data)

    def tell():
        raise Broken("tell")

    stream.tell = tell
    with pytest.raises(Broken, match="tell"):
        twfilter.open(stream)


def test_a_failure_part_way_leaves_a_usable_document(tmp_path):
    # Larger than the windows the stream is read through, so reading goes on calling it.
    data = many_paragraphs(8000)
    assert len(data) > 4 * 64 * 1024
    expected = list(twfilter.open(data).paragraphs())
    stream = Stream(data)
    doc = twfilter.open(stream)
    it = doc.paragraphs()
    first = next(it)
    stream.bad = raising(Broken("now"))
    with pytest.raises(Broken):
        for _ in it:
            pass
    with pytest.raises(Broken):
        doc.save(tmp_path / "out.txt")
    assert list(tmp_path.iterdir()) == []  # no partial output, no temporary
    stream.bad = None
    doc.seek(0)
    assert first == expected[0]
    assert list(doc.paragraphs()) == expected
    assert doc.text() == twfilter.open(data).text()


class ReadOnly:
    """A seekable binary file object with read() but no readinto()."""

    def __init__(self, data):
        self.inner = io.BytesIO(data)
        self.name = "read-only.tw"

    def seekable(self):
        return True

    def read(self, n=-1):
        return self.inner.read(n)

    def seek(self, offset, whence=0):
        return self.inner.seek(offset, whence)

    def tell(self):
        return self.inner.tell()


def cut_stream(data):
    stream = Stream(data)
    return stream, lambda: setattr(stream, "inner", io.BytesIO(data[: len(data) // 2]))


def cut_read_only(data):
    stream = ReadOnly(data)
    return stream, lambda: setattr(stream, "inner", io.BytesIO(data[: len(data) // 2]))


@pytest.mark.parametrize("cut", [cut_stream, cut_read_only, None], ids=["readinto", "read", "path"])
def test_an_input_that_ends_before_its_size_is_an_error(cut, tmp_path):
    # Its reads give b"" halfway, as a file cut short while it is read does:
    # an error, never half the document.
    data = many_paragraphs(8000)  # larger than the windows the opening reads
    path = tmp_path / "cut.tw"
    for use in (lambda d: d.text(), lambda d: list(d.paragraphs()), lambda d: d.save(tmp_path / "out" / "cut.html")):
        (tmp_path / "out").mkdir(exist_ok=True)
        if cut is None:
            path.write_bytes(data)
            doc = twfilter.open(path)
            os.truncate(path, len(data) // 2)
        else:
            source, cut_it = cut(data)
            doc = twfilter.open(source, name=str(path))
            cut_it()
        with pytest.raises(twfilter.Error) as raised:
            use(doc)
        assert type(raised.value) is twfilter.Error
        assert (raised.value.file, raised.value.reason) == (str(path), "the input changed while it was read")
        assert list((tmp_path / "out").iterdir()) == []  # nothing committed, no temporary


@pytest.mark.parametrize(
    "readinto, reason",
    [
        (lambda s, b: None, "no data ready"),
        (lambda s, b: len(b) + 1, "more bytes than asked"),
        (lambda s, b: "many", "no integer"),
        (lambda s, b: -3, "negative"),
    ],
    ids=["None", "too many", "not a number", "negative"],
)
def test_a_file_object_that_breaks_the_protocol_is_an_error(readinto, reason):
    with pytest.raises(twfilter.Error) as raised:
        twfilter.open(Stream(LETTER.read_bytes(), readinto), name="stream.tw")
    assert type(raised.value) is twfilter.Error
    assert raised.value.file == "stream.tw"
    assert reason in raised.value.reason


def test_a_file_object_that_uses_its_own_document_gets_an_error_not_a_hang():
    stream = Stream(many_paragraphs(8000))  # read on past what the opening read
    doc = twfilter.open(stream)

    def reenter(s, buffer):
        doc.text()

    stream.bad = reenter
    with pytest.raises(ValueError, match="being read on this thread"):
        doc.markdown()


def test_reads_are_few_and_large():
    stream = Stream((SOURCE_DIR / "samples" / "many-layouts.tw").read_bytes())
    doc = twfilter.open(stream)
    for _ in range(3):
        doc.text()
        list(doc.paragraphs())
        doc.seek(0)
    # The document is a few KiB: one call fills a window, which later readings reuse.
    assert stream.calls <= 2


@pytest.mark.parametrize(
    "source, error, message",
    [
        (io.StringIO("text"), TypeError, "binary file object"),
        (42, TypeError, "not int"),
        (None, TypeError, "not NoneType"),
    ],
    ids=["text file", "int", "None"],
)
def test_what_is_no_document_source(source, error, message):
    with pytest.raises(error, match=message):
        twfilter.open(source)


def test_unseekable_files_and_unknown_encodings_are_value_errors():
    read_end, write_end = os.pipe()
    os.close(write_end)
    with open(read_end, "rb") as pipe:
        with pytest.raises(ValueError, match="seekable"):
            twfilter.open(pipe)
    for name in ("no-such-code-page", "UTF-16"):
        with pytest.raises(ValueError, match="encoding"):
            twfilter.open(LETTER, encoding=name)
        with pytest.raises(ValueError, match="encoding"):
            twfilter.convert([LETTER], "text", "unused", encoding=name)


def _zip(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in members.items():
            z.writestr(name, data)
    return out.getvalue()


_LETTER_BYTES = LETTER.read_bytes()
_MISSING = "truncated: the layout area at its end is missing"
_FOREIGN = "not a TotalWord document: it has no layout area"
# What a directory of old files holds besides documents.
NOT_DOCUMENTS = {
    "empty": (b"", "empty", "empty: not a TotalWord document"),
    "cut in the text": (_LETTER_BYTES[:300], "truncated", _MISSING),
    "cut in the marker": (_LETTER_BYTES[: _LETTER_BYTES.index(b"+++LIFETREE") + 6], "truncated", _MISSING),
    "cut after the marker": (
        _LETTER_BYTES[: _LETTER_BYTES.index(b"+++LIFETREE") + 13],
        "truncated",
        "truncated: its layout area holds no layout definition",
    ),
    "cut in the last definition": (_LETTER_BYTES[:-4], "truncated", "truncated: its last layout definition is cut off"),
    "PDF": (b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n", "not a document", _FOREIGN),
    "PNG": (b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02", "not a document", _FOREIGN),
    "gzip": (gzip.compress(_LETTER_BYTES), "not a document", _FOREIGN),
    "ODT": (
        _zip({"mimetype": "application/vnd.oasis.opendocument.text", "content.xml": "<office:document-content/>"}),
        "not a document",
        _FOREIGN,
    ),
    "plain text": (b"Dear Sir,\r\nthank you for your letter.\r\n", "not a document", _FOREIGN),
}


@pytest.mark.parametrize("what", list(NOT_DOCUMENTS))
def test_what_is_no_document_is_refused_by_type_unless_forced(what, tmp_path):
    data, kind, reason = NOT_DOCUMENTS[what]
    path = tmp_path / "file.tw"
    path.write_bytes(data)
    stream = io.BytesIO(b"junk before" + data)
    stream.seek(11)
    # identify() tells it from a path, bytes, a buffer or a file object,
    # whose position it leaves as it was.
    for source in (path, str(path), data, bytearray(data), memoryview(data), stream):
        identity = twfilter.identify(source)
        assert identity == twfilter.Identity(kind, reason)
        assert not identity
    assert stream.tell() == 11
    # Opening refuses it with that line, as a subclass of twfilter.Error a
    # program catches by type.
    for source, file in ((path, str(path)), (data, "bytes.tw"), (stream, "stream.tw")):
        with pytest.raises(twfilter.NotADocumentError) as raised:
            twfilter.open(source, name=None if source is path else file)
        e = raised.value
        assert isinstance(e, twfilter.Error)
        assert (e.file, e.reason, e.kind, e.identity) == (file, reason, kind, twfilter.Identity(kind, reason))
        assert str(e) == f"{file}: {reason}"
        again = pickle.loads(pickle.dumps(e))  # as a batch's workers send it back
        assert (type(again), again.file, again.identity, str(again)) == (type(e), e.file, e.identity, str(e))
    # force=True opens it all the same, and the document knows what it is.
    with twfilter.open(path, force=True) as doc:
        assert doc.identity == (kind, reason)
        assert isinstance(doc.text(), str)
    # A batch fails it with that error and converts the others; forced, all.
    results = twfilter.convert([path, LETTER], "html", tmp_path / "out")
    assert [type(r.error) for r in results] == [twfilter.NotADocumentError, type(None)]
    assert str(results[0].error) == f"{path}: {reason}"
    assert sorted(os.listdir(tmp_path / "out")) == ["letter.html"]
    results = twfilter.convert([path, LETTER], "html", tmp_path / "forced", force=True)
    assert all(r.ok for r in results)
    assert sorted(os.listdir(tmp_path / "forced")) == ["file.html", "letter.html"]


def test_a_document_is_one_and_identify_says_why_it_cannot_read():
    for sample in sorted((SOURCE_DIR / "samples").glob("*.tw")):
        identity = twfilter.identify(sample)
        assert identity == twfilter.Identity("document", "") and identity
        assert twfilter.open(sample).identity == identity
    # A document with DOS end-of-file bytes after its layout area is one too.
    assert twfilter.identify(_LETTER_BYTES + b"\x1a\x1a")
    with pytest.raises(FileNotFoundError):
        twfilter.identify(SOURCE_DIR / "samples" / "missing.tw")
    with pytest.raises(TypeError, match="not int"):
        twfilter.identify(42)
