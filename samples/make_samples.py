#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Writes the sample TotalWord documents of this directory.

Run from anywhere: python3 samples/make_samples.py. The output is byte-stable;
tools, fuzzers and benchmarks rely on these files, so change a document only
by adding a new one.

Text lines end in CR LF. A paragraph ends at byte 20 (followed by the CR LF
that the reader skips) or at an empty line right after such a break. The
layout area follows the "..LYT ++" line; each definition is "LYT nnn;MR", a
ruler line (markers with two hexadecimal column digits, each closed by ';')
ended by a bare CR, and an item line (two-letter items closed by ';'). The
item line starts right after that CR: a line feed there would be read as an
unknown item and swallow the first real one.
"""

import os

CRLF = b"\r\n"
PARA = b"\x14" + CRLF  # paragraph end: byte 20, then two bytes the reader skips
TAB = b"\x09"
EOF_MARK = b"\x1a"  # old DOS end-of-file byte; ends the layout index scan


def attr(byte, text):
    """Text between two toggles of one attribute byte (18, 28, 29, 31, 24, 25)."""
    return bytes([byte]) + text + bytes([byte])


def type_size(points, text):
    """An in-line type-size sequence, the text, and a sequence back to 12."""
    return b"\x08\x05\x02" + bytes([points]) + b"\x05\x08" + text + b"\x08\x05\x02\x0c\x05\x08"


def line(*parts):
    """A line that the next one continues (joined by a blank)."""
    return b"".join(parts) + CRLF


def para(*parts):
    """The last line of a paragraph."""
    return b"".join(parts) + PARA


def select(number, keyword=b"..LAYOUT"):
    return line(keyword + b"%03d" % number)


def layout_area(definitions):
    """The end of the text, the area marker and the definitions in the order given."""
    out = line(b"..LYT ++") + line(b"+++LIFETREE")
    for number, ruler, items in definitions:
        out += b"LYT %03d;MR" % number + ruler + b"\r" + items + CRLF
    return out


# Code page 437 letters used in the texts.
E_ACUTE, E_GRAVE, C_CEDIL, O_UML, U_UML, A_UML, SHARP_S = (bytes([c]) for c in (0x82, 0x8A, 0x87, 0x94, 0x81, 0x84, 0xE1))
CAPITAL_U_UML = bytes([0x9A])


def letter():
    """A business letter: an address block on its own layout, a body, a signature."""
    text = b"".join([
        line(b"..HEAD1ER ", attr(18, b"Hartmann & S" + O_UML + b"hne"), b" - Ingenieurb" + U_UML + b"ro"),
        line(b"..FOOT1EC Seite 1"),
        select(2),
        para(b"Frau Ren" + E_ACUTE + b"e Lef" + E_GRAVE + b"vre"),
        para(b"Rue de la Gare 12"),
        para(b"F-67000 Strasbourg"),
        CRLF,
        select(1),
        para(b"Betreff: ", attr(28, b"Ihre Anfrage vom 3. M" + A_UML + b"rz")),
        CRLF,
        para(b"Sehr geehrte Frau Lef" + E_GRAVE + b"vre,"),
        CRLF,
        line(b"vielen Dank f" + U_UML + b"r Ihr Schreiben. Gerne senden wir Ihnen"),
        line(b"unser Angebot f" + U_UML + b"r die Fa" + C_CEDIL + b"ade des Caf" + E_ACUTE),
        para(b"am Place Kl" + E_ACUTE + b"ber. Die Preise gelten bis zum ", attr(31, b"30. Juni"), b"."),
        CRLF,
        para(b"Mit freundlichen Gr" + U_UML + SHARP_S + b"en"),
        CRLF,
        select(2),
        para(attr(29, b"J. Hartmann")),
    ])
    area = layout_area([
        (1, b"\\01;+0A;+14;/41;", b"FJf;LD6;TS12;RP0;"),
        (2, b"\\29;/41;", b"FJf;TS12;"),
    ])
    return text + area + EOF_MARK


def report_with_tables():
    """A report with a table of figures on tab stops of every kind and a page break."""
    head = line(b"..HEAD2OC Quartalsbericht 3/91")
    intro = b"".join([
        select(1),
        para(attr(18, b"1. " + CAPITAL_U_UML + b"bersicht")),
        line(b"Der Umsatz stieg im dritten Quartal deutlich. Die folgende"),
        para(b"Tabelle zeigt die Zahlen nach Regionen; Betr" + A_UML + b"ge in Tausend."),
        CRLF,
    ])
    rows = [
        (b"Region", b"Q1", b"Q2", b"Q3", b"Anteil"),
        (b"Nord", b"1.204,5", b"1.310,0", b"1.455,25", b"31,2"),
        (b"S" + U_UML + b"d", b"987,0", b"1.002,75", b"1.120,5", b"24,0"),
        (b"Ost", b"455,25", b"470,0", b"512,0", b"11,0"),
        (b"West", b"1.402,0", b"1.399,5", b"1.575,0", b"33,8"),
    ]
    table = select(3)
    for i, row in enumerate(rows):
        cells = [attr(28, c) if i == 0 else c for c in row]
        table += para(cells[0], TAB, cells[1], TAB, cells[2], TAB, cells[3], TAB, cells[4])
    table += CRLF
    rest = b"".join([
        select(12, b"..TWFMT "),
        line(b"Die Region West bleibt f" + U_UML + b"hrend; im Osten ist das Wachstum"),
        para(b"schw" + A_UML + b"cher als geplant."),
        line(b"..PAGE"),
        select(1),
        para(attr(18, b"2. Ausblick")),
        para(b"F" + U_UML + b"r das vierte Quartal erwarten wir ", type_size(14, b"+8 %"), b" Umsatz."),
    ])
    area = layout_area([
        (12, b"\\0B;/3C;#02;", b"FJt;FDt;BL12;LD8;TS11;RP0.5;"),
        (1, b"\\01;/41;", b"FJf;LD6;TS12;RP0;"),
        (3, b"\\01;<10;!1A;.26;,32;+3C;/41;", b"FJf;LD6;TS10;RP0;"),
    ])
    return head + intro + table + rest + area


def justified_essay():
    """Justified paragraphs with first-line indents, double spacing and a quotation."""
    text = b"".join([
        select(4),
        para(type_size(18, attr(18, b"Vom Lesen alter Dateien"))),
        CRLF,
        select(5),
        line(b"Wer alte Texte " + O_UML + b"ffnet, findet mehr als Buchstaben: jede Zeile"),
        line(b"tr" + A_UML + b"gt die Spuren ihres Programms, und die Einr" + U_UML + b"ckung"),
        para(b"sagt so viel " + U_UML + b"ber den Verfasser wie der Text selbst."),
        CRLF,
        line(b"Ein zweiter Absatz zeigt, dass der Blocksatz bleibt, bis ein"),
        line(b"anderes Layout ihn aufhebt; auch ", attr(31, b"kursive"), b" und ", attr(29, b"andere")),
        para(b"Auszeichnungen " + A_UML + b"ndern daran nichts."),
        CRLF,
        select(6),
        line(b"   ", b'"La lecture est une amiti' + E_ACUTE + b'."'),
        para(b"   ", b"- Marcel Proust"),
        CRLF,
        select(5),
        para(b"Zum Schluss ein Satz mit einem Tabulator", TAB, b"und einer Einr" + U_UML + b"ckung", TAB,
             b"\x08\x04\x03\x08hier."),
    ])
    area = layout_area([
        (1, b"\\01;/41;", b"TS12;"),
        (4, b"\\01;/41;", b"FJf;TS18;LD4;"),
        (5, b"\\01;#04;+0A;+14;/41;", b"FJt;LD6;TS12;RP1;"),
        (6, b"\\0B;/37;", b"FJf;LD6;TS10;RP0;"),
    ])
    return text + area + EOF_MARK


def many_layouts():
    """Layouts numbered beyond 200, selected back and forth across their windows."""
    sequence = [(5, b"Erste Seite, Layout 5."), (250, b"Layout 250 aus dem zweiten Fenster."),
                (450, b"Layout 450 aus dem dritten Fenster."), (250, b"Zur" + U_UML + b"ck zu Layout 250."),
                (5, b"Und wieder Layout 5."), (1, b"Zum Schluss Layout 1.")]
    text = b""
    for number, words in sequence:
        text += select(number) + para(words)
    area = layout_area([
        (1, b"\\01;/41;", b"TS12;"),
        (5, b"\\03;+0A;/41;", b"FJf;LD6;TS10;"),
        (250, b"\\06;+10;/3C;", b"FJt;BL12;TS14;RP1;"),
        (450, b"\\0B;.20;/37;", b"FJf;LD8;TS9;RP0.5;"),
    ])
    return text + area


def headers_and_pages():
    """Three short pages with headers, footers, page breaks and a triple-dot line."""
    text = line(b"...ABLAGE07")
    for page in (1, 2, 3):
        text += line(b"..HEAD%dEL Protokoll der Sitzung" % page)
        text += line(b"..FOOT%dER Seite %d" % (page, page))
        text += select(1 if page != 2 else 2)
        text += para(attr(18, b"Punkt %d" % page))
        text += line(b"Besprochen wurden die Entw" + U_UML + b"rfe f" + U_UML + b"r das Caf" + E_ACUTE + b" und")
        text += para(b"die Kosten der Renovierung.")
        text += CRLF
        if page != 3:
            text += line(b"..PAGE")
    area = layout_area([
        (1, b"\\01;/41;", b"FJf;LD6;TS12;"),
        (2, b"\\01;+0A;/41;@20;", b"FJf;FDf;BL10;TS10;RP0;"),
    ])
    return text + area + EOF_MARK


SAMPLES = {
    "letter.tw": letter,
    "report-with-tables.tw": report_with_tables,
    "justified-essay.tw": justified_essay,
    "many-layouts.tw": many_layouts,
    "headers-and-pages.tw": headers_and_pages,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, build in SAMPLES.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(build())


if __name__ == "__main__":
    main()
