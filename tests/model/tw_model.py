#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Reference model of the TotalWord reader, written independently of the library.

Given the bytes of a document and the answers a host gives to paragraph breaks,
it produces the output calls of the filter in the trace format of the shared
test host ("SOOutChar 65", "SOOutBreak 1 0", "SOOutTabStop 1 0 0 1440", ...),
with a line "VwStreamRead -> R" after each read. The protocol driven is the one
of trace_dump (see run_protocol), so the two traces can be compared line by line.

Integer widths follow the record: 16-bit fields wrap and sign-extend, 32-bit
sums are taken modulo 2**32 and converted, every output argument is printed as
a signed 32-bit number (SOOutTypeSize as unsigned).

Usage: tw_model.py FILE [--answer N | --answer-pattern P] [--restore N] [--fresh]
                        [--max-reads N] [--after-end N]
"""

import sys


def s16(x):
    return ((x + 0x8000) & 0xFFFF) - 0x8000


def s8(x):
    return ((x + 0x80) & 0xFF) - 0x80


def u16(x):
    return x & 0xFFFF


def u32(x):
    return x & 0xFFFFFFFF


def i32(x):
    return ((x + 0x80000000) & 0xFFFFFFFF) - 0x80000000


def cdiv(a, b):
    """C division of two signed numbers: truncated towards zero."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


C_SPACE = frozenset((9, 10, 11, 12, 13, 32))


def c_atoi(values):
    """Decimal conversion of a zero-terminated byte string (low 8 bits)."""
    s = []
    for b in values:
        if b == 0:
            break
        s.append(b)
    i, n = 0, len(s)
    while i < n and s[i] in C_SPACE:
        i += 1
    neg = False
    if i < n and s[i] in (43, 45):
        neg = s[i] == 45
        i += 1
    v = 0
    while i < n and 48 <= s[i] <= 57:
        v = v * 10 + s[i] - 48
        i += 1
    return -v if neg else v


class CharFile:
    """The buffered reader as seen through its read rule, tell and seek.

    The buffer itself changes no byte that is read, so a position is enough:
    reading at or past the end yields -1 and leaves the position where it is.
    """

    __slots__ = ("data", "pos", "size")

    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.size = len(data)

    def read(self):
        p = self.pos
        if p < self.size:
            self.pos = p + 1
            return self.data[p]
        return -1

    def tell(self):
        return self.pos

    def seek(self, offset):
        self.pos = u32(offset)

    def unread(self):
        self.pos -= 1


class Answers:
    """Answers to SOOutBreak kind 1, cycling through a pattern of digits."""

    def __init__(self, pattern):
        self.pattern = [int(c) for c in pattern] or [0]
        self.count = 0

    def next(self):
        a = self.pattern[self.count % len(self.pattern)]
        self.count += 1
        return a


class EndCall(Exception):
    def __init__(self, result):
        super().__init__(result)
        self.result = result


ATTR_CODES = (2, 12, 4, 11, 10, 8)
# Byte 20 switches attributes off in this order: (code, flag index).
ATTR_OFF_ORDER = ((11, 3), (10, 4), (4, 2), (8, 5), (2, 0), (12, 1))
CONTROL_BYTES = frozenset((0, 7, 8, 9, 13, 18, 20, 22, 24, 25, 28, 29, 31))
STOP_MARKERS = frozenset((43, 60, 33, 44, 46))
RULER_MARKERS = frozenset((43, 60, 33, 44, 46, 35, 92, 47, 64))
ALIGN_LETTERS = frozenset(b"LRCAMlrcam")
TAB_KIND = {43: (1, 0), 60: (2, 0), 33: (3, 0), 44: (4, 44), 46: (4, 46)}

SAVE_FIELDS = ("seek_pos", "attr_on", "dot_seen", "layout_num", "left_indent", "right_edge",
               "justify", "align", "type_size", "line_height", "spacing", "first_read")


