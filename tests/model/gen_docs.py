#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Seeded generator of TotalWord documents for the differential test.

Each document mixes ordinary text with everything the reader treats specially:
8-bit bytes, blanks at line starts, LF and CR LF line ends, empty lines, byte-20
paragraphs, attribute bytes, tabs, specials, dropped control bytes, format
sequences (well-formed, malformed and unclosed), dot commands, layout selection
lines with odd numbers, the end-of-text line and a layout area with definitions
in any order (ruler lines with every marker, item lines with every item, more
than 30 stops, numbers beyond 200). Some documents are cut off anywhere.

Usage: gen_docs.py SEED [OUT_FILE]   (writes the document; without OUT_FILE it
prints it as a Python bytes literal)
       gen_docs.py --layout SEED [OUT_FILE]   (a well-formed document instead,
see layout_document)
"""

import random
import sys

LETTERS = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
PUNCT = b"0123456789,;:!?'\"()-+*/=<>@#$%&[]{}_~|\\^`"
ATTR_BYTES = (18, 28, 29, 31, 24, 25)
DROPPED = (1, 2, 3, 4, 5, 6, 11, 12, 14, 15, 16, 17, 19, 21, 23, 26, 27, 30)
SPECIALS = (0, 7, 9, 13, 22)

LAYOUT_NUMBERS = (1, 2, 3, 4, 5, 7, 9, 10, 12, 42, 99, 150, 198, 199, 200, 201, 202, 250,
                  399, 400, 401, 555, 600, 601, 799, 800, 801, 950, 996, 997, 998, 999, 0)


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.seed = seed
        # Layout numbers this document defines and selects.
        r = self.r
        pool = [1, 2, 3] + r.sample(LAYOUT_NUMBERS, r.randint(1, 8)) + \
            [r.randint(1, 999) for _ in range(r.randint(0, 3))]
        if r.random() < 0.35:
            # Both edges of a window: 200k+200 gets the position of 200k+1.
            k = r.randint(0, 4)
            pool += [200 * k + 1, 200 * k + 200]
        self.layouts = sorted(set(n for n in pool if 0 < n < 997))
        self.crlf = r.random() < 0.4

    # ---- text ----------------------------------------------------------------

    def nl(self):
        r = self.r
        if self.crlf:
            return b"\r\n" if r.random() < 0.9 else b"\n"
        return b"\n" if r.random() < 0.92 else b"\r\n"

    def word(self):
        r = self.r
        x = r.random()
        if x < 0.75:
            return bytes(r.choice(LETTERS) for _ in range(r.randint(1, 9)))
        if x < 0.88:
            return bytes(r.choice(PUNCT) for _ in range(r.randint(1, 3)))
        if x < 0.97:
            return bytes(r.randint(127, 255) for _ in range(r.randint(1, 3)))
        return b"LYT"

    def format_sequence(self):
        r = self.r
        x = r.random()
        if x < 0.25:
            body = bytes([4, 3])
        elif x < 0.45:
            body = bytes([5, 2, r.choice((8, 10, 12, 14, 24, 255, 0, 5)), 5])
        elif x < 0.52:
            body = bytes([5, 2, r.randint(0, 255), r.choice((6, 4, 8))])
        elif x < 0.58:
            body = bytes([4, r.choice((2, 8, 4, 9))])
        elif x < 0.65:
            body = bytes([5, r.choice((1, 3, 8))])
        elif x < 0.72:
            body = bytes([8])  # 8, 8: the second 8 is the code byte
        else:
            body = bytes([r.choice((9, 1, 3, 6, 65, 20, 10))])
        tail = b""
        if r.random() < 0.3:
            tail = self.word()
        if r.random() < 0.15:
            tail += bytes([r.choice((10, 13, 20, 9, 18))])
        closed = r.random() < 0.93
        return bytes([8]) + body + tail + (bytes([8]) if closed else b"")

    def inline(self):
        """One piece of a text line."""
        r = self.r
        x = r.random()
        if x < 0.55:
            return self.word() + (b" " if r.random() < 0.8 else b"")
        if x < 0.65:
            return bytes([r.choice(ATTR_BYTES)])
        if x < 0.73:
            return bytes([9]) * r.randint(1, 3)
        if x < 0.78:
            return bytes([r.choice(SPECIALS)])
        if x < 0.82:
            return bytes([r.choice(DROPPED)])
        if x < 0.90:
            return self.format_sequence()
        if x < 0.95:
            return bytes([20, r.randint(0, 255), r.choice((9, 18, 32, 10, 65, 20, 8))])
        return b" " * r.randint(1, 4)

    def blanks(self):
        r = self.r
        x = r.random()
        if x < 0.6:
            return b""
        if x < 0.97:
            return b" " * r.randint(1, 12)
        return b" " * r.randint(225, 240)

    def number_bytes(self):
        r = self.r
        x = r.random()
        if x < 0.6:
            return b"%03d" % r.choice(self.layouts)
        if x < 0.75:
            return b"%03d" % r.choice(LAYOUT_NUMBERS)
        return r.choice((b"1\r\n", b"7\n", b" 5 ", b"-03", b"+12", b"abc", b"1\x003",
                         b"\xff12", b"01", b"\t42", b"0000", b"-99", b" -1", b"12x", b""))

    def selection_line(self):
        r = self.r
        kw = b"..LAYOUT" if r.random() < 0.6 else b"..TWFMT "
        rest = b""
        if r.random() < 0.3:
            rest = b" " + self.word()
        return kw + self.number_bytes() + rest + self.nl()

    def dot_line(self):
        r = self.r
        x = r.random()
        align = bytes([r.choice(b"LRCAMlrcamXx1 \r")])
        if x < 0.12:
            cmd = r.choice((b"PAGE", b"page", b"PaGe", b"PAX", b"P", b"pAg"))
        elif x < 0.45:
            word = r.choice((b"HEAD", b"head", b"FOOT", b"Foot", b"HEX", b"FOX", b"HE"))
            digits = b"".join(bytes([r.choice(b"0123456789")]) for _ in range(r.randint(0, 3)))
            term = bytes([r.choice(b"OoEeX \r7")])
            cmd = word + digits + term + align
        elif x < 0.58:
            cmd = b"." + bytes(r.choice(b"abc \r\x14\x12\x08") for _ in range(r.randint(0, 10)))
        elif x < 0.68:
            cmd = r.choice((b"LAYOU", b"LYT", b"LYT+", b"TWFMT", b"LAYOUT"))
        elif x < 0.75:
            cmd = b""
        else:
            cmd = bytes([r.choice(b"XxQz9 .\x12")])
        text = b""
        if r.random() < 0.6:
            text = b" ".join(self.word() for _ in range(r.randint(1, 4)))
            if r.random() < 0.3:
                text += bytes([13]) + self.word()
        return b".." + cmd + text + self.nl()

    def text_line(self):
        r = self.r
        line = self.blanks()
        if r.random() < 0.08:
            line += b"." + self.word()
        for _ in range(r.randint(0, 10)):
            line += self.inline()
        return line + self.nl()

    def long_paragraph(self):
        # More than 32767 characters: the per-call character count wraps.
        return b"x" * 32770 + self.nl() + b"y" + self.nl() + self.nl()

    def text(self):
        r = self.r
        parts = []
        n_lines = r.randint(0, 40)
        for _ in range(n_lines):
            x = r.random()
            if x < 0.55:
                parts.append(self.text_line())
            elif x < 0.68:
                parts.append(self.nl())  # empty line
            elif x < 0.80:
                parts.append(self.blanks() + self.selection_line())
            elif x < 0.93:
                parts.append(self.blanks() + self.dot_line())
            else:
                parts.append(self.blanks() + bytes([20, 10, 10]) + self.text_line())
        if r.random() < 0.01:
            parts.insert(r.randint(0, len(parts)), self.long_paragraph())
        return b"".join(parts)

    # ---- layout area -----------------------------------------------------------

    def hexcol(self):
        r = self.r
        x = r.random()
        if x < 0.85:
            return b"%02X" % r.randint(0, 0x60)
        if x < 0.9:
            return b"%02x" % r.randint(0, 0xFF)
        if x < 0.95:
            return bytes([r.randint(0, 255), r.randint(0, 255)])
        return r.choice((b"1", b"", b"FF", b"E4", b"\r1"))

    def ruler(self):
        r = self.r
        out = b""
        if r.random() < 0.8:
            out += b"\\" + self.hexcol() + b";"
        if r.random() < 0.7:
            out += b"/" + self.hexcol() + b";"
        if r.random() < 0.4:
            # Some first-line indents wrap below zero (columns above 227).
            col = b"%02X" % r.randint(0xE4, 0xFF) if r.random() < 0.2 else self.hexcol()
            out += b"#" + col + b";"
        n_stops = r.choice((0, 1, 2, 3, 5, 8, 12, 29, 30, 31, 34)) if r.random() < 0.9 else r.randint(0, 40)
        for _ in range(n_stops):
            m = bytes([r.choice(b"+<!,.")])
            x = r.random()
            if x < 0.7:
                out += m + self.hexcol() + b";"
            elif x < 0.8:
                out += m + self.hexcol()  # next marker lost as the third byte
            elif x < 0.85:
                out += m + b";"
            elif x < 0.9:
                out += m + self.hexcol() + b"x"
            else:
                out += bytes([r.choice(b"@ -x\n")]) + self.hexcol() + b";"
        if r.random() < 0.2:
            out += b"@" + self.hexcol() + b";"
        items = list(out.split(b";"))
        if r.random() < 0.2:
            r.shuffle(items)
            out = b";".join(items)
        return out + b"\r"

    def number(self):
        r = self.r
        x = r.random()
        if x < 0.6:
            return b"%d" % r.choice((6, 12, 10, 8, 1, 2, 3, 24, 0))
        if x < 0.8:
            return b"%d.%d" % (r.randint(0, 30), r.randint(0, 99))
        return r.choice((b"", b".", b"-3", b"+2", b"1.5.7", b"19.99", b"20", b"99999999999",
                         b"12.257", b"x", b"0.0", b"3000000", b"1999"))

    def item(self):
        r = self.r
        x = r.random()
        if x < 0.12:
            return b"FJ" + bytes([r.choice(b"ttffx;")]) + (b";" if r.random() < 0.9 else b"")
        if x < 0.2:
            return b"FD" + bytes([r.choice(b"tfx")]) + b";"
        if x < 0.35:
            return b"LD" + self.number() + r.choice((b";", b" ;", b";"))
        if x < 0.45:
            return b"BL" + self.number() + b";"
        if x < 0.62:
            return b"TS" + self.number() + b";"
        if x < 0.75:
            return b"RP" + self.number() + b";"
        if x < 0.8:
            return b"F" + bytes([r.choice(b"XqT")])
        if x < 0.85:
            return b" "
        if x < 0.9:
            return bytes([r.choice(b"LBTRX")]) + bytes([r.choice(b"XY;\r")]) + b";"
        if x < 0.93:
            return b";"
        return b"LU" + self.number() + b";"

    def item_line(self):
        r = self.r
        out = b"".join(self.item() for _ in range(r.randint(0, 7)))
        return out + b"\r"

    def definition(self, n):
        r = self.r
        x = r.random()
        marker = b";MR" if x < 0.85 else r.choice((b";LU", b";mr", b";M", b"MR;"))
        sep = b" " if r.random() < 0.9 else bytes([r.choice(b"x0\t")])
        num = b"%03d" % n if r.random() < 0.93 else r.choice((b" %d" % (n % 100), b"%d" % (n % 10) + b"  "))
        body = self.ruler() + (b"\n" if r.random() < 0.2 else b"") + self.item_line()
        return b"LYT" + sep + num + marker + body + (b"\n" if r.random() < 0.8 else b"")

    def layout_area(self):
        r = self.r
        out = b""
        if r.random() < 0.1:
            out += b"++++LIFETREE\n"  # not recognised
        if r.random() < 0.1:
            out += b"++LIFETREE+++LIFETRE\n"
        out += b"+++LIFETREE" + self.nl()
        defs = list(self.layouts)
        for _ in range(r.randint(0, 3)):
            defs.append(r.choice(self.layouts + [0, 200, 400, 997, 998]))
        if r.random() < 0.6:
            r.shuffle(defs)
        else:
            defs.sort()
        if r.random() < 0.2:
            # Stopping numbers towards the end, not at once.
            defs.append(r.choice((997, 998, 999)))
            defs.append(r.choice(self.layouts))
        for n in defs:
            if r.random() < 0.05:
                out += b"LLYT 00" + b"%d" % (n % 10) + b";MR\\05\r\r"
            if r.random() < 0.03:
                out += bytes([26])
            out += self.definition(n)
        return out

    # ---- whole document ---------------------------------------------------------

    def end_line(self):
        r = self.r
        return r.choice((b"..LYT ++" + b"+" * r.randint(0, 2), b"..LYT 001", b"..LYT ", b"..LYT +x"))

    SOUP = (b"..LAYOUT", b"..TWFMT ", b"..LYT ++", b"..LYT ", b"..", b".", b"...", b"+++LIFETREE",
            b"+", b"LYT ", b"LYT", b";MR", b";", b"\r", b"\n", b"\r\n", b" ", b"   ", b"\t", b"\x08",
            b"\x14", b"\x12", b"\x18", b"\x19", b"\x1c", b"\x1d", b"\x1f", b"\x00", b"\x16", b"\x1a",
            b"\x07", b"\x0d", b"\x04\x03", b"\x05\x02", b"\x05", b"PAGE", b"HEAD", b"FOOT", b"head",
            b"O", b"E", b"C", b"R", b"L", b"\\", b"/", b"#", b"@", b"<", b"!", b",", b"FJt", b"FJf",
            b"FDt", b"FDf", b"LD", b"BL", b"TS", b"RP", b"0", b"1", b"2", b"5", b"9", b"12", b"A0", b"FF",
            b"001", b"002", b"200", b"201", b"250", b"996", b"997", b"abc", b"xyz", b"\xe9", b"\xff")

    def soup(self):
        """Random runs of meaningful tokens: combinations no grammar would make."""
        r = self.r
        out = b""
        for _ in range(r.randint(1, 300)):
            t = r.choice(self.SOUP)
            if r.random() < 0.15:
                t = b"%03d" % r.choice(self.layouts)
            out += t
        return out

    def document(self):
        r = self.r
        if r.random() < 0.2:
            doc = self.soup()
            if r.random() < 0.5:
                doc += b"..LYT ++\n" + self.layout_area() + self.soup()
            return doc
        doc = self.text()
        if r.random() < 0.85:
            doc += self.end_line() + self.nl()
            doc += self.layout_area()
        elif r.random() < 0.5:
            doc += self.layout_area()  # a layout area with no end-of-text line
        if r.random() < 0.08:
            doc += self.text()  # text after the layout area
        if r.random() < 0.12:
            # Large documents: the layout area and the lines around it cross
            # the 2048-byte boundaries of the reader's buffer.
            filler = self.text()
            while len(filler) < r.randint(2000, 9000):
                filler += self.text_line()
            cut = doc.find(b"..LYT ")
            cut = cut if cut >= 0 else len(doc)
            doc = doc[:cut] + filler + doc[cut:]
        if r.random() < 0.3 and doc:
            x = r.random()
            if x < 0.5:
                # Most cuts land in the layout area, where more can end early.
                start = doc.find(b"+++LIFETREE")
                doc = doc[:r.randint(max(start, 0), len(doc))]
            else:
                doc = doc[:r.randint(0, len(doc))]
        return doc


def generate(seed):
    return Gen(seed).document()


# ---- well-formed documents of many layouts ------------------------------------


class LayoutGen:
    """Documents as a writer of the time made them, to compare how formats
    lay out their lines: prose in layouts of every kind of indent (first-line,
    hanging, right), justified and not, tab stops of every kind with rows of
    figures on them, an indent set at a tab within a paragraph, words longer
    than a line, leading blanks, attributes, hard spaces and the document's
    hyphen, running headers and footers of every alignment, page breaks, and
    now and then a type size other than 12 points or double spacing. Every
    page stays well within a sheet."""

    WORDS = (b"der die das und oder aber wenn weil denn doch noch schon nur auch sehr viel wenig mehr "
             b"Brief Angebot Zeile Spalte Tabelle Bericht Kunde Preis Menge Umsatz Quartal Region Datei "
             b"Programm Drucker Papier Seite Absatz Layout Lineal Tabulator Einzug Rand Schrift "
             b"schreiben lesen drucken senden zeigen bleiben stehen gehen kommen finden halten "
             b"neu alt gut klein gross lang kurz breit schmal hoch tief rechts links oben unten "
             b"a I, am im zum zur vom beim bis seit 1991 3/91 12,5 +8 % (siehe) Nr. z.B. usw.").split()
    UMLAUT_WORDS = (b"f\x81r", b"\x81ber", b"M\x84rz", b"Gr\x81\xe1e", b"sch\x94n", b"Caf\x82", b"Fa\x87ade")
    LONG = b"Donaudampfschifffahrtsgesellschaftskapitaenswitwenrentenauszahlungsstelle"

    def __init__(self, seed):
        self.r = random.Random(seed)
        self.defs = {}  # layout number: (ruler, items, stops as [(marker, column)])
        self.page_lines = 0
        self.overlong = self.r.random() < 0.2  # words wider than any line, in a few documents

    # ---- layouts ----

    def layout(self, number, kind):
        r = self.r
        left = r.choice((0, 0, 0, 4, 10, 15))
        right_col = r.choice((0x41, 0x41, 0x41, 0x41, 0x3C, 0x37, 0x46, 0x4B))
        first = 0
        if kind == "first":
            first = r.choice((2, 4, 5, 8))
        elif kind == "wrapped":
            first = r.randint(0xE4, 0xFF)  # wraps below zero: before column 0
        elif kind == "hanging":
            # Items whose lines after the first start at the stop their tab
            # reached (the indent sequence after it).
            self.defs[number] = self.hanging(left, right_col)
            return
        stops = []
        if kind in ("tabs", "rows"):
            # Mostly columns wide enough for their cells; now and then too
            # narrow, so that cells run into the next stop.
            narrow = r.random() < 0.15
            c = left
            for _ in range(r.randint(2, 5)):
                c += r.randint(6, 10) if narrow else r.randint(12, 16)
                if c >= right_col - 2:
                    break
                stops.append((bytes([r.choice(b"+<!,.")]), c))
        elif r.random() < 0.4:
            stops = [(b"+", c) for c in (left + 10, left + 20) if c < right_col]
        ruler = b"\\%02X;" % (left + 1)
        if first:
            ruler += b"#%02X;" % (first & 0xFF)
        for marker, c in stops:
            ruler += marker + b"%02X;" % c
        ruler += b"/%02X;" % right_col
        justify = kind == "justified" or (kind == "first" and r.random() < 0.5)
        items = b"FJt;" if justify else b"FJf;"
        items += b"LD6;"
        size = 12 if r.random() < 0.97 else r.choice((10, 14))
        items += b"TS%d;" % size
        items += b"RP1;" if r.random() < 0.15 else b"RP0;"
        self.defs[number] = (ruler, items, stops, size)

    def hanging(self, left, right_col):
        r = self.r
        stop = left + r.choice((3, 4, 5, 6))
        ruler = b"\\%02X;+%02X;/%02X;" % (left + 1, stop, right_col)
        items = b"FJt;" if r.random() < 0.5 else b"FJf;"
        return ruler, items + b"LD6;TS12;RP0;", [(b"+", stop)], 12

    # ---- text ----

    def word(self):
        r = self.r
        x = r.random()
        if x < 0.08:
            w = r.choice(self.UMLAUT_WORDS)
        elif x < 0.09:
            w = self.LONG[:r.randint(20, 50)]  # too long for the rest of most lines
        elif x < 0.0925 and self.overlong:
            w = self.LONG + self.LONG[:r.randint(1, 30)]  # wider than any line
        else:
            w = r.choice(self.WORDS)
        y = r.random()
        if y < 0.04:
            w = attr(r.choice((18, 28, 31, 29)), w)
        elif y < 0.05:
            w = w + b"\x16" + r.choice(self.WORDS)  # the document's hyphen
        elif y < 0.06:
            w = w + b"\x00" + r.choice(self.WORDS)  # a hard space
        return w

    def prose(self, lines):
        """Lines of a paragraph, each ended by CR LF, the last by byte 20."""
        r = self.r
        out = b""
        for i in range(lines):
            lead = b" " * r.randint(1, 6) if i == 0 and r.random() < 0.1 else b""
            text = b" ".join(self.word() for _ in range(r.randint(3, 11)))
            out += lead + text + (b"\x14\r\n" if i == lines - 1 else b"\r\n")
        return out

    def cell(self, marker):
        r = self.r
        if marker in (b",", b"."):
            whole = b"%d" % r.randint(0, 9999)
            return whole + marker + b"%0*d" % (r.randint(1, 2), r.randint(0, 99)) if r.random() < 0.9 else whole
        if marker == b"<":
            return b"%d" % r.randint(1, 99999)
        return r.choice(self.WORDS)

    def row(self, stops):
        r = self.r
        cells = [r.choice(self.WORDS)] + [self.cell(m) for m, _ in stops]
        if r.random() < 0.2:
            cells = cells[:r.randint(1, len(cells))]
        return b"\t".join(cells) + b"\x14\r\n"

    def indented_at_tab(self, item=None):
        """A paragraph whose lines after the first start at the stop a tab
        reached, by the indent sequence after that tab."""
        r = self.r
        head = item if item is not None else b" ".join(self.word() for _ in range(r.randint(1, 3)))
        rest = b" ".join(self.word() for _ in range(r.randint(8, 30)))
        return head + b"\t\x08\x04\x03\x08" + rest + b"\x14\r\n"

    def select(self, number):
        return b"..LAYOUT%03d\r\n" % number

    def running(self, page):
        r = self.r
        out = b""
        if r.random() < 0.7:
            align = bytes([r.choice(b"LRC")])
            out += b"..HEAD%dE" % r.randint(1, 3) + align + b" " + b" ".join(self.word() for _ in range(r.randint(1, 5))) + b"\r\n"
        if r.random() < 0.7:
            align = bytes([r.choice(b"LRC")])
            out += b"..FOOT%dE" % r.randint(1, 3) + align + b" Seite %d\r\n" % page
        return out

    def document(self):
        r = self.r
        kinds = ["plain", "first", "hanging", "justified", "tabs", "rows"]
        numbers = list(range(1, 8))
        extra = "wrapped" if r.random() < 0.1 else r.choice(kinds)
        for n, kind in zip(numbers, kinds + [extra]):
            self.layout(n, kind)
        kind_of = dict(zip(numbers, kinds + [extra]))
        item = 0
        out = b""
        page = 1
        if r.random() < 0.8:
            out += self.running(page)
        budget = 30  # lines of text a page holds here, well within a sheet
        used = 0
        for _ in range(r.randint(4, 14)):
            n = r.choice(numbers)
            ruler, items, stops, size = self.defs[n]
            spacing = 2 if b"RP1" in items else 1
            out += self.select(n)
            x = r.random()
            if kind_of[n] == "hanging":
                item += 1
                block = b"".join(self.indented_at_tab(b"%d." % (item + k)) for k in range(r.randint(1, 3)))
                lines = 4 * block.count(b"\x14")
            elif stops and (kind_of[n] == "rows" or x < 0.3):
                block = b"".join(self.row(stops) for _ in range(r.randint(2, 6)))
                if r.random() < 0.4:
                    # Column heads, set off.
                    a = r.choice((18, 28))
                    block = b"\t".join(attr(a, r.choice(self.WORDS)) for _ in range(len(stops) + 1)) + b"\x14\r\n" + block
                lines = block.count(b"\x14")
            elif stops and x < 0.5:
                block = self.indented_at_tab()
                lines = 4
            else:
                k = r.randint(1, 6)
                block = self.prose(k)
                lines = 2 * k
            if used + lines * spacing > budget:
                page += 1
                out += b"..PAGE\r\n"
                if r.random() < 0.5:
                    # A running header or footer takes the text up to the
                    # next break: the layout line ends it.
                    out += self.running(page) + self.select(n)
                used = 0
            out += block
            used += lines * spacing
            if r.random() < 0.5:
                out += b"\r\n"  # an empty line
                used += spacing
        out += b"..LYT ++\r\n+++LIFETREE\r\n"
        for n in sorted(self.defs):
            ruler, items, _, _ = self.defs[n]
            out += b"LYT %03d;MR" % n + ruler + b"\r" + items + b"\r\n"
        return out


def attr(byte, text):
    return bytes([byte]) + text + bytes([byte])


def layout_document(seed):
    return LayoutGen(seed).document()


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if argv[1] == "--layout":
        argv = argv[1:]
        doc = layout_document(int(argv[1]))
    else:
        doc = generate(int(argv[1]))
    if len(argv) > 2:
        with open(argv[2], "wb") as f:
            f.write(doc)
    else:
        print(repr(doc))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
