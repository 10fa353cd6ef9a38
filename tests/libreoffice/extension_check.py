#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""LibreOffice opening TotalWord documents through the extension, headless.

  extension_check.py MODE --soffice S --twview T --extensions DIR
                     --pythonpath DIR [--preload LIBS] --samples DIR --work DIR

Each mode starts LibreOffice a few times at most, with a profile of its own
under WORK and the unpacked extension of the build as a bundled one
(-env:BUNDLED_EXTENSIONS), on the Python module of the build (PYTHONPATH;
--preload names the sanitizer runtimes a sanitized module needs). soffice
exits 0 when an import fails, so every mode checks what it wrote.

  pages      every sample, a fixed set of generated documents (two of them
             truncated), LETTER.TW, BRIEF.001 (the letter under other names)
             and the letter without its layout area convert to PDF: the
             pages pdftoppm draws are those of LibreOffice printing twview's
             ODT of the same document (read as twview --force reads a
             truncated one); the truncated letter has all the letter's words.
  docx       every sample converts to DOCX; reopened, the DOCX prints the
             text format's pages, each with its words, running headers and
             footers included.
  detection  the detection claims no file that is no document: a text file
             named .tw and an empty .tw open as text, as a .txt still does.
  code-page  FilterOptions name the code page (--infilter=TotalWord:CP850);
             an unknown one fails with a message that names it.
  oxt        the packed extension, added with unopkg to a profile of its
             own, opens a sample as the unpacked one does; unopkg removes it
             by its name.
  desktop    the document type (--mime) and desktop entry (--desktop): gio
             types letter.tw and LETTER.TW and offers LibreOffice for them.
