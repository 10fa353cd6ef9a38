#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""twview's ODT handed to the programs it is meant for.

  office_check.py samples TWVIEW SOFFICE SAMPLES_DIR WORK_DIR
      every sample as ODT and as flat ODT: LibreOffice (headless, a profile
      of its own under WORK_DIR) converts both to text, whose words equal
      the text format's without its running headers and footers (a text
      export leaves them out); it converts the ODT to PDF, where pdftotext
      finds all the text format's words, headers and footers included, and
      pdftoppm draws page 1 into WORK_DIR/pictures; the PDF has the text
      format's pages, each with its words; it converts the ODT to
      DOCX, the way to Word, which it reads back to the same text and whose
      sheets are Word's Letter (and A4 from --paper a4, w:pgSz). A line of
      runs of blanks, a tab and the specials comes back from LibreOffice
      character for character.
  office_check.py format TWVIEW SAMPLES_DIR WORK_DIR
      python3-odf reads the letter's and the report's ODT: bold, italic and
      underlined spans cover exactly their words, indents, alignment, type
      sizes, tab stops and the page break are where the documents have them;
      with --font, every span of the ODT and of the flat ODT has that font.
  office_check.py fuzz TWVIEW SOFFICE WORK_DIR DIR...
      every input of the fuzz directories converts to ODT (twview built with
      the sanitizers, one run for the inputs as they are and one for the
      documents after the fuzz driver's 8 bytes of host choices); LibreOffice
      opens a fixed-seed sample of 50, and the text it finds is the ODT's.

LibreOffice converts many files per invocation, so each mode starts it a few
times at most.
"""
import glob
import os
import random
import shutil
import subprocess
import sys
import zipfile
from xml.etree import ElementTree

from odf import opendocument, teletype
from odf.namespaces import STYLENS, TEXTNS
from odf.style import FontFace, Style
from odf.text import P

TEXT_FILTER = "txt:Text (encoded):UTF8"


def fail(msg):
    print("FAILED: " + msg, file=sys.stderr)
    sys.exit(1)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, **kw).stdout


def words(text):
    # The ODT's no-break hyphen and space are the text format's '-' and a
    # blank; LibreOffice's text export starts with a byte-order mark.
    return text.replace("\ufeff", "").replace("\u2011", "-").replace("\u00a0", " ").split()


def compare(what, got, want):
    if got == want:
        return
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            fail(f"{what}: word {i} is {a!r}, expected {b!r} (context {want[max(0, i - 3):i + 3]})")
    fail(f"{what}: {len(got)} words, expected {len(want)} (tail {got[-3:]} / {want[-3:]})")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Office:
    """soffice --headless with a profile of its own, so that checks run in
    parallel with each other and with a user's LibreOffice. `options` go
    before the others (-env:... settings), `env` is its environment."""

    def __init__(self, soffice, work, options=(), env=None):
        self.soffice = soffice
        self.profile = os.path.join(work, "profile")
        self.options = list(options)
        self.env = env

    def run(self, target, outdir, files, options=()):
        """The run's exit status and its output and errors, as text."""
        os.makedirs(outdir, exist_ok=True)
        cmd = [self.soffice, "-env:UserInstallation=file://" + self.profile, *self.options, "--headless",
               "--norestore", *options, "--convert-to", target, "--outdir", outdir, *files]
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600, env=self.env)
        return r.returncode, r.stdout.decode(errors="replace")

    def convert(self, target, outdir, files, options=()):
        code, said = self.run(target, outdir, files, options)
        if code != 0:
            fail(f"soffice exited with {code}: {said}")
        ext = target.split(":")[0]
        out = {}
        for f in files:
            name = os.path.splitext(os.path.basename(f))[0] + "." + ext
            path = os.path.join(outdir, name)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                fail(f"LibreOffice did not convert {f} to {ext}: {said}")
            out[f] = path
        return out


# Word's page sizes in twips: Letter and A4 as Word itself writes them.
LETTER, A4 = ("12240", "15840"), ("11906", "16838")
WORDNS = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def page_sizes(docx):
    """The (w, h) of every w:pgSz of a DOCX's document."""
    with zipfile.ZipFile(docx) as z:
        root = ElementTree.fromstring(z.read("word/document.xml"))
    return {(e.get(WORDNS + "w"), e.get(WORDNS + "h")) for e in root.iter(WORDNS + "pgSz")}


