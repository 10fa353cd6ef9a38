#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Documents for twview's memory benchmark, written in blocks.

Usage: make_twview_documents.py KIND MIB FILE
  plain     paragraphs of about 500 bytes, no page break
  pages     the same with a page break every 50 paragraphs
  tabs      one paragraph of MIB MiB of tabs
  zeros     one paragraph of MIB MiB of byte 0 (no-break spaces)
"""

import sys

AREA = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n"
LINE = b"Der Umsatz stieg im dritten Quartal deutlich; die Tabelle zeigt es.\r\n"


def main():
    kind, mib, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    size = mib << 20
    with open(path, "wb") as f:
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
