#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""What text and HTML make of each feature, on small documents written here,
and what reading a paragraph a read (--break-answer 1) changes of them.

Usage: formats_test.py TWVIEW
Each case is a document, the options and what the output must hold (exact
text, or fragments for HTML); a failing case prints the document and output.
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile

# A faulty build must fail fast, not fill the disk: no file twview writes may
# grow past this (it then gets EFBIG and fails).
OUTPUT_BOUND = 64 << 20


def bound_output():
    resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_BOUND, resource.RLIM_INFINITY))

CRLF = b"\r\n"
PARA = b"\x14" + CRLF
AREA = (b"..LYT ++\r\n+++LIFETREE\r\n"
        b"LYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n"
        b"LYT 002;MR\\01;+0A;.14;<1E;/41;\rFJf;LD6;TS12;\r\n"
        b"LYT 003;MR\\15;/41;\rFJt;LD6;TS12;\r\n"
        b"LYT 004;MR\\01;/41;\rFJf;LD6;TS10;\r\n"
        b"LYT 005;MR\\0B;#F0;/41;\rFJf;LD6;TS12;\r\n")


def doc(*lines, layout=1):
    """Text that selects `layout` first (a second selection line right after
    a first one would be a dot command), then the layout area."""
    return b"..LAYOUT%03d\r\n" % layout + b"".join(lines) + AREA


TEXT_CASES = [
    ("line joins become blanks, byte 20 ends a paragraph",
     doc(b"one\r\ntwo\r\nthree" + PARA), [], "one two three\n"),
    ("an empty line after a paragraph is an empty line",
     doc(b"first" + PARA, CRLF, b"second" + PARA), [], "first\n\nsecond\n"),
    ("empty lines at the start and end of a page are dropped",
     doc(CRLF, CRLF, b"only" + PARA, CRLF, CRLF), [], "only\n"),
    ("past the last tab stop a tab goes to the next half inch",
     doc(b"a\x09b\x09\x09c" + PARA), [], "a    b         c\n"),
    ("tabs reach the layout's stops: left, decimal, right",
     doc(b"a\x09b\x09x.5\x09rr" + PARA, layout=2), [], "a         b        x.5      rr\n"),
    ("a tab with no room is one blank",
     doc(b"a\x09b\x09" + b"w" * 15 + PARA, layout=2), [], "a         b " + "w" * 15 + "\n"),
    ("--tabs=keep writes the tab character",
     doc(b"a\x09b" + PARA), ["--tabs=keep"], "a\tb\n"),
    ("runs of control pieces are laid out one by one",
     doc(b"a" + b"\x09" * 3 + b"b" + b"\x16" * 3 + b"c" + b"\x00" * 2 + b"d" + PARA), [],
     "a" + " " * 14 + "b---c\u00a0\u00a0d\n"),
    ("specials 3 and 6 are a hyphen and a no-break space",
     doc(b"a\x16b\x00c" + PARA), [], "a-b\u00a0c\n"),
    ("long paragraphs are filled to the layout's width",
     doc(b" ".join([b"word"] * 20) + PARA), [],
     " ".join(["word"] * 13) + "\n" + " ".join(["word"] * 7) + "\n"),
    ("a left indent shifts every line",
     doc(b"indented" + PARA, layout=3), [], " " * 20 + "indented\n"),
    ("a page break starts a new page after a form-feed line",
     doc(b"page one" + PARA, b"..PAGE\r\n", b"page two" + PARA), [], "page one\n\f\npage two\n"),
    ("headers and footers frame every page, aligned as the command says",
     doc(b"..HEAD1EC Title\r\n", b"..FOOT1ER foot\r\n", b"..LAYOUT001\r\n", b"body" + PARA, b"..PAGE\r\n",
         b"more" + PARA), [],
     " " * 30 + "Title\n\nbody\n\n" + " " * 61 + "foot\n\f\n" + " " * 30 + "Title\n\nmore\n\n" + " " * 61 + "foot\n"),
    ("a header set after a page's text begins shows from the next page on",
     doc(b"body" + PARA, b"..HEAD1EC Title\r\n", b"..LAYOUT001\r\n", b"late" + PARA, b"..PAGE\r\n",
         b"more" + PARA), [],
     "body\nlate\n\f\n" + " " * 30 + "Title\n\nmore\n"),
    ("dot-command echoes are left out",
     doc(b"..XYZ what\r\n", CRLF, b"text" + PARA), [], "text\n"),
    ("--show-commands keeps them",
     doc(b"..XYZ what" + PARA, b"text" + PARA), ["--show-commands"], "..LAYOUT001\n..XYZ what\ntext\n"),
    ("8-bit characters are code page 437 by default",
     doc(b"caf\x82 \x81ber" + PARA), [], "caf\u00e9 \u00fcber\n"),
    ("--encoding picks another code page",
     doc(b"caf\xe9" + PARA), ["--encoding", "ISO-8859-1"], "caf\u00e9\n"),
    ("attributes leave the text as it is",
     doc(b"\x12bold\x12 \x1fit\x1f" + PARA), [], "bold it\n"),
    # Blanks on either side of a change of attributes are one gap: no word
    # repeats at the next line's start, no blank ends a line.
    ("blanks around a change of attributes are one gap",
     doc(b"one \x12 two\x12" + PARA), [], "one two\n"),
    ("a line ending before a change of attributes repeats nothing on the next",
     doc(b"word " * 12 + b"\x12 next\x12 last" + PARA), [], "word " * 12 + "next\nlast\n"),
    ("a word after such a gap that does not fit goes to the next line",
     doc(b"a" * 60 + b" \x12 " + b"b" * 8 + b"\x12 " + b"c" * 10 + PARA), [],
     "a" * 60 + "\n" + "b" * 8 + " " + "c" * 10 + "\n"),
]