def running_words(odt):
    """The words of each running header and of each footer of the ODT's
    master pages."""
    doc = opendocument.load(odt)
    heads, foots = [], []
    for mp in doc.masterstyles.childNodes:
        for node in mp.childNodes:
            if node.qname == (STYLENS, "header"):
                heads.append(words(teletype.extractText(node)))
            elif node.qname == (STYLENS, "footer"):
                foots.append(words(teletype.extractText(node)))
    return heads, foots


def body_words(text_format, heads, foots):
    """The text format's words without each page's header and footer."""
    out = []
    for page in text_format.split("\f\n"):
        w = words(page)
        for h in sorted(heads, key=len, reverse=True):
            if h and w[:len(h)] == h:
                w = w[len(h):]
                break
        for f in sorted(foots, key=len, reverse=True):
            if f and w[-len(f):] == f:
                w = w[:-len(f)]
                break
        out += w
    return out


def check_samples(tw, soffice, samples, work):
    office = Office(soffice, work)
    docs = sorted(glob.glob(os.path.join(samples, "*.tw")))
    odts, flats = {}, {}
    for d in docs:
        name = os.path.splitext(os.path.basename(d))[0]
        odts[d] = os.path.join(work, "odt", name + ".odt")
        flats[d] = os.path.join(work, "odt", name + "-flat.fodt")
    # One run for all (output names from -o DIR), one per flat file.
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run([tw, "--format", "odt", "--paper", "letter", "-o", os.path.join(work, "odt") + "/", *docs])
    for d in docs:
        run([tw, "--format", "fodt", "--paper", "letter", "-o", flats[d], d])
        # Standard output gets the same bytes as a file.
        with open(odts[d], "rb") as f:
            if run([tw, "--format", "odt", "--paper", "letter", d]) != f.read():
                fail(f"{d}: the ODT on standard output differs from the file")

    # Blanks that ODF would fold, a tab, the document's hyphen and a hard
    # space, whose text LibreOffice must give back character for character.
    blanks_doc = os.path.join(work, "blanks.tw")
    with open(blanks_doc, "wb") as f:
        f.write(b"Zwei  Leer   Zeichen\x09 Tab\x16Strich\x00hart.\x14\r\n")
    blanks = os.path.join(work, "odt", "blanks.odt")
    run([tw, "--force", "--format", "odt", "-o", blanks, blanks_doc])  # a fragment: no layout area

    texts = office.convert(TEXT_FILTER, os.path.join(work, "txt"), [*odts.values(), *flats.values(), blanks])
    expect("LibreOffice's text of blanks, a tab and specials", read(texts[blanks]).replace("\ufeff", "").rstrip("\n"),
           "Zwei  Leer   Zeichen\t Tab\u2011Strich\u00a0hart.")
    pdfs = office.convert("pdf", os.path.join(work, "pdf"), list(odts.values()))
    # A sheet of each kind on the way to Word.
    a4 = os.path.join(work, "odt-a4", "letter.odt")
    os.makedirs(os.path.dirname(a4), exist_ok=True)
    run([tw, "--format", "odt", "--paper", "a4", "-o", a4, os.path.join(samples, "letter.tw")])
    docxs = office.convert("docx", os.path.join(work, "docx"), list(odts.values()))
    a4_docx = office.convert("docx", os.path.join(work, "docx-a4"), [a4])[a4]
    for docx, sheet in ((docxs[odts[os.path.join(samples, "letter.tw")]], LETTER), (a4_docx, A4)):
        expect(f"{os.path.basename(os.path.dirname(docx))}/{os.path.basename(docx)}: w:pgSz", page_sizes(docx), {sheet})
    from_docx = office.convert(TEXT_FILTER, os.path.join(work, "docx-txt"), list(docxs.values()))
    pictures = os.path.join(work, "pictures")
    os.makedirs(pictures, exist_ok=True)

    for d in docs:
        name = os.path.basename(d)
        text_format = run([tw, "--format", "text", d]).decode("utf-8")
        heads, foots = running_words(odts[d])
        body = body_words(text_format, heads, foots)
        compare(f"{name}: LibreOffice's text of the ODT", words(read(texts[odts[d]])), body)
        compare(f"{name}: LibreOffice's text of the flat ODT", words(read(texts[flats[d]])), body)
        pdf = run(["pdftotext", "-layout", "-enc", "UTF-8", pdfs[odts[d]], "-"]).decode("utf-8")
        compare(f"{name}: pdftotext of LibreOffice's PDF", words(pdf), words(text_format))
        # Page by page (pdftotext ends each page with a form feed): the
        # page spans and page breaks put every word on its page.
        pdf_pages = pdf.split("\f")
        if pdf_pages and not pdf_pages[-1].strip():
            pdf_pages.pop()
        text_pages = text_format.split("\f\n")
        expect(f"{name}: pages of LibreOffice's PDF", len(pdf_pages), len(text_pages))
        for i, (got, want) in enumerate(zip(pdf_pages, text_pages)):
            compare(f"{name}: page {i + 1} of LibreOffice's PDF", words(got), words(want))
        run(["pdftoppm", "-png", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdfs[odts[d]],
             os.path.join(pictures, os.path.splitext(name)[0])])
        docx = docxs[odts[d]]
        with zipfile.ZipFile(docx) as z:
            if "word/document.xml" not in z.namelist():
                fail(f"{name}: the DOCX has no word/document.xml")
        expect(f"{name}: the DOCX's sheets (w:pgSz)", page_sizes(docx), {LETTER})
        compare(f"{name}: LibreOffice's text of the DOCX", words(read(from_docx[docx])), body)
        print(f"{name}: {len(body)} words in LibreOffice's text of the ODT, flat ODT and DOCX, "
              f"{len(words(text_format))} in its PDF")
    print("page 1 of each sample, drawn from LibreOffice's PDF: " + pictures)
    return 0


