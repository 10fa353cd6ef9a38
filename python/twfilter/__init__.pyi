# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""TotalWord documents for Python (type stubs; the module's help is the reference)."""

import os
from typing import IO, Iterable, Iterator, List, NamedTuple, Optional, Tuple, Union

_Path = Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]
_Buffer = Union[bytes, bytearray, memoryview]

FORMATS: Tuple[str, ...]

class Error(Exception):
    file: str
    reason: str
    def __init__(self, file: str, reason: str) -> None: ...

class Identity(NamedTuple):
    kind: str  # "document", "empty", "truncated" or "not a document"
    reason: str
    def __bool__(self) -> bool: ...

class MendedWarning(UserWarning): ...

class NotADocumentError(Error):
    identity: Identity
    def __init__(self, file: str, identity: Identity) -> None: ...
    @property
    def kind(self) -> str: ...

class TabStop(NamedTuple):
    kind: str
    position: int
    align_char: str

class ParagraphFormat(NamedTuple):
    alignment: str
    left_indent: int
    right_indent: int
    first_indent: int
    rest_left_indent: int
    rest_right_indent: int
    tab_stops: Tuple[TabStop, ...]
    type_size: int
    line_height: int

class Run(NamedTuple):
    text: str
    bold: bool
    italic: bool
    underline: bool
    double_underline: bool
    superscript: bool
    subscript: bool
    type_size: int

class Paragraph(NamedTuple):
    text: str
    runs: Tuple[Run, ...]
    format: ParagraphFormat
    page: int
    role: str
    kind: str
    commands: Tuple[str, ...]

class Conversion(NamedTuple):
    source: str
    output: Optional[str]
    error: Optional[Exception]
    @property
    def ok(self) -> bool: ...

class ParagraphIterator(Iterator[Paragraph]):
    def __iter__(self) -> ParagraphIterator: ...
    def __next__(self) -> Paragraph: ...

class Document:
    @property
    def name(self) -> str: ...
    @property
    def size(self) -> int: ...
    @property
    def identity(self) -> Identity: ...
    @property
    def mended(self) -> bool: ...
    @property
    def closed(self) -> bool: ...
    def text(self, *, show_commands: bool = False, keep_tabs: bool = False) -> str: ...
    def html(self, *, title: Optional[str] = None, show_commands: bool = False, paper: Optional[str] = None) -> str: ...
    def markdown(self, *, show_commands: bool = False, headers: bool = False) -> str: ...
    def convert(
        self,
        format: str,
        *,
        show_commands: bool = False,
        keep_tabs: bool = False,
        headers: bool = False,
        title: Optional[str] = None,
        font: Optional[str] = None,
        paper: Optional[str] = None,
        memory_limit: Optional[float] = None,
    ) -> bytes: ...
    def save(
        self,
        path: _Path,
        format: Optional[str] = None,
        *,
        show_commands: bool = False,
        keep_tabs: bool = False,
        headers: bool = False,
        title: Optional[str] = None,
        font: Optional[str] = None,
        paper: Optional[str] = None,
        memory_limit: Optional[float] = None,
    ) -> None: ...
    def paragraphs(self) -> ParagraphIterator: ...
    def tell(self) -> bytes: ...  # 112 bytes and 8 per tab stop in force: see help(Document.tell)
    def seek(self, position: Union[_Buffer, int]) -> None: ...
    def close(self) -> None: ...
    def __enter__(self) -> Document: ...
    def __exit__(self, *args: object) -> bool: ...

def open(
    source: Union[_Path, _Buffer, IO[bytes]],
    *,
    encoding: str = "CP437",
    name: Optional[str] = None,
    force: bool = False,
    mend: bool = True,
) -> Document: ...
def identify(source: Union[_Path, _Buffer, IO[bytes]], *, name: Optional[str] = None) -> Identity: ...
def convert(
    paths: Union[_Path, Iterable[_Path]],
    format: str = "text",
    out_dir: _Path = ".",
    jobs: Optional[int] = None,
    *,
    encoding: str = "CP437",
    show_commands: bool = False,
    keep_tabs: bool = False,
    headers: bool = False,
    font: Optional[str] = None,
    paper: Optional[str] = None,
    force: bool = False,
    mend: bool = True,
    memory_limit: Optional[float] = None,
) -> List[Conversion]: ...
def default_memory_limit() -> int: ...
def output_name(path: _Path, format: str) -> str: ...
def paper(name: Optional[str] = None) -> str: ...