class Reader:
    """One filter instance over one document (VwAllocProc .. VwStreamOpen)."""

    def __init__(self, data, answers, out):
        self.cf = CharFile(data)
        self.answers = answers
        self.out = out
        self.saw_kind2 = False
        self.layout_pos = [0] * 200
        self.window_pos = [0] * 5
        self.stream_open()

    # ---- open, save, restore -------------------------------------------------

    def stream_open(self):
        self.seek_pos = 0
        self.attr_on = [0] * 6
        self.dot_seen = 0
        self.layout_num = 1
        self.left_indent = 0
        self.right_edge = 9360
        self.justify = 0
        self.align = 1
        self.type_size = 0
        self.line_height = 240
        self.spacing = 120
        self.first_read = 1
        self.layout_base = 0
        self.tab_list = [-1] * 64
        self.first_indent = 0
        self.index_built = False

    def save(self):
        """VwStreamTell then VwGetData."""
        self.seek_pos = self.cf.tell()
        return {f: (list(v) if isinstance(v, list) else v)
                for f in SAVE_FIELDS for v in (getattr(self, f),)}

    def restore(self, block):
        """VwSetData then VwStreamSeek."""
        for f, v in block.items():
            setattr(self, f, list(v) if isinstance(v, list) else v)
        if not self.first_read and not self.index_built:
            self.build_index_silently()
        self.window_check()
        self.cf.seek(self.seek_pos)

    # ---- output --------------------------------------------------------------

    def emit(self, name, *args):
        self.out.append(name + "".join(" %d" % i32(a) for a in args))

    def char_kind(self, b):
        self.out.append("SOOutCharKind %d 6" % b)

    def break1(self):
        """SOOutBreak (1, 0); true when the host answered 1."""
        self.out.append("SOOutBreak 1 0")
        return self.answers.next() == 1

    def break2(self):
        self.out.append("SOOutBreak 2 0")
        self.saw_kind2 = True

    def type_size_out(self):
        self.out.append("SOOutTypeSize %d" % u16(self.type_size))

    def spacing_out(self):
        self.emit("SOOutSpacing", 3, u32(self.line_height * self.spacing) // 120, 0, 0)

    # ---- the read ------------------------------------------------------------

    def stream_read(self):
        try:
            self._read()
        except EndCall as e:
            return e.result
        raise AssertionError("a read ends only through EndCall")

    def _read(self):
        cf = self.cf
        self.char_mode = 16
        self.line_start = 1
        self.tab_count = 0
        self.line_chars = 0
        self.reuse = 0
        self.call_start()
        for i, code in enumerate(ATTR_CODES):
            if self.attr_on[i]:
                self.emit("SOOutAttr", code, 1)
        self.emit("SOOutAlign", self.align)
        self.cur = cf.read()
        out = self.out
        while True:
            if self.line_start:
                self.first_line_form()
            c = self.cur
            if c >= 32:
                if self.char_mode == 16:
                    out.append("SOOutChar %d" % c)
                else:
                    out.append("SOOutCharKind %d 6" % c)
                self.line_chars = s16(self.line_chars + 1)
            elif c == -1:
                self.break2()
                raise EndCall(-1)
            elif c == 10:
                self.line_feed_form()
            elif c in CONTROL_BYTES:
                self.control(c)
            if not self.reuse:
                self.cur = cf.read()
            self.reuse = 0

    def call_start(self):
        cf = self.cf
        if self.first_read:
            cf.seek(0)  # the layout area is looked for from the start of the file
            self.get_ruler_info()
            self.emit("SOOutMargins", 0, 12240)
            self.first_read = 0
            self.seek_pos = 0
            cf.seek(0)
            self.get_them_tabs(self.layout_num)
            self.emit("SOOutAlign", 1)
            self.align = 1
            self.type_size_out()
            self.spacing_out()
        else:
            if not self.index_built:
                self.build_index_silently()
            self.seek_pos = cf.tell()
            self.type_size_out()
            self.get_them_tabs(self.layout_num)

    # ---- line starts ---------------------------------------------------------

    def first_line_form(self):
        cf = self.cf
        self.line_start = 0
        if self.cur == 32:
            pos = 0
            while True:
                self.cur = cf.read()
                if self.cur != 32:
                    break
                pos = s16(pos + 144)
                if u32(pos) > self.left_indent and pos > self.first_indent:
                    self.out.append("SOOutChar 32")
        self.keyword_test()
        self.dot_test()

    def line_feed_form(self):
        cf = self.cf
        self.tab_count = 0
        if self.line_chars > 0:
            self.out.append("SOOutChar 32")
        else:
            if self.break1():
                raise EndCall(0)
            self.line_start = 1
            self.line_chars = 0
        c = cf.read()
        while c == 32:
            c = cf.read()
        self.cur = c
        self.reuse = 1
        self.keyword_test()
        self.dot_test()

    def keyword_test(self):
        cf = self.cf
        note = cf.tell()
        cand = bytes([self.cur & 0xFF] + [cf.read() & 0xFF for _ in range(7)])
        if cand == b"..LAYOUT" or cand == b"..TWFMT ":
            self.selection_line(cand)
        elif cand == b"..LYT ++" or cand[:6] == b"..LYT ":
            self.break2()
            raise EndCall(0)
        else:
            cf.seek(note)

    def selection_line(self, cand):
        cf = self.cf
        for b in cand:
            self.char_kind(b)
        digits = [cf.read() & 0xFF for _ in range(3)]
        for b in digits:
            if b == 0:
                break
            self.char_kind(u16(s8(b)))
        self.layout_num = s16(c_atoi(digits))
        while True:
            b = cf.read()
            if b == 10 or b == -1:
                break
        self.seek_pos = cf.tell()
        self.window_check()
        cf.seek(self.seek_pos)
        if self.break1():
            raise EndCall(0)
        self.get_them_tabs(self.layout_num)
        self.cur = cf.read()

    def dot_test(self):
        cf = self.cf
        note = cf.tell()
        second = cf.read()
        if self.cur == 46 and second == 46:
            if self.dot_command():
                self.char_mode = 6
            self.cur = cf.read()
        else:
            cf.seek(note)

    # ---- in-line control codes -------------------------------------------------

    def toggle(self, idx):
        v = self.attr_on[idx] = 1 - self.attr_on[idx]
        self.emit("SOOutAttr", ATTR_CODES[idx], v)

    def control(self, c):
        cf = self.cf
        if c == 0:
            self.emit("SOOutSpecial", 6, 1)
        elif c == 8:
            self.format_sequence()
        elif c == 9:
            self.tab_count = s16(self.tab_count + 1)
            self.emit("SOOutSpecial", 1, 1)
        elif c == 13:
            self.char_mode = 16
        elif c == 18:
            self.toggle(0)
        elif c == 20:
            self.tab_count = 0
            self.line_start = 1
            self.line_chars = 0
            self.char_mode = 16
            cf.read()
            cf.read()
            for code, idx in ATTR_OFF_ORDER:
                if self.attr_on[idx]:
                    self.attr_on[idx] = 0
                    self.emit("SOOutAttr", code, 0)
            self.dot_seen = 0
            if self.break1():
                raise EndCall(0)
        elif c == 22:
            self.emit("SOOutSpecial", 3, 2)
        elif c == 24:
            if self.attr_on[4]:
                self.attr_on[4] = 0
                self.emit("SOOutAttr", 10, 0)
            else:
                self.toggle(3)
        elif c == 25:
            if self.attr_on[3]:
                self.attr_on[3] = 0
                self.emit("SOOutAttr", 11, 0)
            else:
                self.toggle(4)
        elif c == 28:
            self.toggle(1)
        elif c == 29:
            self.toggle(5)
        elif c == 31:
            self.toggle(2)
        # 7: nothing

    def stop_position(self, k):
        """Position of stop k (from 1) of tab_list; 0 for a stop that does not exist."""
        if k < 1:
            return 0
        for i in range(32):
            p = self.tab_list[2 * i]
            if p == -1:
                return 0
            if i + 1 == k:
                return p
        return 0

    def format_sequence(self):
        cf = self.cf
        code = cf.read()
        self.cur = code
        if code == 4:
            if cf.read() == 3:
                p = self.stop_position(self.tab_count)
                self.emit("SOOutIndents", u32(self.left_indent + p),
                          u32(12240 - self.right_edge),
                          u32(self.left_indent + self.first_indent))
        elif code == 5:
            if cf.read() == 2:
                x = cf.read()
                if cf.read() == 5:
                    self.type_size = u16(x)
                    self.type_size_out()
        while True:
            b = cf.read()
            if b == 8 or b == -1:
                break

    # ---- dot commands --------------------------------------------------------

    def echo(self, b):
        if b != -1:
            self.char_kind(b)

    def match_word(self, rest):
        """Echoes the letters of `rest` as long as they match; false at the first mismatch."""
        cf = self.cf
        for letter in rest:
            b = cf.read()
            if b == letter or b == letter + 32:
                self.char_kind(b)
            else:
                return False
        return True

    def dot_command(self):
        cf = self.cf
        self.char_kind(46)
        self.char_kind(46)
        c = cf.read()
        if c == 46:
            self.char_kind(46)
            for _ in range(8):
                self.echo(cf.read())
            self.dot_seen = 1
            return 0
        if c in (80, 112):
            self.char_kind(c)
            if self.match_word(b"AGE"):
                self.emit("SOOutSpecial", 4, 1)
            return 1
        if c in (72, 104) or c in (70, 102):
            self.char_kind(c)
            if not self.match_word(b"EAD" if c in (72, 104) else b"OOT"):
                return 1
            t = cf.read()
            while 48 <= t <= 57:
                self.char_kind(t)
                t = cf.read()
            self.echo(t)
            if t in (79, 111, 69, 101):
                note = cf.tell()
                a = cf.read()
                if a in ALIGN_LETTERS:
                    self.char_kind(a)
                else:
                    cf.seek(note)
                self.emit("SOOutAlign", 2 if a in (82, 114) else 3 if a in (67, 99) else 1)
            self.dot_seen = 1
            return 0
        self.echo(c)
        return 1

    def get_num(self):
        cf = self.cf
        whole = dec = count = 0
        while True:
            b = cf.read() & 0xFFFF
            if 48 <= b <= 57:
                d = b - 48
                if count == 0:
                    whole = u32(whole * 10 + d)
                elif count >= 2:
                    count -= 1
                    dec = u32(dec * 10 + d)
            elif b == 46:
                count = 3
            elif b == 43 or b == 45:
                pass
            else:
                if b == 59:
                    cf.unread()
                break
        r = u32(whole * 100)
        if count == 2:
            r = u32(r + dec * 10)
        elif count == 1:
            r = u32(r + dec)
        return r

    # ---- layouts -------------------------------------------------------------

    def window_check(self):
        n, base = self.layout_num, self.layout_base
        if base < n <= base + 200:
            return
        if 1 <= n <= 999:
            k = (n - 1) // 200
            self.layout_base = 200 * k
            self.cf.seek(self.window_pos[k])
            self.store_ruler_seeks()

    def skip_item(self, last):
        if last == 59:
            return
        cf = self.cf
        while True:
            b = cf.read()
            if b == 59 or b == -1:
                return

    def get_them_tabs(self, layout):
        cf = self.cf
        idx = layout - self.layout_base - 1
        if not 0 <= idx <= 199:
            # No such layout: nothing announced, no stops and no first
            # indent left over (a save block could not bring them back).
            self.first_indent = 0
            self.tab_list[0] = self.tab_list[1] = -1
            cf.seek(self.seek_pos)
            return
        self.first_indent = 0
        cf.seek(self.layout_pos[idx])
        # Ruler line.
        stops = []
        indents = False
        while True:
            b = cf.read()
            if b == 13 or b == -1:
                break
            if len(stops) == 30:
                break
            if b not in RULER_MARKERS:
                continue
            digits = []
            for _ in range(3):
                x = cf.read()
                if x == 59:
                    break
                if len(digits) < 2:
                    digits.append(x)
            while len(digits) < 2:
                digits.append(0)
            d1 = digits[0] - 55 if digits[0] >= 58 else digits[0] - 48
            d2 = digits[1] - 55 if digits[1] >= 58 else digits[1] - 48
            v = s16((16 * d1 + d2) * 144)
            if b in STOP_MARKERS:
                stops.append((v, b))
            elif b == 35:
                self.first_indent = v
                indents = True
            elif b == 92:
                self.left_indent = u32(v - 144)
                indents = True
            elif b == 47:
                self.right_edge = u32(v)
                indents = True
        if indents:
            self.emit("SOOutIndents", self.left_indent, u32(12240 - self.right_edge),
                      u32(self.left_indent + self.first_indent))
        # Item line.
        ts = sp = fj = False
        mode = None
        while True:
            b = cf.read()
            if b == 13 or b == -1:
                break
            if b == 70:  # F
                c = cf.read()
                if c == 74:  # J
                    t = cf.read()
                    fj = True
                    if t == 116:
                        if not self.justify:
                            if self.align != 4:
                                self.emit("SOOutAlign", 4)
                            self.justify = 1
                            self.align = 4
                    elif t == 102:
                        if self.justify:
                            self.justify = 0
                            if self.align != 1:
                                self.emit("SOOutAlign", 1)
                            self.align = 1
                    self.skip_item(t)
                elif c == 68:  # D
                    t = cf.read()
                    mode = 1 if t == 116 else 0
                    self.skip_item(t)
            elif b == 76 or b == 66:  # L, B
                c = cf.read()
                if b == 76 and c == 68 and mode != 1:
                    num = i32(self.get_num())
                    if num != 0:
                        self.line_height = u32(cdiv(144000, num))
                        sp = True
                elif b == 66 and c == 76 and mode != 0:
                    num = i32(self.get_num())
                    if num != 0:
                        self.line_height = u32(cdiv(288000, num))
                        sp = True
                self.skip_item(c)
            elif b == 84:  # T
                c = cf.read()
                if c == 83:
                    self.type_size = u16(cdiv(i32(self.get_num()), 100))
                    ts = True
                self.skip_item(c)
            elif b == 82:  # R
                c = cf.read()
                if c == 80:
                    num = self.get_num()
                    if num < 2000:
                        self.spacing = u32((num + 100) * 12 // 10)
                        sp = True
                self.skip_item(c)
            else:
                self.skip_item(b)
        if ts:
            self.type_size_out()
        if sp:
            self.spacing_out()
        if not fj and self.justify:
            self.justify = 0
            self.emit("SOOutAlign", 1)
            self.align = 1
        tl = self.tab_list
        for i, (p, m) in enumerate(stops):
            tl[2 * i] = p
            tl[2 * i + 1] = m
        tl[2 * len(stops)] = -1
        tl[2 * len(stops) + 1] = -1
        self.out.append("SOOutTabsBegin")
        for p, m in stops:
            kind, ac = TAB_KIND.get(m, (1, 0))
            self.emit("SOOutTabStop", kind, ac, 0, p)
        self.out.append("SOOutTabsEnd")
        cf.seek(self.seek_pos)

    # ---- layout index --------------------------------------------------------

    def get_ruler_info(self):
        cf = self.cf
        while True:
            b = cf.read()
            if b == -1:
                break
            if b != 43:
                continue
            if cf.read() != 43:
                continue
            if cf.read() != 43:
                continue
            if bytes(cf.read() & 0xFF for _ in range(8)) == b"LIFETREE":
                break
        p = cf.tell()
        self.window_pos = [p] * 5
        self.store_ruler_seeks()
        self.index_built = True

    def build_index_silently(self):
        cf = self.cf
        keep = cf.tell()
        cf.seek(0)
        self.get_ruler_info()
        cf.seek(keep)

    def store_ruler_seeks(self):
        cf = self.cf
        lp = self.layout_pos = [0] * 200
        base = self.layout_base
        while True:
            b = cf.read()
            if b == 76:
                if cf.read() != 89 or cf.read() != 84:
                    continue
                cf.read()
                n = c_atoi([cf.read() & 0xFF for _ in range(3)])
                marker = (cf.read(), cf.read(), cf.read())
                if n > 996:
                    return
                if base < n < base + 200 and marker == (59, 77, 82):
                    lp[n - base - 1] = cf.tell()
                elif base < n <= base + 200 and lp[n - base - 1] == 0:
                    lp[n - base - 1] = lp[0]
            elif b == 26 or b == -1:
                return


def restore_indices(count, wanted):
    if count == 0 or wanted <= 0:
        return []
    return sorted(set(i * count // wanted for i in range(wanted)))


def read_to_end(reader, out, max_reads):
    for _ in range(max_reads):
        read_once(reader, out)
        if reader.saw_kind2:
            break


def read_once(reader, out):
    reader.saw_kind2 = False
    out.append("VwStreamRead -> %d" % reader.stream_read())


def run_protocol(data, pattern="0", restore=0, fresh=False, max_reads=2000, after_end=0):
    """The trace of trace_dump for one document (see trace_dump.cpp)."""
    data = bytes(data)
    out = ["SOOutSectionStart 0"]
    answers = Answers(pattern)
    reader = Reader(data, answers, out)
    blocks = []
    for _ in range(max_reads):
        if restore:
            blocks.append(reader.save())
        read_once(reader, out)
        if reader.saw_kind2:
            break
    for _ in range(after_end):
        read_once(reader, out)
    for j in restore_indices(len(blocks), restore):
        out.append("restore %d" % j)
        reader.restore(blocks[j])
        read_to_end(reader, out, max_reads)
        if fresh:
            out.append("restore-fresh %d" % j)
            other = Reader(data, answers, out)
            other.restore(blocks[j])
            read_to_end(other, out, max_reads)
    return out


def parse_options(args):
    opts = {"pattern": "0", "restore": 0, "fresh": False, "max_reads": 2000, "after_end": 0}
    path = None
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--answer":
            opts["pattern"] = args[i + 1]
            i += 1
        elif a == "--answer-pattern":
            opts["pattern"] = args[i + 1]
            i += 1
        elif a == "--restore":
            opts["restore"] = int(args[i + 1])
            i += 1
        elif a == "--fresh":
            opts["fresh"] = True
        elif a == "--after-end":
            opts["after_end"] = int(args[i + 1])
            i += 1
        elif a == "--max-reads":
            opts["max_reads"] = int(args[i + 1])
            i += 1
        else:
            path = a
        i += 1
    return path, opts


def main(argv):
    path, opts = parse_options(argv[1:])
    if path is None:
        print(__doc__, file=sys.stderr)
        return 2
    with open(path, "rb") as f:
        data = f.read()
    sys.stdout.write("\n".join(run_protocol(data, **opts)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
