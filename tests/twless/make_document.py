#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Documents for twless's tests.

Usage: make_document.py KIND FILE [N]
  numbered   N paragraphs (default 400) "Absatz NNNN ...", a page break every
             25, a bold and an underlined word in each, one long paragraph
             (number 150) of several screens, "ZielwortNNNN" in
             paragraphs 37, 180 and 333 only
  large      about N MiB (default 16) of 500-byte paragraphs
  short      about N MiB (default 16) of one-word paragraphs, the slowest to
             read through per byte
  truncated  a numbered document cut off in its text
  cut-area   a numbered document cut off in its last layout definition
  text       a plain text file, no TotalWord document
"""

import sys

AREA = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/4B;\rFJf;LD6;TS12;\r\n"
WORDS = (b"der die das und mit einer Zahl von Tabellen im dritten Quartal "
         b"deutlich mehr als geplant wir sehen Wachstum in allen Regionen").split()


def paragraph(i):
    words = [WORDS[(i * 7 + k) % len(WORDS)] for k in range(18)]
    words[3] = b"\x12fett%04d\x12" % i          # bold
    words[9] = b"\x1cunter%04d\x1c" % i         # underlined
    if i in (37, 180, 333):
        words[12] = b"Zielwort%04d" % i
    if i == 150:
        words = words * 60
    body = b"Absatz %04d " % i + b" ".join(words) + b"."
    # Lines of at most 70 bytes, as an editor writes them.
    lines, line = [], b""
    for w in body.split(b" "):
        if line and len(line) + 1 + len(w) > 70:
            lines.append(line)
            line = w
        else:
            line = line + b" " + w if line else w
    lines.append(line)
    return b"\r\n".join(lines) + b"\x14\r\n"


def numbered(n):
    out = [b"..HEAD2OC Testbericht\r\n", b"..LAYOUT001\r\n"]
    for i in range(1, n + 1):
        out.append(paragraph(i))
        if i % 25 == 0 and i < n:
            out.append(b"..PAGE\r\n")
    return b"".join(out) + AREA


def large(mib):
    line = b"Der Umsatz stieg im dritten Quartal deutlich; die Tabelle zeigt es.\r\n"
    para = line * 7 + b"Ende.\x14\r\n"
    block = para * 64
    out = [b"..LAYOUT001\r\n"]
    size = 0
    while size < mib << 20:
        out.append(block)
        size += len(block)
    return b"".join(out) + AREA


def short(mib):
    block = b"Zeile.\x14\r\n" * 4096
    out = [b"..LAYOUT001\r\n"]
    size = 0
    while size < mib << 20:
        out.append(block)
        size += len(block)
    return b"".join(out) + AREA


def main():
    kind, path = sys.argv[1], sys.argv[2]
    n = int(sys.argv[3]) if len(sys.argv) > 3 else None
    if kind == "numbered":
        data = numbered(n or 400)
    elif kind == "large":
        data = large(n or 16)
    elif kind == "short":
        data = short(n or 16)
    elif kind == "truncated":
        data = numbered(n or 400)
        data = data[: len(data) // 2]
    elif kind == "cut-area":
        data = numbered(n or 400)[:-12]
    elif kind == "text":
        data = b"Just some notes.\nNothing more.\n" * 40
    else:
        sys.exit("unknown kind " + kind)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
