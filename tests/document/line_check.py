#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""The same lines everywhere: the text format's layout against what the
office suite and the browser make of the ODT and the HTML.

  line_check.py odt TWVIEW SOFFICE SAMPLES_DIR GEN_DOCS WORK_DIR
      every sample and the generated documents as ODT and as flat ODT;
      LibreOffice (headless, a profile of its own) converts them to PDF, and
      pdftotext -bbox-layout gives every line's words and where they start.
  line_check.py html TWVIEW CHROMIUM SAMPLES_DIR GEN_DOCS WORK_DIR
      the same documents as HTML, loaded one after the other by one headless
      Chromium; a script reports every rendered line's words and left
      offset in the DOM (Range.getClientRects), and the page is printed to
      PDF as a browser prints it.

The text format is the truth: ten characters to the inch, column c of a
line standing c tenths of an inch right of column 0, which lies half an
inch in from the sheet's left edge. Page by page, every line that is not
blank has to hold the same words and start at the same column (within half
a character) in the client. The ODT is printed on Letter, the flat ODT on
A4, the HTML both ways (twview --paper); the PDFs' sheets are checked too.

Lines are compared as a diff; every place where they differ is a
difference, and each is either allowed (ALLOWED: what the format cannot
express, with the reason, printed whenever it is met) or known (KNOWN:
still to be mended, by format and document). The check fails on any other
difference, and on a known one that no longer occurs, so that the list
only shrinks.

GEN_DOCS is tests/model/gen_docs.py; documents gen-01 to gen-NN are its
layout documents of those seeds.
"""
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys
from xml.etree import ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

GENERATED = 36  # layout documents gen-01 ... gen-36, seeds 1 to 36
SHEETS = {"letter": (612.0, 792.0), "a4": (595.28, 841.89)}  # points
COLUMN_PT = 7.2  # a tenth of an inch
COLUMN_0_PT = 36.0  # half an inch in from the sheet's edge
# Half a character, which a centred line may lie off the text format's
# (that sets it to a whole column, the client in the exact middle), and what
# pdftotext adds of its own (column 0 at 36.1 pt).
TOLERANCE = 0.55  # columns

# Differences still to be mended: (format/sheet, document) -> how many.
KNOWN = {}

def sheet_columns(fmt):
    """Where the sheet of a check's format ends, in columns."""
    paper = "a4" if fmt.endswith("/a4") else "letter"
    return (SHEETS[paper][0] - COLUMN_0_PT) / COLUMN_PT


def larger_type(fmt, d):
    return d.same_words() and any(line.size and line.size > 12.5 for line in [*d.got, *d.got_context])


def beyond_the_sheet(fmt, d):
    return d.same_words() and any(line.end > sheet_columns(fmt) for line in [*d.want, *d.want_context])


def word_broken(fmt, d):
    got = set(d.words(d.got))
    broken = [w for w in d.words(d.want) if w not in got]
    return d.same_words() and broken and all(any(g != w and w.startswith(g) for g in got) for w in broken)


# What a format cannot express: name -> (reason, test over a difference).
# Each holds only where the words are the same, in the same order.
ALLOWED = {
    "larger type": ("type larger than 12 points keeps its own advance, wider than a column, so its lines hold "
                    "fewer characters", larger_type),
    "beyond the sheet": ("a line that runs past the sheet's right edge (column 80 on Letter, 77 on A4) is filled "
                         "again to end there", beyond_the_sheet),
    "a word wider than its line": ("the text format lets a word wider than its whole line run on past the line's "
                                   "end; LibreOffice and Chromium break it there", word_broken),
}


def fail(msg):
    print("FAILED: " + msg, file=sys.stderr)
    sys.exit(1)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, **kw).stdout


# ---------------------------------------------------------------------------
# Lines


class Line:
    """A line as the comparison sees it: its column (the client's offset in
    columns), its words, where it ends (the text format's), and for a client
    line the largest type size of its words, in points, as their advance
    tells it."""

    def __init__(self, col, words, size=None, end=None):
        self.col = col
        self.words = words
        self.size = size
        self.end = end

    @property
    def first(self):
        return self.words[0]

    def __repr__(self):
        return f"{self.col:g}:{' '.join(self.words)[:40]!r}"


def normal(text):
    # The no-break hyphen is the text format's '-'; a hard space separates
    # words as a blank does, since neither has ink.
    return text.replace("\u2011", "-").replace("\u00a0", " ")


def text_pages(text):
    """The text format's pages (form feeds between them) as their lines
    that are not blank."""
    pages = []
    for page in text.split("\f\n"):
        lines = []
        for raw in page.split("\n"):
            s = normal(raw)
            stripped = s.lstrip(" ")
            if not stripped.strip():
                continue
            lines.append(Line(len(s) - len(stripped), stripped.split(), end=len(s.rstrip())))
        pages.append(lines)
    return pages


