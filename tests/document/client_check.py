#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Hands twview's outputs to the programs they are meant for.

  client_check.py markdown TWVIEW SAMPLES_DIR WORK_DIR
      pandoc -f gfm -t json parses every sample's Markdown (headers and
      footers kept, so that it holds what the text format holds); its words
      equal the text format's; the report sample gives one Table of 5 rows of
      5 cells headed by its first, the others none; each running header and
      footer follows the comment that marks it; double underline is <u
      class="double">; strong and emphasis cover exactly the characters
      that the HTML writer sets bold and italic; runs of tabbed rows are a
      table only where they are one and their first row heads it, lines of
      their own otherwise; and a document of text that looks like Markdown
      comes back as plain paragraphs of the same words.
  client_check.py html TWVIEW SAMPLES_DIR WORK_DIR
      headless Chromium loads every sample's HTML: the DOM's words equal the
      text format's (each line of a paragraph is a span of class "l"), and a
      screenshot of each is written to WORK_DIR.

Exits 77 (skipped) when pandoc or chromium is not installed.
"""
import glob
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, **kw).stdout


def twview(tw, fmt, path, *extra):
    return run([tw, "--format", fmt, *extra, path]).decode("utf-8")


def words(text):
    # The HTML writer's no-break hyphen is the text format's '-'.
    return text.replace("\u2011", "-").split()


def fail(msg):
    print("FAILED: " + msg, file=sys.stderr)
    sys.exit(1)


def compare_words(what, got, want):
    if got != want:
        for i, (a, b) in enumerate(zip(got, want)):
            if a != b:
                fail(f"{what}: word {i} is {a!r}, the text format has {b!r} (context {want[max(0, i - 3):i + 3]})")
        fail(f"{what}: {len(got)} words, the text format has {len(want)}")


class Styled(html.parser.HTMLParser):
    """Text of an HTML page's body with, per character, whether it is bold
    and whether italic; a tab's span and a paragraph's end count as blanks."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.chars = []  # (char, bold, italic)
        self.stack = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("head", "style", "title", "script"):
            self.skip += 1
        if tag == "span" and ("class", "tab") in attrs:
            self.chars.append((" ", False, False))
        if tag not in ("br", "meta", "link"):
            # A line of a paragraph is a span of class "l": its end is a blank.
            self.stack.append("line" if tag == "span" and ("class", "l") in attrs else tag)

    def handle_endtag(self, tag):
        if tag in ("head", "style", "title", "script"):
            self.skip -= 1
        if tag in ("p", "div", "section", "header", "footer"):
            self.chars.append((" ", False, False))
        while self.stack:
            top = self.stack.pop()
            if top == "line" and tag == "span":
                self.chars.append((" ", False, False))
                break
            if top == tag:
                break

    def handle_data(self, data):
        if self.skip:
            return
        b, i = "b" in self.stack, "i" in self.stack
        self.chars.extend((c, b, i) for c in data)

    def text(self):
        return "".join(c for c, _, _ in self.chars)


def styled_html(page):
    p = Styled()
    p.feed(page)
    return p


def pandoc_styled(doc):
    """(char, strong, emph) for the text of a pandoc JSON document, blocks and
    table cells separated by blanks; raw HTML left out."""
    out = []

    def walk(node, strong, emph):
        if isinstance(node, list):
            for n in node:
                walk(n, strong, emph)
            return
        if not isinstance(node, dict) or "t" not in node:
            return
        t, c = node["t"], node.get("c")
        if t == "Str":
            out.extend((ch, strong, emph) for ch in c)
        elif t in ("Space", "SoftBreak", "LineBreak"):
            out.append((" ", False, False))
        elif t == "Strong":
            walk(c, True, emph)
        elif t == "Emph":
            walk(c, strong, True)
        elif t in ("RawInline", "RawBlock"):
            pass
        elif t in ("Para", "Plain"):
            walk(c, strong, emph)
            out.append((" ", False, False))
        else:
            walk(c, strong, emph)

    walk(doc["blocks"], False, False)
    return out


def blocks_of(doc, kind):
    found = []

    def walk(node):
        if isinstance(node, list):
            for n in node:
                walk(n)
        elif isinstance(node, dict):
            if node.get("t") == kind:
                found.append(node)
            walk(node.get("c"))

    walk(doc["blocks"])
    return found


