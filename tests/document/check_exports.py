#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""libtwdoc.so exports its API and nothing else.

Usage: check_exports.py NM LIBRARY INCLUDE_DIR LIST [--with FEATURE]...

The dynamic symbols that LIBRARY defines, demangled, are held to LIST and
to the public headers in INCLUDE_DIR/twfilter:

- every function of namespace twdoc that it exports is in LIST, and every
  one in LIST is exported (a line "[odt] ..." only when --with odt);
- a vtable or type_info of namespace twdoc is one of a class the headers
  mark TWDOC_API (a type_info that LIST names must be there: the exceptions
  that cross the library's boundary);
- anything else is the standard library's inline code or templates, of
  which every program that uses them has a copy (weak symbols that vary
  with the compiler and the optimisation; they are not held to a list).

Names in LIST are as the headers spell them: std::string, std::string_view,
std::span<T>, std::unique_ptr<T>, std::vector<T>, std::filesystem::path.
"""
import re
import subprocess
import sys

# Vague-linkage data of a class: emitted where a program needs it.
CLASS_DATA = ("typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ", "construction vtable for ")
WEAK = set("VvWwu")

REWRITES = [
    (re.compile(r"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"), "std::string"),
    (re.compile(r"std::basic_string_view<char, std::char_traits<char> >"), "std::string_view"),
    (re.compile(r"std::filesystem::__cxx11::path"), "std::filesystem::path"),
    (re.compile(r"\[abi:cxx11\]"), ""),
    (re.compile(r"std::span<([^<>]*), 18446744073709551615ul>"), r"std::span<\1>"),
    (re.compile(r"std::unique_ptr<([\w:]+), std::default_delete<\1> >"), r"std::unique_ptr<\1>"),
    (re.compile(r"std::vector<([\w: ]+), std::allocator<\1> >"), r"std::vector<\1>"),
]


def spelled(name):
    for pattern, replacement in REWRITES:
        name = pattern.sub(replacement, name)
    return name


def exported(nm, library):
    out = subprocess.run([nm, "-D", "--defined-only", "-C", library], check=True, capture_output=True, text=True)
    symbols = {}
    for line in out.stdout.splitlines():
        m = re.match(r"^[0-9a-fA-F]+ ([A-Za-z]) (.+)$", line)
        if not m:
            sys.exit(f"unexpected line from {nm}: {line!r}")
        # A constructor or destructor comes twice (complete and base object).
        symbols.setdefault(spelled(m.group(2)), m.group(1))
    return symbols


def public_classes(include_dir):
    import pathlib

    classes = set()
    for header in sorted(pathlib.Path(include_dir, "twfilter").glob("*.hpp")):
        namespace = ""
        for line in header.read_text().splitlines():
            m = re.match(r"^namespace ([\w:]+) \{", line)
            if m:
                namespace = m.group(1)
            m = re.match(r"^(?:class|struct) TWDOC_API (\w+)", line)
            if m:
                classes.add(f"{namespace}::{m.group(1)}")
    return classes


def main(argv):
    args, features = [], set()
    it = iter(argv[1:])
    for a in it:
        if a == "--with":
            features.add(next(it))
        else:
            args.append(a)
    if len(args) != 4:
        sys.exit(__doc__)
    nm, library, include_dir, list_file = args

    listed = set()
    with open(list_file, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.match(r"^\[(\w+)\] (.+)$", line)
            if m:
                if m.group(1) in features:
                    listed.add(m.group(2))
            else:
                listed.add(line)

    symbols = exported(nm, library)
    classes = public_classes(include_dir)
    faults = []
    for name, kind in sorted(symbols.items()):
        data = next((p for p in CLASS_DATA if name.startswith(p)), None)
        of = name[len(data):] if data else name
        if of.startswith("twdoc::"):
            if data:
                if of not in classes and name not in listed:
                    faults.append(f"exported, of a class that is not TWDOC_API: {name}")
            elif name not in listed:
                faults.append(f"exported, not in the list: {name}")
        elif kind not in WEAK or "std::" not in name:
            faults.append(f"exported, neither the API nor the standard library's: {kind} {name}")
    for name in sorted(listed - set(symbols)):
        faults.append(f"listed, not exported: {name}")

    if faults:
        print(f"{library} and {list_file} differ:", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    api = sum(1 for n in symbols if n.startswith("twdoc::"))
    print(f"{api} functions of the API exported, as listed; {len(symbols)} dynamic symbols in all")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
