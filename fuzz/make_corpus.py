#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Writes the seed corpus: the sample documents and small crafted ones, each
behind a few protocol headers (see protocol_driver.cpp for their layout)."""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus"

# answers (2), mode, save after, restore after and routines, fault routine,
# fault calls (2, the last also the second instance's read size)
HEADERS = {
    "once": bytes([0, 0, 0x00, 0, 0, 3, 0, 0]),
    "para": bytes([0xFF, 0xFF, 0x08, 2, 1, 3, 0, 0]),
    "mixed": bytes([0x55, 0xA5, 0x4D, 3, 2, 3, 0, 0]),
    "goon": bytes([0x0F, 0xF0, 0x82, 1, 5, 3, 0, 0]),
    "no-char-routine": bytes([0xFF, 0xFF, 0x00, 1, 0x41, 3, 0, 0]),
    "char-and-break-only": bytes([0x33, 0x33, 0x08, 2, 0x81, 3, 0, 0]),
    "byte-reads": bytes([0xFF, 0xFF, 0x08, 2, 1, 3, 0, 1]),
    "short-reads": bytes([0x0F, 0x0F, 0x04, 1, 3, 3, 0, 7]),
}
SILENT = bytes([0, 0, 0x00, 0, 0xC0, 3, 0, 0])
FAULTS = {
    "read-fails": bytes([0xFF, 0xFF, 0x10, 0, 0, 0x04 | 0x18, 1, 0]),
    "seek-fails": bytes([0xFF, 0xFF, 0x10, 0, 0, 0x05 | 0x18, 2, 0]),
    "tell-fails": bytes([0xFF, 0xFF, 0x10, 0, 0, 0x02 | 0x08 | 0x20, 0, 3]),
    "read-over-reports": bytes([0xFF, 0xFF, 0x10, 0, 0, 0x00 | 0x18 | 0x40, 1, 0]),
    "seek-fails-twice": bytes([0xFF, 0xFF, 0x10, 0, 0, 0x01 | 0x18 | 0x80, 1, 0]),
    "short-reads-failing": bytes([0x0F, 0x0F, 0x10, 0, 5, 0x00 | 0x18, 6, 0]),
}
# A host that changes its routines or user words inside callbacks: trigger
# and change, first time, then every so many.
CHANGING = {
    "char-swaps": bytes([0xFF, 0xFF, 0x30, 0, 0, 0x00 | 0x04, 3, 5]),
    "char-drops-at-break": bytes([0x00, 0x00, 0x30, 0, 0, 0x01 | 0x08, 0, 1]),
    "words-swap": bytes([0x0F, 0x0F, 0x30, 0, 0, 0x03 | 0x10, 2, 3]),
    "all-change": bytes([0xFF, 0xFF, 0x30, 0, 7, 0x03 | 0x1C, 0, 2]),
}
TAMPER = bytes([0xFF, 0xFF, 0x60, 2, 0, 40, 12, 0x07])

LAYOUTS = (
    b"..LYT ++\r\n+++LIFETREE\r\n"
    b"LYT 001;MR\\01;+0A;+14;/41;\rFJf;LD6;TS12;RP0;\r\n"
    b"LYT 002;MR\\05;#03;<10;!18;,20;.28;/48;\rFJt;BL12;TS10;RP1;\r\n"
    b"LYT 003;MR@05;+08;\rFDt;LD6;FDf;BL10;TS14; LD8;\r\n"
    b"\x1a"
)


def layout_def(n, ruler=b"\\01;+0A;/41;", items=b"FJf;LD6;TS12;"):
    return b"LYT " + n + b";MR" + ruler + b"\r" + items + b"\r\n"


def numbered(selected, defined):
    text = b""
    for n in selected:
        text += b"..LAYOUT" + n + b"\r\n" + b"Text in layout " + n + b".\x14\r\n\r\n"
    area = b"..LYT ++\r\n+++LIFETREE\r\n"
    for i, n in enumerate(defined):
        area += layout_def(n, b"\\%02X;+%02X;/41;" % (i % 9 + 1, i % 30 + 2))
    return text + area + b"\x1a"


CRAFTED = {
    "empty": b"",
    "two-letters": b"AB",
    "layout-area": b"Hello\r\n\x14\r\n..LAYOUT002\r\nWorld\r\n\r\n..LAYOUT003\r\n  x\r\n" + LAYOUTS,
    "twfmt": b"..TWFMT 002\r\nText.\x14\r\n" + LAYOUTS,
    "numbers-low": numbered([b"000", b"199", b"200"], [b"001", b"199", b"200"]),
    "numbers-windows": numbered(
        [b"201", b"250", b"001", b"996", b"450", b"200"], [b"001", b"201", b"250", b"450", b"996", b"997"]
    ),
    "numbers-high": numbered([b"997", b"999", b"-01", b" 12", b"1X0"], [b"996", b"997", b"999", b"1000", b"000"]),
    "ruler-no-cr": b"x\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;+0A;+14;/41",
    "ruler-31-stops": b"a\tb\x08\x04\x03\x08c\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR"
    + b"".join(b"+%02X" % i for i in range(1, 33))
    + b"\rTS12;\r\n",
    "ruler-odd-digits": b"..LAYOUT001\r\nx\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\;;/ZZ;#FF+;\\\xff\xff;\r\n",
    "items-odd": b"y\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;\rFJt;FJx;FJf;FDt;LD0;BL0;LD;TS;RP20;RP19.99;TS1.5.7;"
    + b"RP-3;XX;F;FJ\r\n",
    "items-at-eof": b"z\r\n..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;\rFJt;TS1",
    "unclosed-format": b"abc\x08\x05\x02\x0c\x05def",
    "format-sequences": b"\x08\x05\x02\x0c\x05\x08A\x08\x04\x03\x08B\x08\x08xyz\x08C\x08\x04\x02\x08D\x08\x05\x02\x0c\x06\x08E",
    "unclosed-at-code": b"text\x08",
    "many-tabs": b"\t" * 40 + b"\x08\x04\x03\x08x\r\n" + b"a\t\t\x08\x04\x03\x08b\r\n" + LAYOUTS,
    "attributes": b"\x12\x1c\x1f\x18\x19\x1d bold\x18\x18\x19\x19\r\n\x14\x09\x12more\x12\x14\x00\x16\x07\x0d",
    "attrs-open-at-save": b"\x12\x1c\x1fon\x14\r\nstill\x14\r\nlast\x14",
    "break-at-eof": b"abc\x14",
    "break-then-one": b"abc\x14x",
    "dots": b"..PAGE\r\n..page\r\n..PAX\r\n..HEAD1EL Kopf\r\n..FOOT12ER Fuss\r\n..HEAD3OC x\r\n"
    b"..FOOT7X\r\n..HEADx\r\n...12345678\r\n..X rest\r\ny\rz\r\n...",
    "dots-at-eof": b"..HEAD9O",
    "selection-at-eof": b"..LAYOUT",
    "selection-short": b"..LAYOUT1\r\nswallowed\r\nkept\r\n..LAYOUT00",
    "selection-twice": b"..LAYOUT002\r\n..LAYOUT003\r\ntext\r\n" + LAYOUTS,
    "text-end-variants": b"a\r\n..LYT 12\r\nafter\r\n..LYT ++\r\nmore\r\n+++LIFETREE\r\n",
    "text-end-at-eof": b"..LYT",
    "four-plus": b"t\r\n..LYT ++\r\n++++LIFETREE\r\nLYT 001;MR\\05;\rTS9;\r\n+++LIFETREE\r\nLYT 001;MR\\09;\rTS11;\r\n",
    "no-marker": b"t\r\n+++LIFETREE\r\nLYT 001;MX\\05;\rTS9;\r\nLYT 005;MR\\07;\rTS7;\r\nLYT 001;MR\\02;\r\n",
    "eof-in-index": b"t\r\n+++LIFETREE\r\nLYT 00",
    "blanks-and-indents": b"   abc\r\n      def\r\n\r\n        ghi\x14" + b" " * 20 + b"j\r\n" + LAYOUTS,
    "line-feeds": b"\n\n\nab\n\ncd\n   \n\x14\r\n\n",
    "high-bytes": bytes(range(256)) + b"\r\n" + bytes(range(255, -1, -1)),
    "long-buffer": b"".join(b"Line %04d \x12x\x12\x14\r\n" % i for i in range(300)) + LAYOUTS,
    "long-layout-area": b"..LAYOUT150\r\nx\r\n..LYT ++\r\n" + b"y" * 2100 + b"+++LIFETREE\r\n"
    + b"".join(layout_def(b"%03d" % n) for n in range(1, 201)),
    # Documents whose cost used to grow with the square of their size.
    "no-area-paragraphs": b"".join(b"Paragraph %03d without a semicolon\x14\r\n" % i for i in range(120)),
    "alternating-windows": b"".join(b"..LAYOUT%03d\r\nText %03d.\x14\r\n" % (n, i)
                                    for i, n in enumerate([1, 201, 2, 402] * 20))
    + b"..LYT ++\r\n+++LIFETREE\r\n"
    + b"".join(layout_def(b"%03d" % n) for n in (1, 2, 201, 402)) + b"\x1a",
    # The same with a layout area long against the text, but of few
    # definitions: a switch that scans the area again costs more than the
    # work bound allows.
    "windows-long-area": b"".join(b"..LAYOUT%03d\r\nText %03d.\x14\r\n" % (n, i)
                                  for i, n in enumerate([1, 201, 2, 202] * 20))
    + b"..LYT ++\r\n+++LIFETREE\r\n"
    + b"".join(layout_def(b"%03d" % n) for n in (1, 2, 201, 202))
    + b"".join(b"Line %03d of the layout area, not a definition.\r\n" % i for i in range(100)) + b"\x1a",
    "long-definition": b"Start.\x14\r\n" * 40 + b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\r"
    + b"FJt;FJf;" * 200 + b"TS12;\r\n\x1a",
    "layout-every-paragraph": b"".join(b"..LAYOUT%03d\r\nShort paragraph.\x14\r\n" % (i % 3 + 1)
                                       for i in range(100)) + LAYOUTS,
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.glob("*.bin"):
        old.unlink()
    count = 0

    def write(name, data):
        nonlocal count
        (OUT / (name + ".bin")).write_bytes(data)
        count += 1

    docs = dict(CRAFTED)
    for sample in sorted((ROOT / "samples").glob("*.tw")):
        docs["sample-" + sample.stem] = sample.read_bytes()
    for name, doc in docs.items():
        for hname, header in HEADERS.items():
            write(f"{name}.{hname}", header + doc)
    for name in ("layout-area", "long-buffer", "numbers-windows", "attributes", "dots"):
        for hname, header in FAULTS.items():
            write(f"{name}.{hname}", header + docs[name])
        write(f"{name}.tampered", TAMPER + docs[name])
        write(f"{name}.silent", SILENT + docs[name])
    for name in ("layout-area", "long-buffer", "attributes", "blanks-and-indents", "layout-every-paragraph",
                 "sample-letter"):
        for hname, header in CHANGING.items():
            write(f"{name}.{hname}", header + docs[name])
    print(f"{count} inputs in {OUT.relative_to(ROOT)}", file=sys.stderr)


if __name__ == "__main__":
    main()