# ---------------------------------------------------------------------------
# The formatting, read with python3-odf


class Styles:
    """Automatic and master-page styles of a document by name: their
    paragraph and text properties (attribute local names) and tab stops."""

    def __init__(self, doc):
        self.by_name = {}
        for root in (doc.automaticstyles, doc.styles):
            for s in root.getElementsByType(Style):
                self.by_name[s.getAttrNS(STYLENS, "name")] = s

    def props(self, name, kind):
        s = self.by_name.get(name)
        out = {}
        if s is None:
            return out
        for node in s.childNodes:
            if node.qname == (STYLENS, kind):
                for (ns, local), value in node.attributes.items():
                    out[local] = value
        return out

    def tabs(self, name):
        s = self.by_name.get(name)
        out = []
        for node in s.childNodes if s is not None else []:
            if node.qname != (STYLENS, "paragraph-properties"):
                continue
            for stops in node.childNodes:
                for t in stops.childNodes:
                    out.append((t.getAttrNS(STYLENS, "type"), t.getAttrNS(STYLENS, "position"),
                                t.getAttrNS(STYLENS, "char") or ""))
        return out


def paragraphs(root, styles):
    """(text, paragraph style name, [(span text, text properties)]) for each
    paragraph below `root`."""
    out = []
    for p in root.getElementsByType(P):
        spans = []
        for node in p.childNodes:
            if node.qname == (TEXTNS, "span"):
                spans.append((teletype.extractText(node), styles.props(node.getAttrNS(TEXTNS, "style-name"),
                                                                       "text-properties")))
        out.append((teletype.extractText(p), p.getAttrNS(TEXTNS, "style-name"), spans))
    return out


def expect(what, got, want):
    if got != want:
        fail(f"{what}: {got!r}, expected {want!r}")


def styled(paras, test):
    """The runs of text whose span passes `test`, merged where they touch."""
    runs = []
    for _, _, spans in paras:
        last = False
        for text, props in spans:
            on = test(props)
            if on and last:
                runs[-1] += text
            elif on:
                runs.append(text)
            last = on
    return [r.strip() for r in runs if r.strip()]


def bold(p):
    return p.get("font-weight") == "bold"


def italic(p):
    return p.get("font-style") == "italic"


def underline(kind):
    return lambda p: p.get("text-underline-type") == kind and p.get("text-underline-style") == "solid"


