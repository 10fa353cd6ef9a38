# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Ctrl-C during a conversion from a path is noticed while the library
reads, not once it is done: KeyboardInterrupt, and nothing written (no
output, no temporary), for Document.save and the batch convert. Each case
runs in an interpreter of its own, which interrupts itself once the output
is being written (an unnamed file in the output directory)."""

import subprocess
import sys
import textwrap

import pytest

from conftest import make_samples as ms

INTERRUPTED = textwrap.dedent("""
    import os, pathlib, signal, sys, threading, time
    import twfilter

    source, out, how = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]

    def writing():  # the output, unnamed while written, open in this process
        for fd in os.listdir("/proc/self/fd"):
            try:
                if os.readlink(f"/proc/self/fd/{fd}").startswith(f"{out}/"):
                    return True
            except OSError:
                pass
        return False

    def interrupt_once_writing():
        while not writing():
            time.sleep(0.001)
        os.kill(os.getpid(), signal.SIGINT)

    threading.Thread(target=interrupt_once_writing, daemon=True).start()
    try:
        if how == "save":
            twfilter.open(source).save(out / "big.txt")
        else:
            twfilter.convert([source], "text", out, jobs=1)
        print("finished")
    except KeyboardInterrupt:
        print("interrupted")
""")


@pytest.fixture(scope="module")
def big(tmp_path_factory):
    # About 60 MB: its conversion lasts well past the output's first write.
    path = tmp_path_factory.mktemp("interrupt") / "big.tw"
    with open(path, "wb") as f:
        f.write(ms.select(1))
        f.write(ms.para(b"word " * 11 + b"word") * 1_000_000)
        f.write(ms.layout_area([(1, b"\\01;/41;", b"FJf;LD6;TS12;")]))
    return path


@pytest.mark.parametrize("how", ["save", "batch"])
def test_ctrl_c_stops_a_conversion_from_a_path_and_writes_nothing(big, tmp_path, how):
    out = tmp_path / "out"
    out.mkdir()
    run = subprocess.run([sys.executable, "-c", INTERRUPTED, str(big), str(out), how], capture_output=True,
                         timeout=240)
    assert run.returncode == 0, run.stderr.decode(errors="replace")
    assert run.stdout.decode().split() == ["interrupted"]
    assert [p.name for p in out.iterdir()] == []
