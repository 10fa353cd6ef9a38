#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Runs exactly the shell lines of README.md that a marker comment introduces
# (install, the C host and the C++ example built with pkg-config, both built
# with CMake), as if pasted into a shell in the source directory with this
# build tree as build/release and a home directory of its own. Then the
# programs they built must find the installed libraries by themselves and
# print what the examples of this tree print.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}" "${TW_BUILD_DIR:?}" "${TW_WORK_DIR:?}" "${TW_LIBDIR:?}" "${TW_CC:?}" "${TW_EXAMPLE:?}"
command -v pkg-config >/dev/null || skip "pkg-config is not installed (Debian package pkg-config)"

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR/home" "$TW_WORK_DIR/src/build" "$TW_WORK_DIR/bin"
home=$TW_WORK_DIR/home
src=$TW_WORK_DIR/src
ln -s "$TW_BUILD_DIR" "$src/build/release"
ln -s "$TW_SOURCE_DIR/samples" "$src/samples"

# The marked blocks, in order.
awk '/<!-- packaging\.ReadmeEmbeddingLinesWork runs/ { marked = 1; next }
     marked && /^```sh$/ { inside = 1; marked = 0; next }
     inside && /^```$/ { inside = 0; next }
     inside { print }
     { marked = marked && /^$/ }' "$TW_SOURCE_DIR/README.md" >"$TW_WORK_DIR/lines.sh"
[ "$(grep -c 'cmake --install' "$TW_WORK_DIR/lines.sh")" = 1 ] || fail "README.md: no marked install line"
grep -q 'pkg-config' "$TW_WORK_DIR/lines.sh" || fail "README.md: no marked pkg-config lines"
grep -q 'CMAKE_PREFIX_PATH' "$TW_WORK_DIR/lines.sh" || fail "README.md: no marked CMake lines"
grep -q 'pkg-config --cflags --libs twdoc' "$TW_WORK_DIR/lines.sh" || fail "README.md: no marked twdoc.pc lines"

# The compiler as the README calls it; in a sanitized build it adds the
# flags a host of a sanitized library needs.
cat >"$TW_WORK_DIR/bin/cc" <<WRAPPER
#!/bin/sh
exec "$TW_CC" ${TW_CFLAGS:-} "\$@" ${TW_LDFLAGS:-}
WRAPPER
cat >"$TW_WORK_DIR/bin/c++" <<WRAPPER
#!/bin/sh
exec "${TW_CXX:?}" ${TW_CFLAGS:-} "\$@" ${TW_LDFLAGS:-}
WRAPPER
chmod +x "$TW_WORK_DIR/bin/cc" "$TW_WORK_DIR/bin/c++"

(cd "$src" && env -u LD_LIBRARY_PATH -u PKG_CONFIG_PATH -u CC -u CFLAGS -u CXX -u CXXFLAGS HOME="$home" PATH="$TW_WORK_DIR/bin:$PATH" \
    CMAKE_GENERATOR="${TW_GENERATOR:-}" bash -euo pipefail "$TW_WORK_DIR/lines.sh") >"$TW_WORK_DIR/lines.log" 2>&1 ||
    { cat "$TW_WORK_DIR/lines.log"; fail "the README's lines fail (log above)"; }

installed=$home/twfilter/$TW_LIBDIR/libtwfilter.so.1
[ -e "$installed" ] || fail "no $installed"
for host in "$src/minimal_host" "$src/consumer/build/minimal_host"; do
    [ -x "$host" ] || fail "the README's lines built no $host"
    [ "$(realpath "$(env -u LD_LIBRARY_PATH ldd "$host" | sed -n 's/^[[:space:]]*libtwfilter\.so\.1 => \([^ ]*\) .*/\1/p')")" = \
        "$(realpath "$installed")" ] || fail "$host does not find $installed by itself"
    for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
        name=$(basename "$sample" .tw)
        env -u LD_LIBRARY_PATH "$host" "$sample" >"$TW_WORK_DIR/$name.txt"
        "$TW_EXAMPLE" "$sample" >"$TW_WORK_DIR/$name.expected.txt"
        cmp -s "$TW_WORK_DIR/$name.expected.txt" "$TW_WORK_DIR/$name.txt" || fail "$name: $host prints other text"
    done
done
# The C++ example, built with twdoc.pc and with CMake, finds the installed
# document library by itself and writes what the example of this tree writes.
doc_version=${TW_DOC_VERSION:?}
doc_soname=libtwdoc.so.${doc_version%%.*}
for convert in "$src/convert_document" "$src/consumer/build/convert_document"; do
    [ -x "$convert" ] || fail "the README's lines built no $convert"
    [ "$(realpath "$(env -u LD_LIBRARY_PATH ldd "$convert" | awk -v s="$doc_soname" '$1 == s {print $3}')")" = \
        "$(realpath "$home/twfilter/$TW_LIBDIR/$doc_soname")" ] || fail "$convert does not find the installed libtwdoc by itself"
    for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
        name=$(basename "$sample" .tw)
        env -u LD_LIBRARY_PATH "$convert" "$sample" markdown >"$TW_WORK_DIR/$name.md"
        "${TW_CONVERT_EXAMPLE:?}" "$sample" markdown >"$TW_WORK_DIR/$name.expected.md"
        cmp -s "$TW_WORK_DIR/$name.expected.md" "$TW_WORK_DIR/$name.md" || fail "$name: $convert writes other Markdown"
    done
done
echo "the README's $(wc -l <"$TW_WORK_DIR/lines.sh") embedding lines work as pasted"