HTML_CASES = [
    ("attribute codes map to elements",
     doc(b"\x12b\x12\x1fi\x1f\x1cu\x1c\x1dd\x1d\x19s\x19\x18p\x18" + PARA), [],
     ["<b>b</b>", "<i>i</i>", "<u>u</u>", '<span class="u2">d</span>', "<sub>s</sub>", "<sup>p</sup>"]),
    ("text is escaped",
     doc(b"a<b & c>\"d\"" + PARA), [], ["a&lt;b &amp; c&gt;&quot;d&quot;"]),
    ("each line of a paragraph is a line of the text format at its column, the type size and spacing the <p>'s",
     doc(b"x" + PARA, layout=3), [],
     ['<p style="font-size:12pt;line-height:12pt"><span class="l" style="padding-left:144pt">x</span></p>']),
    ("a paragraph's lines break where the text format breaks them",
     doc(b" ".join([b"word"] * 20) + PARA), [],
     ['<span class="l">' + " ".join(["word"] * 13) + '</span><span class="l">' + " ".join(["word"] * 7) + "</span>"]),
    ("in-line type size changes become spans",
     doc(b"a\x08\x05\x02\x12\x05\x08big" + PARA), [], ['<span style="font-size:18pt">big</span>']),
    ("a page break starts a new sheet",
     doc(b"one" + PARA, b"..PAGE\r\n", b"two" + PARA), [], ['<section class="page">'] * 2),
    ("tabs reach the layout's stops: left, decimal, right",
     doc(b"a\x09b\x09x.5\x09rr" + PARA, layout=2), [],
     ['a<span class="tab" style="width:64.8pt"></span>b',
      '<span class="tab" style="width:57.6pt"></span>x.5',
      '<span class="tab" style="width:43.2pt"></span>rr']),
    ("a line with a tab is never moved to the right, as in the text format",
     doc(b"..HEAD1ER Kopf\x09rechts\r\n", b"..LAYOUT001\r\n", b"body" + PARA), [],
     ['<header class="head">\n<p style="font-size:12pt;line-height:12pt"><span class="l">Kopf<span class="tab"']),
    ("blanks that begin the text indent the first line, a column each (the filter drops one of three)",
     doc(b"one" + PARA, b"   three" + PARA), [], ['<span class="l" style="padding-left:14.4pt">three</span>']),
    ("a first-line indent that wraps below zero starts at column 0, as in the text format, not off the sheet",
     doc(b"wrapped" + PARA, layout=5), [], ['<span class="l">wrapped</span>']),
    ("headers go in a header element",
     doc(b"..HEAD1ER Title\r\n", b"..LAYOUT001\r\n", b"body" + PARA), [],
     ['<header class="head">\n<p style="', '<span class="l" style="padding-left:432pt">Title</span></p>']),
    ("a run of tabs reaches as far as the text format's, a run of specials is their characters",
     doc(b"a" + b"\x09" * 3 + b"\x12" + b"\x16" * 2 + b"\x12" + PARA), [],
     ['a<span class="tab" style="width:100.8pt"></span><b>\u2011\u2011</b></span></p>']),
    ("a header keeps the type size in force at its command, on every page it heads",
     doc(b"..HEAD1EL Title\r\n", b"..LAYOUT001\r\n", b"body" + PARA, b"..PAGE\r\n", b"more" + PARA, layout=4), [],
     ['font-size:10pt;line-height:12pt"><span class="l">Title</span></p>'] * 2),
    ("the sheet is Letter (612 x 792 points) with column 0 half an inch in",
     doc(b"x" + PARA), [], ["@page { size: letter; margin: 0; }",
                            ".page { width: 612pt; min-height: 792pt; padding: 54pt 0 54pt 36pt; }"]),
    ("--paper a4 prints on A4",
     doc(b"x" + PARA), ["--paper", "a4"], ["@page { size: A4; margin: 0; }",
                                           ".page { width: 595.3pt; min-height: 841.9pt; padding: 54pt 0 54pt 36pt; }"]),
    ("command echoes are shown only when asked",
     doc(b"..XYZ" + PARA, b"t" + PARA), ["--show-commands"], ['<span class="cmd">..XYZ</span>']),
]


