# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Archives as they are found: documents that went through a text-mode
transfer, names as DOS gave them, outputs that must never replace their
source, formats named as people name them, dot commands apart."""

import os
import pathlib
import warnings

import pytest

import twfilter
from conftest import SAMPLES, SOURCE_DIR, load_module, twview

LETTER = SOURCE_DIR / "samples" / "letter.tw"


def text_mode(data: bytes) -> bytes:
    """What an ASCII-mode transfer or dos2unix makes of a file."""
    return data.replace(b"\r\n", b"\n")


@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.stem)
def test_a_text_mode_transfer_reads_as_the_document_it_was(sample, tmp_path):
    copy = tmp_path / sample.name
    copy.write_bytes(text_mode(sample.read_bytes()))
    assert twfilter.identify(copy) == ("document", "")
    with pytest.warns(twfilter.MendedWarning) as said:
        doc = twfilter.open(copy)
    assert [str(w.message) for w in said] == [
        f"{copy}: its CR LF line ends had become LF (a text-mode transfer): read with CR LF"
    ]
    assert doc.mended and doc.size == sample.stat().st_size
    original = twfilter.open(sample)
    assert not original.mended
    for fmt in twfilter.FORMATS:
        assert doc.convert(fmt, title=sample.name) == original.convert(fmt, title=sample.name), fmt
    # Read as its bytes are, it is another text, and nothing is said.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        as_is = twfilter.open(copy, mend=False)
    assert not as_is.mended and as_is.text() != original.text()


def test_every_opening_and_the_batch_mend(tmp_path):
    data = text_mode(LETTER.read_bytes())
    path = tmp_path / "letter.tw"
    path.write_bytes(data)
    expected = twfilter.open(LETTER).text()
    with pytest.warns(twfilter.MendedWarning):
        assert twfilter.open(data).text() == expected
    with pytest.warns(twfilter.MendedWarning), open(path, "rb") as f:
        assert twfilter.open(f).text() == expected
    with pytest.warns(twfilter.MendedWarning):
        [done] = twfilter.convert([path], "text", tmp_path / "out")
    assert done.ok and pathlib.Path(done.output).read_text() == expected
    [raw] = twfilter.convert([path], "text", tmp_path / "raw", mend=False)
    assert pathlib.Path(raw.output).read_text() != expected


def test_output_names_keep_dos_extensions(tmp_path):
    for name, fmt, out in (("letter.tw", "text", "letter.txt"), ("a/LETTER.TW", "html", "LETTER.html"),
                           ("BRIEF.001", "markdown", "BRIEF.001.md"), ("notes", "odt", "notes.odt"),
                           (pathlib.Path("x/report.doc"), "HTML", "report.doc.html")):
        assert twfilter.output_name(name, fmt) == out
    sources = tmp_path / "in"
    sources.mkdir()
    for name in ("BRIEF.001", "BRIEF.002", "a.tw", "a.TW"):
        (sources / name).write_bytes(LETTER.read_bytes())
    results = twfilter.convert(sorted(sources.iterdir()), "text", tmp_path / "out")
    by_name = {pathlib.Path(r.source).name: r for r in results}
    assert by_name["BRIEF.001"].output.endswith("BRIEF.001.txt")
    assert by_name["BRIEF.002"].output.endswith("BRIEF.002.txt")
    # Two names that still meet: the later one refused before anything is written.
    assert by_name["a.TW"].ok and not by_name["a.tw"].ok  # sorted: "a.TW" comes first
    assert "would overwrite that of" in str(by_name["a.tw"].error)
    assert sorted(os.listdir(tmp_path / "out")) == ["BRIEF.001.txt", "BRIEF.002.txt", "a.txt"]


def test_a_document_never_writes_over_its_own_file(tmp_path):
    own = tmp_path / "v.tw"
    own.write_bytes(LETTER.read_bytes())
    (tmp_path / "link.html").symlink_to("v.tw")
    doc = twfilter.open(own)
    for target in (own, tmp_path / "link.html"):
        with pytest.raises(twfilter.Error, match="it is the input itself; nothing written"):
            doc.save(target, "html")
        assert own.read_bytes() == LETTER.read_bytes()
    with pytest.raises(IsADirectoryError):
        doc.save(tmp_path, "html")
    (tmp_path / "emptydir").mkdir()
    with pytest.raises(IsADirectoryError):
        doc.save(str(tmp_path / "emptydir") + "/", "html")


def test_formats_are_named_as_twview_names_them(tmp_path):
    doc = twfilter.open(LETTER)
    html, md, text = doc.convert("html"), doc.convert("markdown"), doc.convert("text")
    assert doc.convert("HTML") == doc.convert(".htm") == html
    for name, want in (("x.HTM", html), ("x.markdown", md), ("x.TXT", text), ("x.Md", md)):
        doc.save(tmp_path / name)
        assert (tmp_path / name).read_bytes() == want, name
    doc.save(tmp_path / "y.htm", "HTML")
    doc.save(tmp_path / "y.out", "Markdown")  # an extension that names no format
    assert (tmp_path / "y.out").read_bytes() == md
    with pytest.raises(ValueError, match="names a file of format markdown, not html"):
        doc.save(tmp_path / "z.md", "html")
    [done] = twfilter.convert([LETTER], "HTML", tmp_path / "batch")
    assert done.output.endswith("letter.html") and pathlib.Path(done.output).read_bytes() == html
    with pytest.raises(ValueError, match="unknown format 'pdf'"):
        twfilter.convert([LETTER], "pdf", tmp_path / "never")


def test_a_single_path_is_one_document(tmp_path):
    for one in (str(LETTER), LETTER, os.fsencode(LETTER)):
        results = twfilter.convert(one, "text", tmp_path / "out")
        assert len(results) == 1 and results[0].ok, results
    for wrong in (5, None, 2.5):
        with pytest.raises(TypeError, match="a path or an iterable of paths"):
            twfilter.convert(wrong, "text", tmp_path / "out")


def test_positions_refused_without_naming_the_library():
    doc = twfilter.open(LETTER)
    with pytest.raises(twfilter.Error) as refused:
        doc.seek(b"junk")
    assert "to_bytes" not in str(refused.value) and "not a saved position" in str(refused.value)


def test_each_command_line_is_one_command():
    doc = twfilter.open(LETTER)
    commands = [p.commands for p in doc.paragraphs() if p.commands]
    assert commands[0] == ("..HEAD1ER", "..FOOT1EC", "..LAYOUT002")
    assert all(len(c) == 1 for c in commands[1:])
    assert "\n..HEAD1ER\n..FOOT1EC\n..LAYOUT002\n" in doc.text(show_commands=True)
    assert doc.text(show_commands=True).encode() == twview("--show-commands", LETTER)


def test_the_dask_example_names_outputs_as_the_library_does(tmp_path):
    from dask.distributed import Client, LocalCluster

    example = load_module("dask_convert", SOURCE_DIR / "examples" / "python" / "dask_convert.py")
    sources = tmp_path / "in"
    sources.mkdir()
    for name in ("BRIEF.001", "BRIEF.002", "a.tw", "a.TW"):
        (sources / name).write_bytes(LETTER.read_bytes())
    with LocalCluster(n_workers=1, threads_per_worker=2, processes=False, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        converted, not_documents, failed = example.convert_batch(client, sorted(sources.iterdir()), "text",
                                                                 tmp_path / "out")
    assert sorted(pathlib.Path(out).name for _, out in converted) == ["BRIEF.001.txt", "BRIEF.002.txt", "a.txt"]
    assert not not_documents
    assert [(pathlib.Path(s).name, why) for s, why in failed] == [("a.tw", "its output a.txt would overwrite that of "
                                                                   + str(sources / "a.TW"))]


def test_save_keeps_links_and_owners_as_the_library_does(tmp_path):
    doc = twfilter.open(LETTER)
    (tmp_path / "dangling.txt").symlink_to("made.txt")
    doc.save(tmp_path / "dangling.txt")
    assert (tmp_path / "dangling.txt").is_symlink()
    assert (tmp_path / "made.txt").read_bytes() == doc.convert("text")
    if os.geteuid() != 0:
        pytest.skip("another user's file needs the superuser to make")
    theirs = tmp_path / "theirs.txt"
    theirs.write_text("old")
    os.chown(theirs, 65534, 65534)
    os.chmod(theirs, 0o600)
    doc.save(theirs)
    st = theirs.stat()
    assert (st.st_uid, st.st_gid, st.st_mode & 0o7777) == (65534, 65534, 0o600)
    shared = tmp_path / "shared"
    shared.mkdir()
    os.chmod(shared, 0o1777)
    victim = tmp_path / "victim"
    victim.write_text("keep")
    (shared / "planted.txt").symlink_to("../victim")
    os.lchown(shared / "planted.txt", 65534, 65534)
    with pytest.raises(PermissionError):
        doc.save(shared / "planted.txt")
    assert victim.read_text() == "keep"