def table_cells(table):
    """Rows of a pandoc Table node (head and bodies) as lists of cell texts."""
    rows = []

    def cell_text(cell):
        chars = pandoc_styled({"blocks": cell[4]})
        return "".join(ch for ch, _, _ in chars).strip()

    c = table["c"]
    head, bodies = c[3], c[4]
    for row in head[1]:
        rows.append([cell_text(cell) for cell in row[1]])
    for body in bodies:
        for row in body[2] + body[3]:
            rows.append([cell_text(cell) for cell in row[1]])
    return rows


def marks(chars):
    """The non-blank characters, and per character its two flags."""
    kept = [(c, a, b) for c, a, b in chars if not c.isspace()]
    return "".join(c for c, _, _ in kept), [(a, b) for _, a, b in kept]


def pandoc(md_path):
    return json.loads(run(["pandoc", "-f", "gfm", "-t", "json", md_path]))


def write_document(path, paragraphs, ruler=b"\\01;/41;"):
    """A document of plain paragraphs in one layout (bytes 20 end them)."""
    area = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR" + ruler + b"\rFJf;LD6;TS12;\r\n"
    with open(path, "wb") as f:
        f.write(b"..LAYOUT001\r\n")
        for p in paragraphs:
            f.write((p if isinstance(p, bytes) else p.encode("ascii")) + b"\x14\r\n")
        f.write(area)


def attr(byte, text):
    """Text between two toggles of an attribute byte (18 bold, 31 italic, 28 underline)."""
    return bytes([byte]) + text + bytes([byte])


def strip_attrs(text):
    return bytes(b for b in text if b not in (18, 28, 29, 31, 24, 25))


# What --markdown-headers marks in the samples, and their double underlines.
RUNNING_MARKS = {
    "headers-and-pages": ["<!-- running header -->", "<!-- running footer -->"] * 3,
    "letter": ["<!-- running header -->", "<!-- running footer -->"],
    "report-with-tables": ["<!-- running header -->"] * 2,
}
DOUBLE_UNDERLINES = {"letter": ['<u class="double">'], "justified-essay": ['<u class="double">']}


# Bold and italic runs that begin or end with punctuation, or with inline
# HTML, right beside a letter: GFM opens and closes a delimiter there only
# when the letter is written otherwise.
ADJOINING = [
    b"a" + attr(18, b"(note)") + b"s",
    b"Note" + attr(18, b":") + b"text",
    b"x" + attr(31, b".y") + b"z",
    b"q" + attr(31, b'"quoted"') + b"s",
    b"x" + attr(18, attr(28, b"word")) + b"y",
    b"1" + attr(18, b"(a)") + b"2" + attr(18, b"(b)") + b"3",
    # A bold run right before an italic one: their delimiters meet.
    b"x" + attr(18, b"b-") + attr(31, b"a") + b"y",
    b"x" + attr(31, b"a") + attr(18, b"(b") + b" c",
    attr(18, b"plain") + b"-" + attr(31, b"ones") + b" stay " + attr(18, b"as") + b"they" + attr(31, b"are"),
    # Hard spaces (byte 0) at the ends of a run: a delimiter beside a blank
    # neither opens nor closes.
    b"a " + attr(18, b"\x00word") + b" b",
    b"a " + attr(18, b"word\x00") + b" b",
    b"a " + attr(31, b"x \x00") + b"b",
]


# Runs of paragraphs with tabs on the same stops: a table where the rows are
# one and the first row heads it, else lines of their own.
TAB = b"\x09"
TABLES = [
    ("a set-off first row heads a table",
     [attr(18, b"Name") + TAB + attr(18, b"Wert"), b"Alpha\t12", b"Beta\t7"], True),
    ("text over figures heads a table",
     [b"Region\tQ1\tQ2", b"Nord\t1.204,5\t1.310,0", b"Sued\t987,0\t-3 %"], True),
    ("rows of one kind are lines", [b"Alpha\tBeta", b"Gamma\tDelta", b"Epsilon\tZeta"], False),
    ("figures under figures are lines", [b"1991\t12,5", b"1992\t13,0"], False),
    ("prose in a cell makes lines",
     [attr(18, b"Name") + TAB + attr(18, b"Wert"), b"Alpha\tein Satz aus mehr als vier Woertern", b"Beta\t7"], False),
    ("rows of other cell counts are lines", [attr(28, b"A") + TAB + attr(28, b"B"), b"1\t2\t3", b"4\t5"], False),
    ("one row is a line", [attr(18, b"A") + TAB + attr(18, b"B")], False),
]