class Glyphs:
    """Boxes of ink on one page (a word of pdftotext or a character of the
    DOM) gathered into lines: boxes whose heights overlap by half lie on
    one line; within it, boxes that touch make one word."""

    def __init__(self):
        self.boxes = []  # (x0, x1, y0, y1, text, size)

    def add(self, x0, x1, y0, y1, text, size):
        if text.strip():
            self.boxes.append((x0, x1, y0, y1, text, size))

    def lines(self, column_0, column):
        rows = []  # [y0, y1, boxes]
        for b in sorted(self.boxes, key=lambda b: ((b[2] + b[3]) / 2, b[0])):
            x0, x1, y0, y1 = b[:4]
            for row in reversed(rows[-3:]):
                overlap = min(row[1], y1) - max(row[0], y0)
                if overlap > 0.5 * min(row[1] - row[0], y1 - y0):
                    row[2].append(b)
                    row[0], row[1] = min(row[0], y0), max(row[1], y1)
                    break
            else:
                rows.append([y0, y1, [b]])
        out = []
        for _, _, boxes in rows:
            boxes.sort(key=lambda b: b[0])
            words, sizes, x_first = [], [], boxes[0][0]
            last_x1 = None
            for x0, x1, _, _, text, size in boxes:
                glued = last_x1 is not None and x0 - last_x1 < 0.25 * column
                for k, part in enumerate(normal(text).split(" ")):
                    if not part:
                        glued = False
                        continue
                    if glued and k == 0 and words:
                        words[-1] += part
                    else:
                        words.append(part)
                        sizes.append(size)
                    glued = False
                last_x1 = x1
                if normal(text).endswith(" "):
                    last_x1 = None
            if words:
                out.append(Line(round((x_first - column_0) / column, 2), words, max(sizes)))
        return out


# ---------------------------------------------------------------------------
# Comparison


class Difference:
    """Where the client's lines of a page differ from the text format's;
    `context` holds the line before on either side (a line that pushed a
    word on to the next), when there is one."""

    def __init__(self, doc, page, want, got, context=((), ())):
        self.doc, self.page, self.want, self.got = doc, page, want, got
        self.want_context, self.got_context = context

    def words(self, lines):
        return [w for line in lines for w in line.words]

    def same_words(self):
        return "".join(self.words(self.want)) == "".join(self.words(self.got))

    def __str__(self):
        return (f"{self.doc} page {self.page}: the text format has {self.want[:4]}"
                f"{' ...' if len(self.want) > 4 else ''}, the client {self.got[:4]}"
                f"{' ...' if len(self.got) > 4 else ''}")


def key(line):
    return " ".join(line.words)


def same(a, b):
    return a.first == b.first and abs(a.col - b.col) <= TOLERANCE


def differences(doc, want_pages, got_pages):
    """The places where the pages' lines differ: a diff over whole lines
    (their words), then, among equal lines, those at another column."""
    if len(want_pages) != len(got_pages):
        return [Difference(doc, 0, [Line(0, [f"{len(want_pages)} pages"])], [Line(0, [f"{len(got_pages)} pages"])])]
    out = []
    for number, (want, got) in enumerate(zip(want_pages, got_pages), 1):
        def add(i1, i2, j1, j2):
            context = (want[i1 - 1:i1] if i1 else [], got[j1 - 1:j1] if j1 else [])
            out.append(Difference(doc, number, want[i1:i2], got[j1:j2], context))

        m = difflib.SequenceMatcher(None, [key(x) for x in want], [key(x) for x in got], autojunk=False)
        for op, i1, i2, j1, j2 in m.get_opcodes():
            if op != "equal":
                add(i1, i2, j1, j2)
                continue
            start = None
            for k in range(i2 - i1 + 1):
                if k < i2 - i1 and not same(want[i1 + k], got[j1 + k]):
                    start = k if start is None else start
                elif start is not None:
                    add(i1 + start, i1 + k, j1 + start, j1 + k)
                    start = None
    return out


