# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Errors: the system's reasons as OSError, the rest as twfilter.Error naming
the file, a file object's own exceptions passed on as they were, and bad
arguments as TypeError or ValueError."""

import errno
import io
import os
import pickle
import shutil
import subprocess
import sys
import tempfile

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
    data = LETTER.read_bytes()
    for exc in (OSError(errno.EIO, "the disk is gone"), Broken("mine"), MemoryError()):
        for use in (lambda d: d.text(), lambda d: list(d.paragraphs()), lambda d: d.tell()):
            doc = twfilter.open(Stream(data, raising(exc)))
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
    doc = twfilter.open(Stream(LETTER.read_bytes(), readinto), name="stream.tw")
    with pytest.raises(twfilter.Error) as raised:
        doc.text()
    assert raised.value.file == "stream.tw"
    assert reason in raised.value.reason


def test_a_file_object_that_uses_its_own_document_gets_an_error_not_a_hang():
    stream = Stream(LETTER.read_bytes())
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
