#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""The include graph runs one way: each room of the house includes only its
own files, the rooms below it and the public headers. An include is
resolved as the compiler would (a quoted one beside the file, then the
library's own roots; one in angle brackets in the roots, and taken for a
system header when it is no file there); one that reaches a room the table
does not allow fails the test, naming the file, the line and the rule.

Usage: floors.py SOURCE_DIR
"""
import os
import re
import sys

# Rooms by path prefix, the most specific first.
ROOMS = [
    ("include/twfilter/host/", "host.kit"),
    ("include/twfilter/", "public"),
    ("src/filter/", "filter.interface"),
    ("src/tw/", "filter.reader"),
    ("src/io/", "filter.input"),
    ("src/document/input/", "doc.input"),
    ("src/document/host/", "doc.host"),
    ("src/document/model/", "doc.model"),
    ("src/document/layout/", "doc.layout"),
    ("src/document/writers/", "doc.writers"),
    ("src/document/", "doc.facade"),
    ("tools/common/", "tools.common"),
    ("tools/twview/", "twview"),
    ("tools/twless/", "twless"),
    ("python/", "python"),
    ("fuzz/", "fuzz"),
    ("bench/", "bench"),
    ("examples/", "examples"),
    ("tests/", "tests"),
]

# What each room may include besides itself and the public headers. The
# filter's floors: the interface (the instance, VwGetRtns, VwGetInfo) on the
# reader, the reader on the buffered input. The host kit
# (include/twfilter/host/, public too) stands on the filter's header alone;
# the hosts written on it are the document library, the fuzz drivers, the
# benchmarks and the kit's example. The document library's floors, from the
# ground: input (where bytes come from), host (the host loop on the kit),
# model (paragraphs, the builder, the reader), layout (lines of a
# paragraph), writers (one per format), the facade (Document). Front-ends
# stand on the public headers.
_KIT = {"host.kit"}
MAY_INCLUDE = {
    "public": set(),
    "host.kit": set(),
    "filter.interface": {"filter.reader", "filter.input"},
    "filter.reader": {"filter.input"},
    "filter.input": set(),
    "doc.input": set(),
    "doc.host": {"doc.input"} | _KIT,
    "doc.model": {"doc.host", "doc.input"} | _KIT,
    "doc.layout": {"doc.model", "doc.host", "doc.input"} | _KIT,
    "doc.writers": {"doc.layout", "doc.model", "doc.host", "doc.input"} | _KIT,
    "doc.facade": {"doc.writers", "doc.layout", "doc.model", "doc.host", "doc.input"} | _KIT,
    "tools.common": set(),
    "twview": {"tools.common"},
    "twless": {"tools.common"},
    "python": set(),
    "fuzz": _KIT,
    "bench": _KIT,
    "examples": _KIT,
}

# The public headers the host kit may include: the filter's alone (every
# other room may include any public header).
KIT_PUBLIC = {"include/twfilter/twfilter.h", "include/twfilter/version.h"}

# Arrows that stand today and are to go; a new one fails, and one that has
# gone must leave this list.
KNOWN = set()

# Where a quoted include is looked for after the including file's folder.
ROOTS = ["include", "src", "src/document", "src/document/input", "tools/common"]
SOURCE = re.compile(r".*\.(c|cc|cpp|h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')


def room(path):
    for prefix, name in ROOMS:
        if path.startswith(prefix):
            return name
    return None


def resolve(top, path, target, quoted=True):
    for base in ([os.path.dirname(path)] if quoted else []) + ROOTS:
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate
    if target.startswith("twfilter/"):  # generated into the build tree (version.h)
        return "include/" + target
    return None


def main():
    top = sys.argv[1]
    faults, seen = [], set()
    for folder in ["include", "src", "tools", "python", "fuzz", "bench", "examples"]:
        for dirpath, _, names in os.walk(os.path.join(top, folder)):
            for name in sorted(names):
                if not SOURCE.match(name):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), top)
                mine = room(path)
                if mine is None:
                    continue
                with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quoted, name = m.group(1) == '"', m.group(2)
                        target = resolve(top, path, name, quoted)
                        if target is None:
                            if quoted:
                                faults.append(f"{path}:{number}: \"{name}\" is no file of the tree")
                            continue
                        theirs = room(target)
                        if theirs == mine or theirs in MAY_INCLUDE[mine]:
                            continue
                        if theirs == "public" and (mine != "host.kit" or target in KIT_PUBLIC):
                            continue
                        if (path, target) in KNOWN:
                            seen.add((path, target))
                            continue
                        if mine == "host.kit":
                            rule = "the host kit may include only " + " and ".join(sorted(KIT_PUBLIC))
                        else:
                            rule = f"{mine} may include only {sorted(MAY_INCLUDE[mine]) or 'the public headers'}"
                        faults.append(f"{path}:{number}: {mine} includes {target} ({theirs}); {rule}")
    for path, target in sorted(KNOWN - seen):
        faults.append(f"{path} no longer includes {target}: take the pair out of KNOWN")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