def check_letter(doc):
    styles = Styles(doc)
    body = paragraphs(doc.text, styles)
    running = paragraphs(doc.masterstyles, styles)
    every = running + body
    expect("letter: bold", styled(every, bold), ["Hartmann & Söhne"])
    expect("letter: italic", styled(every, italic), ["30. Juni"])
    expect("letter: underlined", styled(every, underline("single")), ["Ihre Anfrage vom 3. März"])
    expect("letter: underlined twice", styled(every, underline("double")), ["J. Hartmann"])
    expect("letter: header", [(t, styles.props(s, "paragraph-properties").get("text-align")) for t, s, _ in running],
           [("Hartmann & Söhne - Ingenieurbüro", "end"), ("Seite 1", "center")])
    by_text = {t: styles.props(s, "paragraph-properties") for t, s, _ in body if t}
    for line in ("Frau Renée Lefèvre", "Rue de la Gare 12", "F-67000 Strasbourg", "J. Hartmann"):
        expect(f"letter: indent of {line!r}", by_text[line]["margin-left"], "4.0000in")
    for line in ("Sehr geehrte Frau Lefèvre,", "Mit freundlichen Grüßen"):
        expect(f"letter: indent of {line!r}", (by_text[line]["margin-left"], by_text[line]["text-align"]),
               ("0.0000in", "start"))
    tabs = {t: styles.tabs(s) for t, s, _ in body if t}
    expect("letter: tab stops of the body", tabs["Sehr geehrte Frau Lefèvre,"],
           [("left", "1.0000in", ""), ("left", "2.0000in", "")])
    sizes = {p.get("font-size") for _, _, spans in every for _, p in spans}
    expect("letter: type sizes", sizes, {"12.0000pt"})
    fonts = {p.get("font-name") for _, _, spans in every for _, p in spans}
    expect("letter: fonts", fonts, {"Liberation Mono"})
    breaks = [t for t, s, _ in body if styles.props(s, "paragraph-properties").get("break-before") == "page"]
    expect("letter: page breaks", breaks, [])


def check_report(doc):
    styles = Styles(doc)
    body = paragraphs(doc.text, styles)
    running = paragraphs(doc.masterstyles, styles)
    expect("report: header", [t for t, _, _ in running], ["Quartalsbericht 3/91"])
    expect("report: bold", styled(body, bold), ["1. Übersicht", "2. Ausblick"])
    expect("report: underlined", styled(body, underline("single")), ["Region", "Q1", "Q2", "Q3", "Anteil"])
    expect("report: italic", styled(body, italic), [])
    rows = [(t, s) for t, s, _ in body if t.count("\t") == 4]
    expect("report: table rows", [t.split("\t")[0] for t, _ in rows], ["Region", "Nord", "Süd", "Ost", "West"])
    for t, s in rows:
        expect(f"report: tab stops of {t.split()[0]}", styles.tabs(s),
               [("right", "1.6000in", ""), ("center", "2.6000in", ""), ("char", "3.8000in", "."),
                ("char", "5.0000in", ","), ("left", "6.0000in", "")])
    by_text = {t: (s, spans) for t, s, spans in body if t}
    west = styles.props(by_text[next(t for t in by_text if t.startswith("Die Region West"))][0],
                        "paragraph-properties")
    # The right indent leaves a quarter column of room, which a line that
    # fills its columns needs in LibreOffice.
    expect("report: indented paragraph",
           (west["margin-left"], west["text-indent"], west["margin-right"], west["text-align"]),
           ("1.0000in", "0.2000in", "1.9750in", "justify"))
    sizes = [(text, p.get("font-size")) for text, p in by_text["Für das vierte Quartal erwarten wir +8 % Umsatz."][1]]
    expect("report: type sizes in the last paragraph", sizes,
           [("Für das vierte Quartal erwarten wir ", "12.0000pt"), ("+8 %", "14.0000pt"), (" Umsatz.", "12.0000pt")])
    breaks = [t for t, s, _ in body if styles.props(s, "paragraph-properties").get("break-before") == "page"]
    expect("report: page breaks", breaks, ["2. Ausblick"])
    # One page span: only the first paragraph names a master page.
    masters = [t for t, s, _ in body if styles.by_name[s].getAttrNS(STYLENS, "master-page-name")]
    expect("report: paragraphs that start a page style", masters, ["1. Übersicht"])


FONT = "DejaVu Sans Mono"


