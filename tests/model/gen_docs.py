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


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    doc = generate(int(argv[1]))
    if len(argv) > 2:
        with open(argv[2], "wb") as f:
            f.write(doc)
    else:
        print(repr(doc))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