"""
import argparse
import filecmp
import glob
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "odt"))
sys.path.insert(0, os.path.join(HERE, "..", "model"))
from office_check import Office, compare, expect, fail, read, words  # noqa: E402
import gen_docs  # noqa: E402

TEXT_FILTER = "txt:Text (encoded):UTF8"
# Generated documents (gen_docs.py's seeds): ten that end with their layout
# area, and two truncated ones, whose last layout definition is cut off.
GENERATED = (2, 3, 4, 5, 13, 14, 15, 16, 24, 28, 6, 8)
RESOLUTION = "60"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, **kw).stdout


class Setup:
    def __init__(self, a):
        self.a = a
        shutil.rmtree(a.work, ignore_errors=True)
        os.makedirs(a.work)
        self.env = dict(os.environ, PYTHONPATH=a.pythonpath)
        if a.preload:
            # The sanitizers' runtimes come first in LibreOffice too; its own
            # allocations at exit are no leaks of ours.
            self.env.update(LD_PRELOAD=a.preload, ASAN_OPTIONS="detect_leaks=0")
        self.office = Office(a.soffice, a.work, ["-env:BUNDLED_EXTENSIONS=file://" + a.extensions], self.env)
        # LibreOffice as it is, with a profile of its own, for the ODT that
        # the documents are compared with (under the sanitizers' runtimes
        # its ODF package import hangs, and it loads no module of ours).
        self.plain = Office(a.soffice, self.path("plain"), [], dict(os.environ))

    def path(self, *parts):
        return os.path.join(self.a.work, *parts)

    def samples(self):
        return sorted(glob.glob(os.path.join(self.a.samples, "*.tw")))

    def text(self, doc):
        return run([self.a.twview, "--format", "text", doc]).decode("utf-8")


def pages(pdf, prefix):
    """The pages pdftoppm draws of `pdf`, as files."""
    run(["pdftoppm", "-r", RESOLUTION, pdf, prefix])
    return sorted(glob.glob(prefix + "-*.ppm"))


def same_pages(what, got_pdf, want_pdf, pictures):
    name = os.path.splitext(os.path.basename(got_pdf))[0]
    got = pages(got_pdf, os.path.join(pictures, name + "-extension"))
    want = pages(want_pdf, os.path.join(pictures, name + "-odt"))
    expect(f"{what}: pages", len(got), len(want))
    for i, (g, w) in enumerate(zip(got, want)):
        if not filecmp.cmp(g, w, shallow=False):
            fail(f"{what}: page {i + 1} differs from LibreOffice's page of the ODT ({g}, {w})")
    return len(got)


def check_pages(s):
    docs = s.path("documents")
    os.makedirs(docs)
    sources = {}
    for d in s.samples():
        sources[os.path.basename(d)] = d
    for seed in GENERATED:
        name = f"generated-{seed}.tw"
        with open(os.path.join(docs, name), "wb") as f:
            f.write(gen_docs.generate(seed))
        sources[name] = os.path.join(docs, name)
    letter = os.path.join(s.a.samples, "letter.tw")
    # The letter under names that the type's extension does not give.
    for name in ("LETTER.TW", "BRIEF.001"):
        shutil.copyfile(letter, os.path.join(docs, name))
        sources[name] = os.path.join(docs, name)
    # The letter without its layout area: text that begins as a document's.
    with open(letter, "rb") as f:
        whole = f.read()
    truncated = os.path.join(docs, "letter-truncated.tw")
    with open(truncated, "wb") as f:
        f.write(whole[:whole.index(b"+++LIFETREE")])
    sources["letter-truncated.tw"] = truncated

    # twview's ODT of each, named apart so that one run converts them all; a
    # truncated document opens with what it holds, as twview --force reads it.
    os.makedirs(s.path("odt"))
    odts = {}
    for name, src in sources.items():
        if name == "BRIEF.001" or name == "LETTER.TW":
            continue
        odts[name] = s.path("odt", os.path.splitext(name)[0] + "-odt.odt")
        run([s.a.twview, "--format", "odt", "--force", "-o", odts[name], src])
    pdfs = s.office.convert("pdf", s.path("pdf"), list(sources.values()))
    pdfs.update(s.plain.convert("pdf", s.path("pdf"), list(odts.values())))
    pictures = s.path("pictures")
    os.makedirs(pictures)
    for name, src in sources.items():
        odt = odts.get(name, odts["letter.tw"])
        n = same_pages(name, pdfs[src], pdfs[odt], pictures)
        print(f"{name}: {n} pages as LibreOffice prints twview's ODT of it")
    text = run(["pdftotext", "-enc", "UTF-8", pdfs[truncated], "-"]).decode("utf-8")
    compare("letter-truncated.tw: the words of its PDF", words(text), words(s.text(letter)))
    print("letter-truncated.tw: opened with all the letter's words")
    return 0


def check_docx(s):
    docs = s.samples()
    docxs = s.office.convert("docx", s.path("docx"), docs)
    pdfs = s.office.convert("pdf", s.path("pdf"), list(docxs.values()))
    for d in docs:
        name = os.path.basename(d)
        pdf = run(["pdftotext", "-layout", "-enc", "UTF-8", pdfs[docxs[d]], "-"]).decode("utf-8")
        got = pdf.split("\f")
        if got and not got[-1].strip():
            got.pop()
        want = s.text(d).split("\f\n")
        expect(f"{name}: pages of the reopened DOCX", len(got), len(want))
        for i, (g, w) in enumerate(zip(got, want)):
            compare(f"{name}: page {i + 1} of the reopened DOCX", words(g), words(w))
        print(f"{name}: the reopened DOCX prints its {len(want)} pages with their headers and footers")
    return 0


def check_detection(s):
    docs = s.path("documents")
    os.makedirs(docs)
    # Lines that the text import keeps apart and a TotalWord reading would
    # join into one paragraph.
    lines = ["Notizen zur Ablage", "erste Zeile", "zweite Zeile  mit Leerzeichen"]
    files = [os.path.join(docs, name) for name in ("notes.tw", "list.txt", "empty.tw")]
    for path in files[:2]:
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
    open(files[2], "wb").close()
    out = s.path("txt")
    code, said = s.office.run(TEXT_FILTER, out, files)
    for path, want in zip(files, (lines, lines, [])):
        name = os.path.basename(path)
        txt = os.path.join(out, os.path.splitext(name)[0] + ".txt")
        if not os.path.isfile(txt):
            fail(f"{name} was not opened (soffice exit {code}): {said}")
        got = read(txt).replace("\ufeff", "").rstrip("\r\n").splitlines()
        expect(f"{name}: the lines of LibreOffice's text import", got, want)
        print(f"{name}: opened by LibreOffice's text import")
    return 0


def check_code_page(s):
    docs = s.path("documents")
    os.makedirs(docs)
    # 0x9B is a cent sign in code page 437, an o with a stroke in 850.
    doc = os.path.join(docs, "codepage.tw")
    letter = os.path.join(s.a.samples, "letter.tw")
    with open(letter, "rb") as f:
        whole = f.read()
    with open(doc, "wb") as f:
        f.write(b"K\x9Bbenhavn\x14\r\n" + whole)
    texts = s.office.convert(TEXT_FILTER, s.path("cp850"), [doc], ["--infilter=TotalWord:CP850"])
    first = words(read(texts[doc]))[0]
    expect("TotalWord:CP850: the first word", first, "K\u00f8benhavn")
    texts = s.office.convert(TEXT_FILTER, s.path("default"), [doc])
    expect("the first word in the default code page", words(read(texts[doc]))[0], "K\u00a2benhavn")
    print("codepage.tw: 0x9B is \u00f8 with --infilter=TotalWord:CP850, \u00a2 without")
    out = s.path("unknown")
    code, said = s.office.run(TEXT_FILTER, out, [doc], ["--infilter=TotalWord:NO-SUCH-PAGE"])
    if os.path.exists(os.path.join(out, "codepage.txt")):
        fail("an unknown code page converted the document")
    if "TotalWord import: codepage.tw:" not in said or "NO-SUCH-PAGE" not in said:
        fail(f"an unknown code page failed without naming it (soffice exit {code}): {said}")
    print("an unknown code page: " + next(l for l in said.splitlines() if "TotalWord import" in l))
    return 0


def check_oxt(s):
    unopkg = os.path.join(os.path.dirname(os.path.realpath(s.a.soffice)), "unopkg")
    if not os.path.exists(unopkg):
        unopkg = shutil.which("unopkg") or fail("no unopkg beside soffice")
    # unopkg adds an extension for the user who runs it, and refuses root:
    # as root, both LibreOffice programs run as nobody, in a directory of
    # nobody's.
    user = s.path("user")
    out = os.path.join(user, "pdf")
    os.makedirs(out)
    as_user = []
    if os.geteuid() == 0:
        for d in (user, out):
            os.chown(d, 65534, 65534)
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
    env = dict(s.env, HOME=user)
    # unopkg loads no module of ours, and hangs with the sanitizers' runtimes.
    unopkg_env = {k: v for k, v in env.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    profile = "-env:UserInstallation=file://" + os.path.join(user, "profile")
    r = subprocess.run([*as_user, unopkg, "add", profile, s.a.oxt], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=unopkg_env, timeout=300)
    said = r.stdout.decode(errors="replace")
    if r.returncode != 0:
        fail(f"unopkg add {s.a.oxt}: exit {r.returncode}: {said}")
    listed = run([*as_user, unopkg, "list", profile], env=unopkg_env).decode(errors="replace")
    if "org.twfilter.totalword" not in listed or "is registered: yes" not in listed:
        fail(f"unopkg list does not show the extension registered: {listed}")
    soffice = os.path.join(s.a.work, "soffice")
    with open(soffice, "w") as f:
        f.write("#!/bin/sh\nexec " + " ".join([*as_user, s.a.soffice]) + ' "$@"\n')
    os.chmod(soffice, 0o755)
    office = Office(soffice, user, [], env)
    letter = os.path.join(s.a.samples, "letter.tw")
    odt = s.path("letter-odt.odt")
    run([s.a.twview, "--format", "odt", "-o", odt, letter])
    pdfs = office.convert("pdf", out, [letter])
    pdfs.update(s.plain.convert("pdf", s.path("pdf"), [odt]))
    pictures = s.path("pictures")
    os.makedirs(pictures)
    n = same_pages("letter.tw through the added .oxt", pdfs[letter], pdfs[odt], pictures)
    print(f"{os.path.basename(s.a.oxt)}: added with unopkg; letter.tw prints its {n} page as its ODT does")
    run([*as_user, unopkg, "remove", profile, "org.twfilter.totalword"], env=unopkg_env)
    listed = run([*as_user, unopkg, "list", profile], env=unopkg_env).decode(errors="replace")
    if "org.twfilter.totalword" in listed:
        fail(f"unopkg remove left the extension: {listed}")
    print("unopkg remove org.twfilter.totalword: removed")
    return 0


def check_desktop(s):
    """The package's document type and desktop entry, as file managers see
    them once Debian's triggers have run update-mime-database and
    update-desktop-database over them."""
    data = s.path("share")
    os.makedirs(os.path.join(data, "mime", "packages"))
    os.makedirs(os.path.join(data, "applications"))
    shutil.copy(s.a.mime, os.path.join(data, "mime", "packages"))
    shutil.copy(s.a.desktop, os.path.join(data, "applications"))
    run(["desktop-file-validate", s.a.desktop])
    run(["update-mime-database", os.path.join(data, "mime")], stderr=subprocess.STDOUT)
    run(["update-desktop-database", os.path.join(data, "applications")])
    env = dict(os.environ, XDG_DATA_DIRS=data, XDG_DATA_HOME=s.path("home"), XDG_CONFIG_HOME=s.path("config"))
    docs = s.path("documents")
    os.makedirs(docs)
    letter = os.path.join(s.a.samples, "letter.tw")
    for name in ("letter.tw", "LETTER.TW"):
        shutil.copyfile(letter, os.path.join(docs, name))
        info = run(["gio", "info", "-a", "standard::content-type", os.path.join(docs, name)], env=env).decode()
        if "standard::content-type: application/x-totalword" not in info:
            fail(f"{name}: gio gives another type: {info}")
        print(f"{name}: application/x-totalword")
    apps = run(["gio", "mime", "application/x-totalword"], env=env).decode()
    desktop = os.path.basename(s.a.desktop)
    if "Registered applications:\n\t" + desktop not in apps:
        fail(f"gio does not offer {desktop} for application/x-totalword: {apps}")
    print(f"application/x-totalword: gio offers {desktop}")
    return 0


MODES = {"pages": check_pages, "docx": check_docx, "detection": check_detection, "code-page": check_code_page,
         "oxt": check_oxt, "desktop": check_desktop}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("mode", choices=MODES)
    for option in ("soffice", "twview", "extensions", "pythonpath", "samples", "work"):
        p.add_argument("--" + option, required=True)
    p.add_argument("--preload", default="")
    for option in ("oxt", "mime", "desktop"):
        p.add_argument("--" + option, default="")
    a = p.parse_args()
    return MODES[a.mode](Setup(a))


if __name__ == "__main__":
    sys.exit(main())