def check_font(tw, samples, work):
    """--font names the typeface of every span and the only font face
    declared for text, in the package and in the flat file alike."""
    letter = os.path.join(samples, "letter.tw")
    out = os.path.join(work, "letter-font.odt")
    run([tw, "--format", "odt", "--font", FONT, "-o", out, letter])
    doc = opendocument.load(out)
    styles = Styles(doc)
    every = paragraphs(doc.masterstyles, styles) + paragraphs(doc.text, styles)
    expect("--font: fonts of the spans", {p.get("font-name") for _, _, spans in every for _, p in spans}, {FONT})
    faces = {f.getAttrNS(STYLENS, "name") for f in doc.fontfacedecls.getElementsByType(FontFace)}
    expect("--font: the font face declared", FONT in faces and "Liberation Mono" not in faces, True)
    flat = os.path.join(work, "letter-font.fodt")
    run([tw, "--format", "fodt", "--font", FONT, "-o", flat, letter])
    names = {v for e in ElementTree.parse(flat).iter() for k, v in e.attrib.items()
             if k == "{%s}font-name" % STYLENS}
    expect("--font: font names in the flat file", names, {FONT})
    print(f"--font {FONT!r}: every span and the font face of the ODT and the flat ODT")


def check_format(tw, samples, work):
    os.makedirs(work, exist_ok=True)
    for name, check in (("letter", check_letter), ("report-with-tables", check_report)):
        out = os.path.join(work, name + ".odt")
        run([tw, "--format", "odt", "--paper", "letter", "-o", out, os.path.join(samples, name + ".tw")])
        check(opendocument.load(out))
        print(f"{name}.odt: spans, indents, alignment, tab stops and page breaks as in the document")
    check_font(tw, samples, work)
    return 0


# ---------------------------------------------------------------------------
# The fuzz corpus


HOST_CHOICES = 8  # bytes before the document in a fuzz input


def check_fuzz(tw, soffice, work, dirs):
    inputs = sorted(f for d in dirs for f in glob.glob(os.path.join(d, "*")) if os.path.isfile(f))
    if not inputs:
        fail("no fuzz inputs in " + " ".join(dirs))
    shutil.rmtree(work, ignore_errors=True)
    docs = os.path.join(work, "documents")
    os.makedirs(docs)
    stripped = []
    for i, f in enumerate(inputs):
        # Numbered: corpus and regressions may share names.
        path = os.path.join(docs, f"{i:04d}-{os.path.basename(f)}.tw")
        with open(f, "rb") as src, open(path, "wb") as dst:
            dst.write(src.read()[HOST_CHOICES:])
        stripped.append(path)
    as_is = os.path.join(work, "inputs")
    os.makedirs(as_is)
    raw = []
    for i, f in enumerate(inputs):
        path = os.path.join(as_is, f"{i:04d}-{os.path.basename(f)}.tw")
        shutil.copyfile(f, path)
        raw.append(path)
    for what, files in (("documents", stripped), ("inputs", raw)):
        out = os.path.join(work, what + "-odt")
        # The fuzz inputs are fragments mostly: converted as they are.
        r = subprocess.run([tw, "--force", "--format", "odt", "-j", "4", "-o", out + "/", *files], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        if r.returncode != 0:
            fail(f"twview --format odt on the fuzz {what}: exit {r.returncode}\n{r.stderr.decode(errors='replace')}")
    odts = sorted(glob.glob(os.path.join(work, "documents-odt", "*.odt")) +
                  glob.glob(os.path.join(work, "inputs-odt", "*.odt")))
    expect("ODT files", len(odts), 2 * len(inputs))

    picked = random.Random(15).sample(odts, min(50, len(odts)))
    # Names may repeat between the two sets: each gets a name of its own.
    opened = os.path.join(work, "opened")
    os.makedirs(opened)
    copies = []
    for i, f in enumerate(picked):
        copy = os.path.join(opened, f"{i:02d}.odt")
        shutil.copyfile(f, copy)
        copies.append(copy)
    texts = Office(soffice, work).convert(TEXT_FILTER, os.path.join(work, "txt"), copies)
    for orig, copy in zip(picked, copies):
        doc = opendocument.load(copy)
        want = words("\n".join(teletype.extractText(p) for p in doc.text.childNodes))
        compare(f"{os.path.basename(orig)}: LibreOffice's text", words(read(texts[copy])), want)
    print(f"{len(inputs)} fuzz inputs converted to ODT as they are and as documents; "
          f"LibreOffice opened {len(copies)} of them (seed 15) and found their text")
    return 0


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "samples" and len(sys.argv) == 6:
        return check_samples(*sys.argv[2:])
    if mode == "format" and len(sys.argv) == 5:
        return check_format(*sys.argv[2:])
    if mode == "fuzz" and len(sys.argv) >= 6:
        return check_fuzz(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
