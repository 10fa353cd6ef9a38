# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""LibreOffice opens TotalWord documents: a type detection and an import
filter, as a Python UNO component.

The detection hands the file to twfilter.identify, the check every front-end
of the document library shares, and claims what it calls a TotalWord
document (a truncated one included, which opens with what it holds); any
other file is left to LibreOffice's own types. The import filter converts
the document to flat ODT with the library and hands that to Writer's own
flat ODF import, which fills the target document with the page styles,
headers, footers, paragraph and character formats exactly as LibreOffice
opens the library's ODT.

The module twfilter (Debian package python3-twfilter) is imported in the
calls, not here: a component whose import fails is dropped without a word,
whereas a call can say what is missing.
"""

import io
import os
import sys

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.document import XExtendedFilterDetection, XFilter, XImporter
from com.sun.star.lang import XInitialization, XServiceInfo

TYPE_NAME = "writer_TotalWord_Document"
DETECTION = "org.twfilter.TotalWordDetection"
IMPORT = "org.twfilter.TotalWordImport"
# What twfilter.identify may call a file that is opened as a document: a
# truncated document still holds its text.
OPENED_KINDS = ("document", "truncated")
# The code page when the filter options name none (as twview's default).
DEFAULT_ENCODING = "CP437"
# Writer's flat ODF import: LibreOffice's own filter of that name.
FLAT_ODF_FILTER = "OpenDocument Text Flat XML"
CHUNK = 1 << 20


def say(message):
    """A line on standard error, where soffice reports a failed import too."""
    try:
        print("TotalWord import: " + message, file=sys.stderr, flush=True)
    except Exception:
        pass


def twfilter_module():
    try:
        import twfilter
    except ImportError as e:
        say(f"the Python module twfilter cannot be imported ({e}); install the package python3-twfilter")
        return None
    return twfilter


def properties(descriptor):
    return {p.Name: p.Value for p in descriptor}


def file_name(args):
    """The document's file name for messages, from the descriptor's URL."""
    url = args.get("URL") or ""
    try:
        path = uno.fileUrlToSystemPath(url) if url.startswith("file:") else url
    except Exception:
        path = url
    return os.path.basename(path) or url


class StreamFile(io.RawIOBase):
    """A seekable XInputStream as a binary file object, so that the library
    reads only what it needs of it (the check reads the head and the tail)."""

    def __init__(self, stream):
        super().__init__()
        self.stream = stream

    def readable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, buffer):
        n, data = self.stream.readBytes(None, len(buffer))
        data = data.value
        buffer[:len(data)] = data
        return len(data)

    def seek(self, offset, whence=io.SEEK_SET):
        if whence == io.SEEK_CUR:
            offset += self.stream.getPosition()
        elif whence == io.SEEK_END:
            offset += self.stream.getLength()
        self.stream.seek(max(0, offset))
        return self.stream.getPosition()

    def tell(self):
        return self.stream.getPosition()


def seekable_stream(args):
    stream = args.get("InputStream")
    if stream is None or not hasattr(stream, "seek") or not hasattr(stream, "getLength"):
        return None
    return stream


def read_all(stream):
    stream.seek(0)
    parts = []
    while True:
        n, data = stream.readBytes(None, CHUNK)
        if n <= 0:
            break
        parts.append(data.value)
    return b"".join(parts)


class Detection(unohelper.Base, XExtendedFilterDetection, XServiceInfo):
    """Claims the files that the library's check calls TotalWord documents,
    whatever their name (LibreOffice also asks about files whose extension no
    type claims), and no other."""

    def __init__(self, ctx):
        self.ctx = ctx

    def detect(self, descriptor):
        # An exception out of a detection ends LibreOffice: every failure
        # leaves the file to the other types.
        try:
            claimed = self.claims(properties(descriptor))
        except Exception as e:
            say(f"{file_name(properties(descriptor))}: not checked: {e}")
            claimed = False
        return (TYPE_NAME if claimed else ""), descriptor

    def claims(self, args):
        stream = seekable_stream(args)
        if stream is None:
            return False
        twfilter = twfilter_module()
        if twfilter is None:
            return False
        try:
            stream.seek(0)
            identity = twfilter.identify(io.BufferedReader(StreamFile(stream), CHUNK))
        finally:
            # LibreOffice reads the stream from where the detection left it.
            stream.seek(0)
        return identity.kind in OPENED_KINDS

    def getImplementationName(self):
        return DETECTION

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return ("com.sun.star.document.ExtendedTypeDetection",)


class Import(unohelper.Base, XFilter, XImporter, XInitialization, XServiceInfo):
    """Fills the target document from the document's flat ODT through
    Writer's flat ODF import. The filter options, where given, name the
    document's code page (infilter="TotalWord:CP850")."""

    def __init__(self, ctx):
        self.ctx = ctx
        self.target = None

    def initialize(self, args):
        pass

    def setTargetDocument(self, document):
        self.target = document

    def cancel(self):
        pass

    def filter(self, descriptor):
        # An exception out of an import filter ends LibreOffice.
        try:
            return self.fill(descriptor)
        except Exception as e:
            say(f"{file_name(properties(descriptor))}: {e}")
            return False

    def fill(self, descriptor):
        args = properties(descriptor)
        name = file_name(args)
        stream = args.get("InputStream")
        if stream is None or self.target is None:
            say(f"{name}: no input stream or no document to fill")
            return False
        twfilter = twfilter_module()
        if twfilter is None:
            return False
        encoding = (args.get("FilterOptions") or "").strip() or DEFAULT_ENCODING
        try:
            # The detection has read from the stream.
            data = read_all(stream)
            identity = twfilter.identify(data)
            if identity.kind not in OPENED_KINDS:
                say(f"{name}: {identity.reason}")
                return False
            # A truncated document still holds its text, which is what a
            # person opening it wants back.
            forced = identity.kind != "document"
            if forced:
                say(f"{name}: {identity.reason}; opened with what it holds")
            with twfilter.open(data, encoding=encoding, name=name, force=forced) as doc:
                flat = doc.convert("fodt")
        except (twfilter.Error, OSError, ValueError) as e:
            say(f"{name}: {e}")
            return False
        return self.import_flat_odf(flat, descriptor, name)

    def import_flat_odf(self, flat, descriptor, name):
        smgr = self.ctx.ServiceManager
        odf = smgr.createInstanceWithArgumentsAndContext(
            "com.sun.star.io.SequenceInputStream", (uno.ByteSequence(flat),), self.ctx)
        # The filter factory makes LibreOffice's own flat ODF filter with its
        # configuration (the adaptor's UserData naming Writer's importer).
        factory = smgr.createInstanceWithContext("com.sun.star.document.FilterFactory", self.ctx)
        adaptor = factory.createInstanceWithArguments(FLAT_ODF_FILTER, ())
        adaptor.setTargetDocument(self.target)
        given = [p for p in descriptor if p.Name not in ("InputStream", "FilterName", "FilterOptions")]
        given.append(PropertyValue(Name="InputStream", Value=odf))
        given.append(PropertyValue(Name="FilterName", Value=FLAT_ODF_FILTER))
        if not adaptor.filter(tuple(given)):
            say(f"{name}: Writer's import of the converted document failed")
            return False
        return True

    def getImplementationName(self):
        return IMPORT

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return ("com.sun.star.document.ImportFilter",)


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(Detection, DETECTION, ("com.sun.star.document.ExtendedTypeDetection",))
g_ImplementationHelper.addImplementation(Import, IMPORT, ("com.sun.star.document.ImportFilter",))