LITERAL = [
    "* not a list item",
    "- nor this",
    "+ nor this",
    "# not a heading",
    "1. not a numbered item",
    "2) nor this",
    "> not a quote",
    "---",
    "| not | a | table |",
    "<b>not bold</b> and <u>not underlined</u>",
    "*not emphasis* and **not strong** and _x_ and `not code`",
    "[not a link](http://example.org) and ![not an image](x.png)",
    "back\\slash &amp; entity ~~not struck~~ 3 < 4 > 2",
    # GitHub and pandoc turn ":name:" into an emoji.
    "ratio a:b:c, :smile: and :+1: but 10:30:45",
]


def check_markdown(tw, samples, work):
    if not shutil.which("pandoc"):
        print("pandoc is not installed (Debian package pandoc): skipped")
        return SKIP
    for sample in sorted(glob.glob(os.path.join(samples, "*.tw"))):
        name = os.path.splitext(os.path.basename(sample))[0]
        md = os.path.join(work, name + ".md")
        with open(md, "w", encoding="utf-8") as f:
            f.write(twview(tw, "markdown", sample, "--markdown-headers"))
        doc = pandoc(md)
        text_words = words(twview(tw, "text", sample))
        chars = pandoc_styled(doc)
        compare_words(name + ".md", words("".join(c for c, _, _ in chars)), text_words)
        # Strong and emphasis where the HTML has bold and italic.
        html_text, html_flags = marks(styled_html(twview(tw, "html", sample)).chars)
        md_text, md_flags = marks(chars)
        if html_text.replace("\u2011", "-") != md_text:
            fail(name + ": the HTML and the Markdown hold other characters")
        for what, k in (("strong", 0), ("emphasis", 1)):
            for i, (h, m) in enumerate(zip(html_flags, md_flags)):
                if h[k] != m[k]:
                    fail(f"{name}: {what} is {'missing' if h[k] else 'extra'} at '{md_text[max(0, i - 10):i + 10]}'")
        tables = blocks_of(doc, "Table")
        if name == "report-with-tables":
            if len(tables) != 1:
                fail(f"{name}: {len(tables)} tables, expected 1")
            rows = table_cells(tables[0])
            if len(rows) != 5 or any(len(r) != 5 for r in rows):
                fail(f"{name}: table of {[len(r) for r in rows]} cells, expected 5 rows of 5")
            if rows[0][0] != "Region" or rows[1][0] != "Nord" or rows[4][4] != "33,8":
                fail(f"{name}: table cells {rows}")
            if len(tables[0]["c"][3][1]) != 1:
                fail(f"{name}: the table's head is not its first row")
        elif tables:
            fail(f"{name}: {len(tables)} tables where the document has none")
        # Running headers and footers each after the comment that marks it.
        marks_seen = []
        for k, block in enumerate(doc["blocks"]):
            if block["t"] == "RawBlock" and block["c"][1].startswith("<!-- running "):
                marks_seen.append(block["c"][1].strip())
                if k + 1 == len(doc["blocks"]) or doc["blocks"][k + 1]["t"] != "Para":
                    fail(f"{name}: {block['c'][1].strip()} marks no paragraph")
        want_marks = RUNNING_MARKS.get(name, [])
        if marks_seen != want_marks:
            fail(f"{name}: running headers and footers marked {marks_seen}, expected {want_marks}")
        # Double underline is an underline of its class.
        doubled = [n["c"][1] for n in blocks_of(doc, "RawInline") if "double" in n["c"][1]]
        if doubled != DOUBLE_UNDERLINES.get(name, []):
            fail(f"{name}: double underlines {doubled}, expected {DOUBLE_UNDERLINES.get(name, [])}")
        print(f"{name}.md: {len(text_words)} words as in the text format; tables, running headers and double "
              f"underlines as the document has them")
    # A table where the rows are one, lines where they are not.
    for k, (what, rows, is_table) in enumerate(TABLES):
        doc_path = os.path.join(work, f"table-{k}.tw")
        write_document(doc_path, rows, b"\\01;+0F;<28;.32;/41;")
        md = os.path.join(work, f"table-{k}.md")
        with open(md, "w", encoding="utf-8") as f:
            f.write(twview(tw, "markdown", doc_path))
        doc = pandoc(md)
        row_words = [words(strip_attrs(r).replace(b"\t", b" ").decode("ascii")) for r in rows]
        if is_table:
            tables = blocks_of(doc, "Table")
            if [b["t"] for b in doc["blocks"]] != ["Table"] or len(tables[0]["c"][3][1]) != 1:
                fail(f"{what}: blocks {[b['t'] for b in doc['blocks']]}, expected one table with a head row")
            got = [" ".join(r).split() for r in table_cells(tables[0])]
        else:
            if [b["t"] for b in doc["blocks"]] != ["Para"] * len(rows):
                fail(f"{what}: blocks {[b['t'] for b in doc['blocks']]}, expected {len(rows)} paragraphs")
            got = [words("".join(c for c, _, _ in pandoc_styled({"blocks": [b]}))) for b in doc["blocks"]]
        if got != row_words:
            fail(f"{what}: {got}, expected {row_words}")
    print(f"{len(TABLES)} runs of tabbed rows: tables where they are one, headed by their first row; else lines")
    # Text that looks like Markdown stays text.
    doc_path = os.path.join(work, "literal.tw")
    write_document(doc_path, LITERAL)
    md = os.path.join(work, "literal.md")
    with open(md, "w", encoding="utf-8") as f:
        f.write(twview(tw, "markdown", doc_path))
    doc = pandoc(md)
    kinds = [b["t"] for b in doc["blocks"]]
    if kinds != ["Para"] * len(LITERAL):
        fail(f"literal.md: blocks {kinds}, expected {len(LITERAL)} paragraphs")
    for block, want in zip(doc["blocks"], LITERAL):
        got = "".join(c for c, _, _ in pandoc_styled({"blocks": [block]})).strip()
        if got.split() != want.split():
            fail(f"literal.md: {got!r} instead of {want!r}")
        inner = [n["t"] for n in blocks_of({"blocks": [block]}, "Strong") + blocks_of({"blocks": [block]}, "Emph")]
        if inner or blocks_of({"blocks": [block]}, "RawInline") or blocks_of({"blocks": [block]}, "Code"):
            fail(f"literal.md: {want!r} came back with markup")
    print("literal.md: text that looks like Markdown stays literal")
    # Strong and emphasis beside letters, where the HTML has bold and italic.
    doc_path = os.path.join(work, "adjoining.tw")
    write_document(doc_path, ADJOINING)
    md = os.path.join(work, "adjoining.md")
    with open(md, "w", encoding="utf-8") as f:
        f.write(twview(tw, "markdown", doc_path))
    html_text, html_flags = marks(styled_html(twview(tw, "html", doc_path)).chars)
    md_text, md_flags = marks(pandoc_styled(pandoc(md)))
    if html_text != md_text:
        fail(f"adjoining.md: {md_text!r}, the HTML holds {html_text!r}")
    for what, k in (("strong", 0), ("emphasis", 1)):
        for i, (h, m) in enumerate(zip(html_flags, md_flags)):
            if h[k] != m[k]:
                fail(f"adjoining.md: {what} is {'missing' if h[k] else 'extra'} at '{md_text[max(0, i - 10):i + 10]}'")
    print("adjoining.md: strong and emphasis beside letters as in the HTML")
    return 0


def chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


def check_html(tw, samples, work):
    browser = chromium()
    if not browser:
        print("chromium is not installed (Debian package chromium): skipped")
        return SKIP
    shots = os.path.join(work, "screenshots")
    os.makedirs(shots, exist_ok=True)
    for sample in sorted(glob.glob(os.path.join(samples, "*.tw"))):
        name = os.path.splitext(os.path.basename(sample))[0]
        page = os.path.join(work, name + ".html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(twview(tw, "html", sample))
        base = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"]
        if os.geteuid() == 0:
            base.append("--no-sandbox")
        url = "file://" + os.path.abspath(page)
        with tempfile.TemporaryDirectory() as profile:
            dom = run(base + ["--user-data-dir=" + profile, "--dump-dom", url],
                      stderr=subprocess.DEVNULL, timeout=120).decode("utf-8")
        compare_words(name + ".html in chromium", words(styled_html(dom).text()), words(twview(tw, "text", sample)))
        shot = os.path.join(shots, name + ".png")
        if os.path.exists(shot):
            os.remove(shot)
        with tempfile.TemporaryDirectory() as profile:
            run(base + ["--user-data-dir=" + profile, "--screenshot=" + shot, "--window-size=1000,1400",
                        "--hide-scrollbars", url], stderr=subprocess.DEVNULL, timeout=120)
        if not os.path.exists(shot) or os.path.getsize(shot) < 1000:
            fail(name + ": no screenshot")
        print(f"{name}.html: the DOM holds the text format's words; screenshot {shot}")
    return 0


def main():
    mode, tw, samples, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    if mode == "markdown":
        return check_markdown(tw, samples, work)
    if mode == "html":
        return check_html(tw, samples, work)
    fail("unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main())
