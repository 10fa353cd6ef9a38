# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""TotalWord documents for Python.

Open a document from a path, bytes or a seekable binary file object, then
convert it or read it paragraph by paragraph:

    import twfilter

    with twfilter.open("letter.tw") as doc:
        print(doc.markdown())                 # also .text(), .html()
        doc.save("letter.html")               # the format from the extension
        for p in doc.paragraphs():            # streams: memory stays flat
            print(p.page, p.role, p.format.alignment, p.text)
            for run in p.runs:
                if run.bold:
                    print("  bold:", run.text)

    results = twfilter.convert(paths, "html", "out/", jobs=8)   # a batch
    failed = [r for r in results if r.error]

A viewer pages back and forth with positions: Document.tell() gives the
position of the next paragraph as bytes, Document.seek() returns to it.

A document whose CR LF line ends became LF on the way (an ASCII-mode FTP,
dos2unix, a text-mode copy) is read with CR LF put back, which is the
document it was; open() says so with a twfilter.MendedWarning, and
mend=False reads the bytes as they are.

Only TotalWord documents are opened: a TotalWord document ends with its
layout area, and an empty file, a truncated document or another kind of
file (a PDF, an image, plain text) raises twfilter.NotADocumentError,
whose message says what it is ("a.tw: truncated: the layout area at its
end is missing"). twfilter.identify() tells without opening; force=True
opens (or converts) such a file all the same.

Errors: FileNotFoundError, PermissionError and the other OSErrors for the
system's reasons; twfilter.Error (with .file and .reason) for everything
else, such as a position of another document, and its subclass
twfilter.NotADocumentError for a file that is no document. Damaged
documents never crash the interpreter: the filter reads whatever bytes it
is given. A document that ends before the size it had when opened (a file
cut short while it is read) raises twfilter.Error ("the input changed
while it was read"), never giving part of it; memory that runs out while a
document is read or converted raises twfilter.Error ("out of memory") for
that document alone. "odt" and "fodt" hold the whole document, so they
refuse one whose estimate passes memory_limit (twfilter.Error, before it
is read; by default twfilter.default_memory_limit()).

The GIL is released while the filter reads, so threads convert documents
in parallel; Ctrl-C still interrupts a conversion on the main thread
(KeyboardInterrupt, and a file being saved is not written). Units: lengths
are twips (1/1440 inch), type sizes points.
"""

import concurrent.futures as _futures
import io as _io
import os as _os
import warnings as _warnings
from typing import NamedTuple, Optional, Tuple

__all__ = [
    "Conversion",
    "Document",
    "Error",
    "FORMATS",
    "Identity",
    "MendedWarning",
    "NotADocumentError",
    "Paragraph",
    "ParagraphFormat",
    "Run",
    "TabStop",
    "convert",
    "default_memory_limit",
    "identify",
    "open",
    "output_name",
    "paper",
]


def _field_docs(cls, **docs: str) -> None:
    """Gives the fields of the NamedTuple cls the docs that help() shows."""
    for field, doc in docs.items():
        getattr(cls, field).__doc__ = doc


class Error(Exception):
    """A document that cannot be read or converted, for a reason of its own.

    file: the document's name ("" when it has none, as bytes in memory);
    reason: why, in a few words. str(error) is "file: reason".
    """

    def __init__(self, file: str, reason: str) -> None:
        super().__init__(file, reason)
        self.file = file
        self.reason = reason

    def __str__(self) -> str:
        return f"{self.file}: {self.reason}" if self.file else self.reason


class Identity(NamedTuple):
    """What a file is, as twfilter.identify() and Document.identity tell it.

    Only the file's first 64 KiB and its last MiB are read. True only for a
    document.
    """

    kind: str
    reason: str

    def __bool__(self) -> bool:
        return self.kind == "document"


_field_docs(
    Identity,
    kind=""""document"; "empty"; "truncated" (its text begins as a TotalWord
    document's does, but the layout area at its end is missing or cut off);
    "not a document" (no layout area and no TotalWord text: a PDF, an image,
    an archive, plain text).""",
    reason=""""" for a document, else the line a person is told, such as
    "truncated: its last layout definition is cut off".""",
)


class MendedWarning(UserWarning):
    """A document whose CR LF line ends had become LF (a text-mode transfer)
    was opened and is read with CR LF put back, as the document it was.
    open(..., mend=False) reads its bytes as they are."""


class NotADocumentError(Error):
    """A file that is no TotalWord document (empty, truncated or of another
    kind), refused by twfilter.open() and twfilter.convert() unless
    force=True. identity: what it is (a twfilter.Identity); reason: its
    identity's reason."""

    def __init__(self, file: str, identity: Identity) -> None:
        super().__init__(file, identity.reason)
        self.args = (file, identity)
        self.identity = identity

    @property
    def kind(self) -> str:
        """The identity's kind: "empty", "truncated" or "not a document"."""
        return self.identity.kind


class TabStop(NamedTuple):
    """A tab stop of a paragraph's layout."""

    kind: str
    position: int
    align_char: str


_field_docs(
    TabStop,
    kind='"left", "right", "center" or "char" (text aligned on align_char).',
    position="Twips from the left margin.",
    align_char='"," or "." for kind "char", else "".',
)


class ParagraphFormat(NamedTuple):
    """The layout in force when a paragraph's text began. Lengths in twips."""

    alignment: str
    left_indent: int
    right_indent: int
    first_indent: int
    rest_left_indent: int
    rest_right_indent: int
    tab_stops: Tuple[TabStop, ...]
    type_size: int
    line_height: int


_field_docs(
    ParagraphFormat,
    alignment='"left", "right", "center" or "justify".',
    left_indent="The left indent, from the left margin.",
    right_indent="The right indent, back from the right margin.",
    first_indent="Where the first line starts, from the left margin.",
    rest_left_indent="The left indent of the lines after the first (a hanging indent).",
    rest_right_indent="The right indent of the lines after the first.",
    tab_stops="The ruler's tab stops, left to right.",
    type_size="Points; 0 when the document gave none.",
    line_height="Line to line, in twips; 0 when the document gave none.",
)


class Run(NamedTuple):
    """Text with one set of attributes.

    A tab is "\\t", a hyphen the document marks as its own "-", a blank at
    which a line must not break U+00A0, as in Paragraph.text.
    """

    text: str
    bold: bool
    italic: bool
    underline: bool
    double_underline: bool
    superscript: bool
    subscript: bool
    type_size: int


_field_docs(
    Run,
    text="Its text, as in Paragraph.text.",
    bold="In bold type.",
    italic="In italics.",
    underline="Underlined once.",
    double_underline="Underlined twice.",
    superscript="Raised, as an exponent is.",
    subscript="Lowered, as an index is.",
    type_size="Points; 0 when the document gave none.",
)


class Paragraph(NamedTuple):
    """A paragraph of a document, as Document.paragraphs() gives it."""

    text: str
    runs: Tuple[Run, ...]
    format: ParagraphFormat
    page: int
    role: str
    kind: str
    commands: Tuple[str, ...]


_field_docs(
    Paragraph,
    text="The paragraph's text: its runs' text joined.",
    runs="The text in runs of one set of attributes each.",
    format="Its layout: the one in force when its text began.",
    page="The page it is on, from 1 (a page break starts the next).",
    role=""""body", or "header" or "footer" for a running header or footer,
    delivered where the document defines it (an empty one ends it).""",
    kind=""""text"; "empty" for the blank line that separates paragraphs;
    "command" for a paragraph of dot commands only.""",
    commands='The echoes of the dot commands in it ("..PAGE"), which are not text.',
)


class Conversion(NamedTuple):
    """The outcome of one document of a twfilter.convert() batch."""

    source: str
    output: Optional[str]
    error: Optional[Exception]

    @property
    def ok(self) -> bool:
        return self.error is None


_field_docs(
    Conversion,
    source="The input path, as given.",
    output="The file written, or None when it failed.",
    error="""None, or why it failed: an OSError or a twfilter.Error (a
    twfilter.NotADocumentError for a file that is no document; reason
    "out of memory" when memory ran out converting it, or a MemoryError
    when it ran out in Python).""",
)


from . import _twfilter  # noqa: E402  (needs the types above)

_twfilter._init(Error, NotADocumentError, Identity, TabStop, ParagraphFormat, Run, Paragraph)

Document = _twfilter.Document
ParagraphIterator = _twfilter.ParagraphIterator

_FORMATS = tuple(_twfilter.formats())
FORMATS: Tuple[str, ...] = tuple(name for name, _ in _FORMATS)
"""The output formats, as the library names them ("text", "html", ...)."""
_DEFAULT_ENCODING = "CP437"


def _format(format) -> str:
    """The library's name of a format given by its name or a file extension,
    in any case ("HTML", ".htm", "markdown", ".TXT"); ValueError for none."""
    if not isinstance(format, str):
        raise TypeError(f"a format is a name such as 'html', not {type(format).__name__}")
    return _twfilter.format_name(format)


def _mended(doc):
    if doc.mended:
        _warnings.warn(f"{doc.name}: {_twfilter.mended_notice()}", MendedWarning, stacklevel=3)
    return doc


def _file_object(source, name: Optional[str], what: str):
    """A binary file object's name (its own .name by default), once it is
    known to be one that can be read; None when source is none."""
    if not (hasattr(source, "read") and hasattr(source, "seek")):
        return None
    if isinstance(source, _io.TextIOBase):
        raise TypeError(f"twfilter.{what} needs a binary file object (opened with 'rb'), not a text one")
    if not source.seekable():
        raise ValueError(f"twfilter.{what} needs a seekable file object; pass its bytes (f.read()) instead")
    if name is None:
        own = getattr(source, "name", "")
        name = own if isinstance(own, (str, bytes)) else ""
    return _os.fsencode(name)


def open(
    source,
    *,
    encoding: str = _DEFAULT_ENCODING,
    name: Optional[str] = None,
    force: bool = False,
    mend: bool = True,
) -> Document:
    """Opens a TotalWord document.

    source: a path (str or os.PathLike); the document's bytes (bytes,
    bytearray, memoryview); or a seekable binary file object, whose bytes
    from its current position on are the document (it is read, not
    closed, and should not be used elsewhere while the document is open).
    encoding: the single-byte code page of the document's characters.
    name: names bytes or a file object in errors and HTML titles (a file
    object's own .name by default).
    force: open a file that is no TotalWord document too (see identify());
    the filter reads whatever bytes it is given.
    mend: read a document whose CR LF line ends became LF (a text-mode
    transfer: bare line feeds where a TotalWord document has CR LF) with CR
    LF put back, as the document it was (Document.mended), with a
    twfilter.MendedWarning; False reads its bytes as they are.

    Raises twfilter.NotADocumentError for a file that is empty, truncated
    or no TotalWord document (unless force); FileNotFoundError,
    PermissionError (OSError) when the file cannot be opened, ValueError
    for an unknown encoding.
    """
    if isinstance(source, (str, _os.PathLike)):
        return _mended(_twfilter.open_path(_os.fsencode(source), encoding, force, mend))
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _mended(_twfilter.open_buffer(source, _os.fsencode(name or ""), encoding, force, mend))
    file_name = _file_object(source, name, "open")
    if file_name is not None:
        return _mended(_twfilter.open_file(source, file_name, encoding, force, mend))
    raise TypeError(f"twfilter.open takes a path, bytes or a binary file object, not {type(source).__name__}")


def identify(source, *, name: Optional[str] = None) -> Identity:
    """What a file is: a TotalWord document, or empty, truncated, or not a
    document (the Identity's kind), and the line that says so (its reason).
    It is what open() checks before it opens anything.

    source: as for open(): a path, bytes, or a seekable binary file object,
    whose position is left where it was. name: names a file object in
    errors. Only the first 64 KiB and the last MiB are read.

    Raises OSError when the file cannot be opened or read.
    """
    if isinstance(source, (str, _os.PathLike)):
        return _twfilter.identify_path(_os.fsencode(source))
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _twfilter.identify_buffer(source)
    file_name = _file_object(source, name, "identify")
    if file_name is not None:
        at = source.tell()
        try:
            return _twfilter.identify_file(source, file_name)
        finally:
            source.seek(at)
    raise TypeError(f"twfilter.identify takes a path, bytes or a binary file object, not {type(source).__name__}")


def _save(
    self,
    path,
    format: Optional[str] = None,
    *,
    show_commands: bool = False,
    keep_tabs: bool = False,
    headers: bool = False,
    title: Optional[str] = None,
    font: Optional[str] = None,
    paper: Optional[str] = None,
    memory_limit: Optional[float] = None,
) -> None:
    """Writes the document to a file in a format of twfilter.FORMATS.

    format: a name of twfilter.FORMATS or a file extension, in any case
    ("HTML", ".htm"); by default the one the path's extension names (".txt",
    ".html" or ".htm", ".md" or ".markdown", ".odt", ...; any case). An
    extension that names another format than `format` is a ValueError.

    The file appears under its name only once complete: a failure leaves no
    partial file, and a replaced file keeps its permissions and, as far as
    the process may set them, its owner and group. The document's own file
    is never written (twfilter.Error), nor a directory (IsADirectoryError).
    Options as for text(), html() and markdown(); font: the typeface of
    "odt" and "fodt" (default: Liberation Mono); paper: the sheet of
    "html", "odt" and "fodt", "letter" or "a4" (default: the locale's,
    LC_PAPER); memory_limit: the bytes of memory "odt" and "fodt" may take
    (their generator holds the whole document), as Document.convert takes
    it: a document whose estimate passes it raises twfilter.Error before
    anything is written.
    """
    fspath = _os.fsdecode(path)
    ext = _os.path.splitext(fspath)[1] if not fspath.endswith("/") else ""
    try:
        named = _format(ext) if ext not in ("", ".") else None
    except ValueError:
        named = None
    if format is None:
        if named is None:
            raise ValueError(f"no format has the extension '{ext.lstrip('.')}': give one of {', '.join(FORMATS)}")
        format = named
    else:
        format = _format(format)
        if named is not None and named != format:
            raise ValueError(f"{fspath} names a file of format {named}, not {format}")
    self._save(
        _os.fsencode(path),
        format,
        show_commands=show_commands,
        keep_tabs=keep_tabs,
        headers=headers,
        title=title,
        font=font,
        paper=paper,
        memory_limit=memory_limit,
    )


Document._save = Document.save
Document.save = _save


def paper(name: Optional[str] = None) -> str:
    """The sheet that "html", "odt" and "fodt" are set on: "letter" or
    "a4" for that name (in any case), or for None the locale's (LC_PAPER, as
    LC_ALL, LC_PAPER or LANG name it: Letter where its sheet is 8.5 inches
    wide, A4 for every other), the default of every conversion. A batch that
    runs on several machines takes it once, so that they all agree.

    Raises ValueError for any other name.
    """
    return _twfilter.paper(name)


def default_memory_limit() -> int:
    """The bytes of memory an "odt" or "fodt" conversion may take when
    memory_limit is None: the library's default, half of the machine's
    physical memory (twview --memory-limit's default too)."""
    return _twfilter.default_memory_limit()


def output_name(path, format: str) -> str:
    """The file name convert() writes for the input `path` in `format`, as
    twview -o DIR names it: the input's file name with its extension .tw (in
    any case) replaced by the format's, and any other extension kept, so that
    names as DOS archives have them stay apart ("a/letter.tw" ->
    "letter.md", "BRIEF.001" -> "BRIEF.001.md")."""
    return _twfilter.output_name(_os.fsencode(path), _format(format))


def _file_id(path: str):
    try:
        st = _os.stat(path)
    except OSError:
        return None
    return (st.st_dev, st.st_ino)


def convert(
    paths,
    format: str = "text",
    out_dir=".",
    jobs: Optional[int] = None,
    *,
    encoding: str = _DEFAULT_ENCODING,
    show_commands: bool = False,
    keep_tabs: bool = False,
    headers: bool = False,
    font: Optional[str] = None,
    paper: Optional[str] = None,
    force: bool = False,
    mend: bool = True,
    memory_limit: Optional[float] = None,
) -> "list[Conversion]":
    """Converts a batch of documents into out_dir, jobs at a time.

    paths: an iterable of paths (str or os.PathLike), or one path, a batch
    of one. format: a name of twfilter.FORMATS or a file extension, in any
    case ("HTML", ".htm"). Each output is named as twview -o names it
    (twfilter.output_name): the input's file name with its extension .tw
    replaced by the format's ("letter.tw" -> "letter.html"), any other
    extension kept ("BRIEF.001" -> "BRIEF.001.html"). An output that would
    replace one of the inputs, or the output of an earlier input of the
    batch, is refused. One document's failure does not stop the others: the
    result has one Conversion per path, in order, with the file written or
    the error. A file that is no TotalWord document fails with
    twfilter.NotADocumentError, unless force=True converts it all the same;
    mend as for open(). A document whose "odt" or "fodt" would take more
    memory than memory_limit fails with twfilter.Error (see
    Document.convert). jobs: threads (default: one per CPU). The other
    options are those of Document.save.

    Raises ValueError for an unknown format, encoding or paper or a memory
    limit under 1 byte, TypeError for paths that are neither a path nor an
    iterable of them, OSError when out_dir cannot be made.
    """
    format = _format(format)
    if jobs is None:
        jobs = _os.cpu_count() or 1
    if jobs < 1:
        raise ValueError("jobs must be at least 1")
    if isinstance(paths, (str, bytes, _os.PathLike)):
        paths = [paths]  # one document, not its name's characters
    try:
        paths = iter(paths)
    except TypeError:
        raise TypeError(
            f"twfilter.convert takes a path or an iterable of paths, not {type(paths).__name__}"
        ) from None
    paths = [_os.fspath(p) for p in paths]
    out_dir = _os.fspath(out_dir)
    _os.makedirs(out_dir, exist_ok=True)
    _twfilter.filter_identity(encoding)  # an unknown encoding raises here, once
    paper = _twfilter.paper(paper)  # and so does an unknown paper; the locale's once for the batch
    _twfilter.memory_limit(memory_limit)  # and a memory limit that is none

    targets = [_os.path.join(out_dir, output_name(p, format)) for p in paths]
    inputs = {}
    for p in paths:
        inputs.setdefault(_file_id(p), p)
    inputs.pop(None, None)
    refused = [None] * len(paths)
    owners = {}
    for i, (p, target) in enumerate(zip(paths, targets)):
        same = inputs.get(_file_id(target))
        if same is not None:
            refused[i] = Error(p, f"its output {target} is the input {same}; nothing written")
        elif target in owners:
            refused[i] = Error(p, f"its output {target} would overwrite that of {owners[target]}")
        else:
            owners[target] = p

    def one(i: int) -> Conversion:
        if refused[i] is not None:
            return Conversion(paths[i], None, refused[i])
        try:
            # A bytes path is a path here, not a document's bytes.
            with open(_os.fsdecode(paths[i]), encoding=encoding, force=force, mend=mend) as doc:
                doc.save(
                    targets[i],
                    format,
                    show_commands=show_commands,
                    keep_tabs=keep_tabs,
                    headers=headers,
                    font=font,
                    paper=paper,
                    memory_limit=memory_limit,
                )
        except (Error, OSError, MemoryError) as e:
            # Memory that ran out fails this document alone: the library
            # reports it as a twfilter.Error; MemoryError is Python's own.
            return Conversion(paths[i], None, e)
        return Conversion(paths[i], targets[i], None)

    jobs = min(jobs, len(paths))
    if jobs <= 1:
        return [one(i) for i in range(len(paths))]
    with _futures.ThreadPoolExecutor(max_workers=jobs, thread_name_prefix="twfilter") as pool:
        return list(pool.map(one, range(len(paths))))

