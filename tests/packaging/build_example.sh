#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Builds the example host (examples/consumer) against the installed tree, the
# way an outside host project would (find_package or pkg-config), and runs it: on a document
# with known text, and on every sample, where it must print exactly what the
# same example built inside this tree prints. The C++ example
# (examples/consumer/convert_document.cpp: twfilter::document, twdoc.pc) is
# built and checked the same way in every format, and the host kit's example
# (examples/consumer/trace_document.cpp: twfilter::host, or twfilter.pc and
# C++20) against twview's traces.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}" "${TW_WORK_DIR:?}" "${TW_DOC_VERSION:?}" "${TW_PREFIX:?}" "${TW_LIBDIR:?}" "${TW_DOCDIR:?}" "${TW_CC:?}" "${TW_EXAMPLE:?}"
mode=$1
flags="${TW_CFLAGS:-} -Wall -Wextra -Wpedantic -Werror"

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR"
case $mode in
find_package)
    cmake -S "$TW_PREFIX/$TW_DOCDIR/examples/consumer" -B "$TW_WORK_DIR/build" -G "$TW_GENERATOR" \
        -DCMAKE_MAKE_PROGRAM="$TW_MAKE_PROGRAM" -DCMAKE_C_COMPILER="$TW_CC" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_CXX_COMPILER="${TW_CXX:?}" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="${TW_LDFLAGS:-}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$TW_PREFIX" >"$TW_WORK_DIR/configure.log"
    found=$(sed -n 's/^twfilter_DIR:PATH=//p' "$TW_WORK_DIR/build/CMakeCache.txt")
    [ "$found" = "$TW_PREFIX/$TW_LIBDIR/cmake/twfilter" ] || fail "find_package found $found"
    cmake --build "$TW_WORK_DIR/build" >"$TW_WORK_DIR/build.log" || { cat "$TW_WORK_DIR/build.log"; fail "build"; }
    host=$TW_WORK_DIR/build/minimal_host
    convert=$TW_WORK_DIR/build/convert_document
    trace=$TW_WORK_DIR/build/trace_document
    ;;
pkg-config)
    command -v pkg-config >/dev/null || skip "pkg-config is not installed (Debian package pkg-config)"
    export PKG_CONFIG_PATH=$TW_PREFIX/$TW_LIBDIR/pkgconfig
    [ "$(pkg-config --modversion twfilter)" = "$TW_VERSION" ] || fail "pkg-config reports version $(pkg-config --modversion twfilter)"
    host=$TW_WORK_DIR/minimal_host
    # shellcheck disable=SC2046,SC2086 # the flags are lists of words
    "$TW_CC" $flags -std=c99 "$TW_PREFIX/$TW_DOCDIR/examples/consumer/minimal_host.c" $(pkg-config --cflags --libs twfilter) ${TW_LDFLAGS:-} -o "$host"
    LD_LIBRARY_PATH=$(pkg-config --variable=libdir twfilter)
    export LD_LIBRARY_PATH
    # The C++ example with twdoc.pc alone: it brings C++20 and the library.
    [ "$(pkg-config --modversion twdoc)" = "$TW_DOC_VERSION" ] || fail "pkg-config reports twdoc version $(pkg-config --modversion twdoc)"
    [ "$(pkg-config --variable=libdir twdoc)" = "$LD_LIBRARY_PATH" ] || fail "twdoc.pc and twfilter.pc name other directories"
    convert=$TW_WORK_DIR/convert_document
    # shellcheck disable=SC2046,SC2086 # the flags are lists of words
    "${TW_CXX:?}" $flags "$TW_PREFIX/$TW_DOCDIR/examples/consumer/convert_document.cpp" $(pkg-config --cflags --libs twdoc) \
        ${TW_LDFLAGS:-} -o "$convert"
    # The host kit is header-only: twfilter.pc and C++20.
    trace=$TW_WORK_DIR/trace_document
    # shellcheck disable=SC2046,SC2086 # the flags are lists of words
    "${TW_CXX:?}" $flags -std=c++20 "$TW_PREFIX/$TW_DOCDIR/examples/consumer/trace_document.cpp" \
        $(pkg-config --cflags --libs twfilter) ${TW_LDFLAGS:-} -o "$trace"
    ;;
*) fail "unknown mode $mode" ;;
esac

[ "$(realpath "$(resolved_library "$host")")" = "$(realpath "$TW_PREFIX/$TW_LIBDIR/libtwfilter.so.1")" ] ||
    fail "$host resolves libtwfilter.so.1 to '$(resolved_library "$host")', not the installed one"

write_document "$TW_WORK_DIR/document.tw"
"$host" "$TW_WORK_DIR/document.tw" >"$TW_WORK_DIR/document.txt"
expected_text | cmp - "$TW_WORK_DIR/document.txt" || fail "text of the document differs"

for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
    [ -e "$sample" ] || continue
    name=$(basename "$sample" .tw)
    "$host" "$sample" >"$TW_WORK_DIR/$name.txt"
    "$TW_EXAMPLE" "$sample" >"$TW_WORK_DIR/$name.expected.txt"
    cmp "$TW_WORK_DIR/$name.expected.txt" "$TW_WORK_DIR/$name.txt" || fail "$name: installed build prints other text"
done
echo "minimal_host built with $mode against $TW_PREFIX prints the documents"

[ -x "$convert" ] || fail "the C++ example was not built"
doc_soname=libtwdoc.so.${TW_DOC_VERSION%%.*}
[ "$(realpath "$(resolved_library "$convert" "$doc_soname")")" = "$(realpath "$TW_PREFIX/$TW_LIBDIR/$doc_soname")" ] ||
    fail "$convert resolves $doc_soname to '$(resolved_library "$convert" "$doc_soname")', not the installed one"
for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
    [ -e "$sample" ] || continue
    name=$(basename "$sample" .tw)
    for format in text html markdown; do
        "$convert" "$sample" "$format" >"$TW_WORK_DIR/$name.$format" || fail "$name: convert_document $format failed"
        "${TW_CONVERT_EXAMPLE:?}" "$sample" "$format" >"$TW_WORK_DIR/$name.expected.$format"
        cmp "$TW_WORK_DIR/$name.expected.$format" "$TW_WORK_DIR/$name.$format" ||
            fail "$name: the installed C++ example writes other $format"
    done
done
"$convert" "$TW_WORK_DIR/missing.tw" text 2>"$TW_WORK_DIR/missing.err" && fail "a missing file converted"
grep -qF "missing.tw: cannot open" "$TW_WORK_DIR/missing.err" || fail "no error naming the missing file"
echo "convert_document built with $mode against $TW_PREFIX converts the documents"

# The host kit's example, a host of its own: twview's trace, byte for byte.
[ -x "$trace" ] || fail "the host kit's example was not built"
[ "$(realpath "$(resolved_library "$trace")")" = "$(realpath "$TW_PREFIX/$TW_LIBDIR/libtwfilter.so.1")" ] ||
    fail "$trace resolves libtwfilter.so.1 to '$(resolved_library "$trace")', not the installed one"
for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
    [ -e "$sample" ] || continue
    name=$(basename "$sample" .tw)
    "$trace" "$sample" >"$TW_WORK_DIR/$name.trace" || fail "$name: trace_document failed"
    cmp "$TW_SOURCE_DIR/tests/twview/expected/$name.trace" "$TW_WORK_DIR/$name.trace" ||
        fail "$name: the installed host kit's example traces other calls than twview"
done
echo "trace_document built with $mode against $TW_PREFIX traces the documents as twview does"
