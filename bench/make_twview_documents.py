#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Documents for twview's benchmarks, written in blocks.

Usage: make_twview_documents.py KIND MIB FILE
  plain     paragraphs of about 500 bytes, no page break
  pages     the same with a page break every 50 paragraphs
  tabs      one paragraph of MIB MiB of tabs
  zeros     one paragraph of MIB MiB of byte 0 (no-break spaces)
  markup    documents as people wrote them: the bodies of the samples
            (samples/make_samples.py) mixed in a fixed pseudo-random order
            up to the size, under one layout area holding every sample's
            layouts. Attributes every few words, type sizes, tab tables,
            running headers and footers, page breaks, justified and centred
            paragraphs, and layouts selected across three windows.
"""

import os
import re
import sys

AREA = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n"
LINE = b"Der Umsatz stieg im dritten Quartal deutlich; die Tabelle zeigt es.\r\n"

# Each sample's layouts, renumbered so that they share one area: the
# number a sample selects -> the number in the mixed document.
RENUMBER = {
    "letter": {1: 1, 2: 2},
    "report_with_tables": {12: 12, 1: 11, 3: 13},
    "justified_essay": {1: 21, 4: 24, 5: 25, 6: 26},
    "many_layouts": {1: 31, 5: 35, 250: 250, 450: 450},
    "headers_and_pages": {1: 41, 2: 42},
}
SELECT = re.compile(rb"^(\.\.LAYOUT|\.\.TWFMT )(\d{3})\r\n", re.M)
DEFINITION = re.compile(rb"^LYT (\d{3});MR([^\r]*)\r([^\r\n]*)\r\n", re.M)


def markup_parts():
    """The samples' bodies, renumbered, and one layout area for them all."""
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "samples"))
    import make_samples  # the samples' own generator: the same documents

    bodies, definitions = [], {}
    for name, numbers in RENUMBER.items():
        whole = getattr(make_samples, name)()
        body, area = whole.split(b"..LYT ++\r\n", 1)
        body = SELECT.sub(lambda m: m.group(1) + b"%03d\r\n" % numbers[int(m.group(2))], body)
        for number, ruler, items in DEFINITION.findall(area):
            definitions[numbers[int(number)]] = b"LYT %03d;MR" % numbers[int(number)] + ruler + b"\r" + items + b"\r\n"
        bodies.append(body)
    area = b"..LYT ++\r\n+++LIFETREE\r\n" + b"".join(definitions[n] for n in sorted(definitions))
    return bodies, area


def markup_block(bodies, size):
    """About `size` bytes of the bodies in a fixed pseudo-random order."""
    state, out, n = 12345, [], 0
    while n < size:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        body = bodies[(state >> 16) % len(bodies)]
        out.append(body)
        n += len(body)
    return b"".join(out)


def main():
    kind, mib, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    size = mib << 20
    with open(path, "wb") as f:
        if kind == "markup":
            bodies, area = markup_parts()
            block = markup_block(bodies, 1 << 20)
            for _ in range(mib):
                f.write(block)
            f.write(area)
            return
        f.write(b"..LAYOUT001\r\n")
        written = 0
        if kind in ("plain", "pages"):
            para = LINE * 7 + b"Ende.\x14\r\n"
            block = para * 50 + (b"..PAGE\r\n" if kind == "pages" else b"")
            while written < size:
                f.write(block)
                written += len(block)
        else:
            byte = b"\x09" if kind == "tabs" else b"\x00"
            block = byte * (1 << 20)
            for _ in range(mib):
                f.write(block)
            f.write(b"\x14\r\n")
        f.write(AREA)


if __name__ == "__main__":
    main()
