#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""floors.py catches an arrow going up: on a copy of the tree it passes, and
with one include added against the floors, quoted or in angle brackets, it
fails naming that file and what it includes, and nothing else.

Usage: floors_catch.py SOURCE_DIR WORK_DIR
"""
import pathlib
import shutil
import subprocess
import sys

FOLDERS = ["include", "src", "tools", "python", "fuzz", "bench", "examples", "tests/host"]

# (file, include line, what it reaches): one arrow up each floor.
ARROWS = [
    ("src/io/char_file.cpp", '#include "tw/vs_tw.h"', "src/tw/vs_tw.h"),
    ("src/io/block_file.cpp", "#include <filter/instance.cpp>", "src/filter/instance.cpp"),
    ("src/tw/vs_tw.cpp", '#include "../filter/identity.cpp"', "src/filter/identity.cpp"),
    ("src/document/host/driver.h", '#include "model/builder.h"', "src/document/model/builder.h"),
    ("include/twfilter/host/protocol.hpp", "#include <twfilter/document.hpp>", "include/twfilter/document.hpp"),
    ("tools/twview/main.cpp", "#include <twfilter/host/protocol.hpp>", "include/twfilter/host/protocol.hpp"),
]


def floors(top):
    run = subprocess.run([sys.executable, str(pathlib.Path(__file__).with_name("floors.py")), str(top)],
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    source, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    for folder in FOLDERS:
        shutil.copytree(source / folder, work / folder, ignore=shutil.ignore_patterns("build"))
    rc, out = floors(work)
    if rc != 0:
        print(f"floors.py fails on the copy of the tree as it is:\n{out}")
        return 1
    faults = []
    for path, line, target in ARROWS:
        file = work / path
        kept = file.read_text()
        file.write_text(kept + line + "\n")
        rc, out = floors(work)
        file.write_text(kept)
        lines = out.strip().splitlines()
        if rc == 0 or len(lines) != 1 or not lines[0].startswith(path + ":") or target not in lines[0]:
            faults.append(f"{path} with {line}: expected one fault naming {target}, got (exit {rc}):\n{out}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