def judge(fmt, results, lines):
    """results: document -> list of Difference, over `lines` lines of the
    text format. Fails unless every difference is allowed or known."""
    unexplained = {}
    allowed = {}
    for doc, diffs in sorted(results.items()):
        for d in diffs:
            for name, (reason, test) in ALLOWED.items():
                if test(fmt, d):
                    allowed.setdefault(name, []).append(d)
                    break
            else:
                unexplained.setdefault(doc, []).append(d)
    for name, diffs in sorted(allowed.items()):
        print(f"allowed ({ALLOWED[name][0]}): {len(diffs)}")
        for d in diffs:
            print("    " + str(d))
    problems = []
    for doc in sorted(set(unexplained) | {d for f, d in KNOWN if f == fmt}):
        n = len(unexplained.get(doc, []))
        k = KNOWN.get((fmt, doc), 0)
        if n == k:
            if n:
                print(f"known ({fmt}, {doc}): {n} differences still to mend")
                for d in unexplained[doc]:
                    print("    " + str(d))
            continue
        if n > k:
            problems += [str(d) for d in unexplained[doc]]
            problems.append(f"{doc}: {n} differences, {k} known")
        else:
            problems.append(f"{doc}: {n} differences where {k} are listed as known: shrink KNOWN[({fmt!r}, {doc!r})]")
    if os.environ.get("LINE_CHECK_KNOWN"):
        # For the list above, while differences are being mended.
        for doc in sorted(unexplained):
            print(f"    ({fmt!r}, {doc!r}): {len(unexplained[doc])},")
            for d in unexplained[doc]:
                print("#       " + str(d))
        return
    if problems:
        fail("\n  ".join([f"{fmt}: lines that differ from the text format's:"] + problems))
    apart = sum(len(d.want) for diffs in allowed.values() for d in diffs)
    known = sum(len(d.want) for diffs in unexplained.values() for d in diffs)
    print(f"{fmt}: {lines - apart - known} of {lines} lines equal, {apart} in "
          f"{sum(map(len, allowed.values()))} allowed differences, {known} in known ones")


# ---------------------------------------------------------------------------
# Documents


def documents(samples, gen_docs, work):
    """name -> path: the samples, then the generated documents."""
    docs = {}
    for path in sorted(glob.glob(os.path.join(samples, "*.tw"))):
        docs[os.path.splitext(os.path.basename(path))[0]] = path
    out = os.path.join(work, "documents")
    os.makedirs(out, exist_ok=True)
    sys.path.insert(0, os.path.dirname(os.path.abspath(gen_docs)))
    import gen_docs as gen  # noqa: E402
    for seed in range(1, GENERATED + 1):
        name = f"gen-{seed:02d}"
        path = os.path.join(out, name + ".tw")
        with open(path, "wb") as f:
            f.write(gen.layout_document(seed))
        docs[name] = path
    return docs


def convert_all(tw, fmt, docs, outdir, paper="letter"):
    """Every document in one twview run; name -> output path."""
    os.makedirs(outdir, exist_ok=True)
    run([tw, "--format", fmt, "--paper", paper, "-o", outdir + "/", *docs.values()])
    ext = {"text": "txt"}.get(fmt, fmt)
    out = {}
    for name in docs:
        path = os.path.join(outdir, name + "." + ext)
        if not os.path.isfile(path):
            fail(f"twview wrote no {path}")
        out[name] = path
    return out


def text_format(tw, docs, work):
    texts = convert_all(tw, "text", docs, os.path.join(work, "text"))
    out = {}
    for name, path in texts.items():
        with open(path, encoding="utf-8") as f:
            out[name] = text_pages(f.read())
    return out


# ---------------------------------------------------------------------------
# PDF


def type_size(width, chars):
    """The type size that sets `chars` characters `width` points wide, at
    0.6 em a character; type smaller than 12 points is spaced to a column,
    so it reads as 12."""
    return round(width / max(chars, 1) / 0.6, 1)


def pdf_pages(pdf, work, name):
    """A PDF's pages as lines (pdftotext -bbox-layout) and their sizes."""
    out = os.path.join(work, name + ".bbox.html")
    run(["pdftotext", "-bbox-layout", "-enc", "UTF-8", pdf, out])
    with open(out, encoding="utf-8") as f:
        xml = f.read()
    root = ElementTree.fromstring(re.sub(r'xmlns="[^"]*"', "", xml, count=1))
    pages, sizes = [], []
    for page in root.iter("page"):
        sizes.append((float(page.get("width")), float(page.get("height"))))
        g = Glyphs()
        for line in page.iter("line"):
            for w in line.iter("word"):
                x0, x1 = float(w.get("xMin")), float(w.get("xMax"))
                text = w.text or ""
                g.add(x0, x1, float(w.get("yMin")), float(w.get("yMax")), text, type_size(x1 - x0, len(text)))
        pages.append(g.lines(COLUMN_0_PT, COLUMN_PT))
    return pages, sizes


def check_sheets(what, sizes, paper):
    want = SHEETS[paper]
    for i, (w, h) in enumerate(sizes, 1):
        if abs(w - want[0]) > 1 or abs(h - want[1]) > 1:
            fail(f"{what}: page {i} is {w:g} x {h:g} pt, not {paper} ({want[0]:g} x {want[1]:g})")


# ---------------------------------------------------------------------------
# ODT through LibreOffice