# --break-answer 1 (a read a paragraph): text and Markdown are those of
# --break-answer 0 for every document above; these are the places where the
# filter's calls differ, since each read starts afresh with the layout
# applied again (the man page lists them): the formats that show the
# difference, and those that stay the same.
STOP_CASES = [
    ("a type size set in the text gives way to the layout's at the next paragraph",
     doc(b"a\x08\x05\x02\x12\x05\x08big" + PARA, b"next" + PARA), ["html"], ["text", "markdown"]),
    ("an indent set in the text gives way to the layout's at the next paragraph",
     doc(b"first\x09\x08\x04\x03\x08" + b" hanging" * 12 + PARA, b" ".join([b"second"] * 14) + PARA, layout=2),
     ["text", "html"], []),
    ("blanks that begin the line after an empty paragraph",
     doc(b"one" + PARA, CRLF, b"   two" + PARA), ["text"], []),
]


def render(twview, document, fmt, args):
    with tempfile.NamedTemporaryFile(suffix=".tw", delete=False) as f:
        f.write(document)
        path = f.name
    try:
        # On Letter, unless a case asks for A4, whatever the locale's paper.
        paper = [] if "--paper" in args else ["--paper", "letter"]
        done = subprocess.run([twview, "--format", fmt] + paper + args + [path], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60, preexec_fn=bound_output)
    finally:
        os.unlink(path)
    if done.returncode != 0:
        return None, done.stderr.decode(errors="replace")
    return done.stdout.decode("utf-8"), ""


def main():
    # Killed, still remove the temporary documents (the finally clauses run).
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    twview = sys.argv[1]
    failures = 0
    for name, document, args, want in TEXT_CASES:
        got, err = render(twview, document, "text", args)
        if got != want:
            failures += 1
            print("FAILED (text): %s\n  document: %r\n  expected: %r\n  got:      %r %s" % (name, document, want, got, err))
    for name, document, args, fragments in HTML_CASES:
        got, err = render(twview, document, "html", args)
        missing = [f for f in fragments if got is None or got.count(f) < fragments.count(f)]
        if missing:
            failures += 1
            print("FAILED (html): %s\n  document: %r\n  missing: %r\n  output:\n%s %s" % (name, document, missing, got, err))
    documents = [(name, document, args) for name, document, args, _ in TEXT_CASES + HTML_CASES]
    for name, document, args in documents:
        for fmt in ("text", "markdown"):
            if render(twview, document, fmt, args) != render(twview, document, fmt, args + ["--break-answer", "1"]):
                failures += 1
                print("FAILED (%s, --break-answer 1 differs): %s\n  document: %r" % (fmt, name, document))
    for name, document, differ, same in STOP_CASES:
        for fmt in differ + same:
            a, b = (render(twview, document, fmt, ["--break-answer", n]) for n in ("0", "1"))
            if (a != b) != (fmt in differ):
                failures += 1
                print("FAILED (%s, --break-answer 1 %s): %s\n  document: %r\n  0: %r\n  1: %r" % (
                    fmt, "is the same" if fmt in differ else "differs", name, document, a, b))
    total = len(TEXT_CASES) + len(HTML_CASES) + 2 * len(documents) + sum(len(c[2]) + len(c[3]) for c in STOP_CASES)
    print("%d passed, %d failed" % (total - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