def soffice_convert(soffice, profile, target, outdir, files):
    os.makedirs(outdir, exist_ok=True)
    cmd = [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore", "--convert-to", target,
           "--outdir", outdir, *files]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900)
    if r.returncode != 0:
        fail(f"soffice exited with {r.returncode}: {r.stdout.decode(errors='replace')}")
    out = {}
    for f in files:
        path = os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + "." + target.split(":")[0])
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            fail(f"LibreOffice did not convert {f}: {r.stdout.decode(errors='replace')}")
        out[f] = path
    return out


def check_odt(tw, soffice, samples, gen_docs, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    docs = documents(samples, gen_docs, work)
    want = text_format(tw, docs, work)
    profile = os.path.join(work, "profile")
    lines = sum(len(p) for pages in want.values() for p in pages)
    for fmt, paper in (("odt", "letter"), ("fodt", "a4")):
        files = convert_all(tw, fmt, docs, os.path.join(work, fmt), paper)
        pdfs = soffice_convert(soffice, profile, "pdf", os.path.join(work, fmt + "-pdf"), list(files.values()))
        results = {}
        for name in docs:
            pages, sizes = pdf_pages(pdfs[files[name]], os.path.join(work, fmt + "-pdf"), name)
            check_sheets(f"{name}.{fmt} in LibreOffice's PDF", sizes, paper)
            results[name] = differences(name, want[name], pages)
        judge(f"{fmt}/{paper}", results, lines)
        print(f"{fmt}: {len(docs)} documents, {lines} lines of the text format, in LibreOffice's PDF on {paper}")
    return 0


# ---------------------------------------------------------------------------
# HTML in Chromium

# Each rendered line of each sheet: its characters' boxes, as the check
# gathers pdftotext's words. Column 0 is the sheet's content edge.
DOM_LINES = r"""
(() => {
  const out = [];
  const range = document.createRange();
  for (const page of document.querySelectorAll('section.page')) {
    const box = page.getBoundingClientRect();
    const style = getComputedStyle(page);
    const column0 = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const chars = [];
    const walk = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      const t = n.data;
      for (let i = 0; i < t.length; i++) {
        if (/\s/.test(t[i])) continue;
        let j = i + 1;
        if (t.charCodeAt(i) >= 0xd800 && t.charCodeAt(i) < 0xdc00) j++;
        range.setStart(n, i);
        range.setEnd(n, j);
        const rects = range.getClientRects();
        if (rects.length) {
          const r = rects[rects.length - 1];
          chars.push([r.left - column0, r.right - column0, r.top, r.bottom, t.slice(i, j)]);
        }
        i = j - 1;
      }
    }
    out.push(chars);
  }
  return out;
})()
"""


def check_html(tw, chromium, samples, gen_docs, work):
    from browser import Browser
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    docs = documents(samples, gen_docs, work)
    want = text_format(tw, docs, work)
    lines = sum(len(p) for pages in want.values() for p in pages)
    css_px = 96 / 72
    dom, printed = {}, {}
    with Browser(chromium, os.path.join(work, "profile")) as b:
        for paper in ("letter", "a4"):
            outdir = os.path.join(work, "html-" + paper)
            for name, path in convert_all(tw, "html", docs, outdir, paper).items():
                b.load("file://" + os.path.abspath(path))
                if paper == "letter":
                    got = []
                    for chars in b.evaluate(DOM_LINES):
                        g = Glyphs()
                        for x0, x1, y0, y1, text in chars:
                            g.add(x0, x1, y0, y1, text, type_size((x1 - x0) / css_px, len(text)))
                        got.append(g.lines(0, COLUMN_PT * css_px))
                    dom[name] = differences(name, want[name], got)
                pdf = os.path.join(outdir, name + ".pdf")
                with open(pdf, "wb") as f:
                    f.write(b.print_pdf())
                printed[(paper, name)] = pdf
    judge("html/dom", dom, lines)
    print(f"html: {len(docs)} documents, {lines} lines of the text format, in Chromium's DOM")
    for paper in ("letter", "a4"):
        results = {}
        for name in docs:
            pages, sizes = pdf_pages(printed[(paper, name)], os.path.join(work, "html-" + paper), name)
            check_sheets(f"{name}.html printed by Chromium", sizes, paper)
            results[name] = differences(name, want[name], pages)
        judge(f"html/{paper}", results, lines)
        print(f"html: the same, as Chromium prints them on {paper}")
    return 0


def main():
    sys.argv[-1] = os.path.abspath(sys.argv[-1])
    if len(sys.argv) == 7 and sys.argv[1] == "odt":
        return check_odt(*sys.argv[2:])
    if len(sys.argv) == 7 and sys.argv[1] == "html":
        return check_html(*sys.argv[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
