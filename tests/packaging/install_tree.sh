#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Installs the build tree into a temporary prefix, moves the result elsewhere
# (an installed tree must work from wherever it lies) and checks the files a
# host developer relies on. The consumer tests build against the moved tree.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_BUILD_DIR:?}" "${TW_WORK_DIR:?}" "${TW_VERSION:?}" "${TW_DOC_VERSION:?}" "${TW_LIBDIR:?}" "${TW_INCLUDEDIR:?}" "${TW_BINDIR:?}" "${TW_MANDIR:?}" "${TW_DOCDIR:?}"

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR"
cmake --install "$TW_BUILD_DIR" --prefix "$TW_WORK_DIR/staged" >"$TW_WORK_DIR/install.log"
mv "$TW_WORK_DIR/staged" "$TW_WORK_DIR/prefix"
cd "$TW_WORK_DIR/prefix"

# The library: real file, SONAME link for loaders, unversioned link for linkers.
lib=$TW_LIBDIR
real=libtwfilter.so.$TW_VERSION
soname=libtwfilter.so.${TW_VERSION%%.*}
[ -f "$lib/$real" ] && [ ! -L "$lib/$real" ] || fail "no $lib/$real"
[ "$(readlink "$lib/$soname")" = "$real" ] || fail "$soname does not link to $real"
[ "$(readlink "$lib/libtwfilter.so")" = "$soname" ] || fail "libtwfilter.so does not link to $soname"
readelf -d "$lib/$real" | grep -qF "Library soname: [$soname]" || fail "SONAME is not $soname"

# Every exported symbol carries a version node, and the first entry points stay
# in TWFILTER_1.0, so hosts linked against 1.0 keep working with later 1.x.
objdump -T "$lib/$real" >"$TW_WORK_DIR/dynamic-symbols.txt"
defined=$(awk '/^[0-9a-f]+ / && !/\*UND\*/' "$TW_WORK_DIR/dynamic-symbols.txt")
[ -n "$defined" ] || fail "no exported symbols"
unversioned=$(printf '%s\n' "$defined" | awk '$(NF-1) !~ /^TWFILTER_[0-9]+\.[0-9]+$/')
[ -z "$unversioned" ] || fail "exported without a version node: $unversioned"
for sym in VwGetRtns VwStreamRead VwTwOverlayId TwInit; do
    printf '%s\n' "$defined" | awk -v s="$sym" '$NF == s && $(NF-1) == "TWFILTER_1.0"' | grep -q . ||
        fail "$sym is not exported as $sym@TWFILTER_1.0"
done

cmp -s "$TW_INCLUDEDIR/twfilter/twfilter.h" "$TW_SOURCE_DIR/include/twfilter/twfilter.h" || fail "header not installed as is"
grep -qF "#define TWFILTER_VERSION_STRING \"$TW_VERSION\"" "$TW_INCLUDEDIR/twfilter/version.h" ||
    fail "$TW_INCLUDEDIR/twfilter/version.h does not give version $TW_VERSION"
for f in CMakeLists.txt minimal_host.c convert_document.cpp trace_document.cpp; do
    cmp -s "$TW_DOCDIR/examples/consumer/$f" "$TW_SOURCE_DIR/examples/consumer/$f" || fail "no $TW_DOCDIR/examples/consumer/$f"
done

# The C++ document library beside the filter, where it looks for it, with a
# version of its own: its SONAME follows its ABI, not the filter's.
doc_real=libtwdoc.so.$TW_DOC_VERSION
doc_soname=libtwdoc.so.${TW_DOC_VERSION%%.*}
[ -f "$lib/$doc_real" ] || fail "no $lib/$doc_real"
[ "$(readlink "$lib/$doc_soname")" = "$doc_real" ] || fail "$doc_soname does not link to $doc_real"
[ "$(readlink "$lib/libtwdoc.so")" = "$doc_soname" ] || fail "libtwdoc.so does not link to $doc_soname"
readelf -d "$lib/$doc_real" | grep -qF "Library soname: [$doc_soname]" || fail "SONAME is not $doc_soname"
! readelf -d "$lib/$doc_real" | grep -q "NEEDED.*libtwfilter" || fail "libtwdoc links the filter instead of loading it"
for h in document.hpp layout.hpp; do
    cmp -s "$TW_INCLUDEDIR/twfilter/$h" "$TW_SOURCE_DIR/include/twfilter/$h" || fail "$h not installed as is"
done
# The host kit: every header of include/twfilter/host, as it is.
for f in "$TW_SOURCE_DIR"/include/twfilter/host/*; do
    cmp -s "$TW_INCLUDEDIR/twfilter/host/${f##*/}" "$f" || fail "twfilter/host/${f##*/} not installed as is"
done
for f in twfilterConfig.cmake twfilterConfigVersion.cmake twfilterTargets.cmake; do
    [ -f "$lib/cmake/twfilter/$f" ] || fail "no $lib/cmake/twfilter/$f"
done
# The CMake package's version is the filter's; the document library's is its own.
grep -qF "set(PACKAGE_VERSION \"$TW_VERSION\")" "$lib/cmake/twfilter/twfilterConfigVersion.cmake" ||
    fail "the CMake package's version is not $TW_VERSION"
grep -qx "set(twfilter_document_VERSION $TW_DOC_VERSION)" "$lib/cmake/twfilter/twfilterConfig.cmake" ||
    fail "the CMake package does not give the document library's version $TW_DOC_VERSION"
for f in twfilter.pc twdoc.pc; do
    [ -f "$lib/pkgconfig/$f" ] || fail "no $lib/pkgconfig/$f"
done
if [ "${TW_EXPECT_TWVIEW:-0}" = 1 ]; then
    [ -x "$TW_BINDIR/twview" ] || fail "no $TW_BINDIR/twview"
    zcat "$TW_MANDIR/man1/twview.1.gz" | cmp -s - "$TW_SOURCE_DIR/man/twview.1" || fail "no $TW_MANDIR/man1/twview.1.gz"
    # The moved twview still finds the library installed beside it.
    mkdir "$TW_WORK_DIR/run"
    write_document "$TW_WORK_DIR/document.tw"
    loaded=$(library_loaded_by "$TW_WORK_DIR/run" "$TW_BINDIR/twview" --force --format trace "$TW_WORK_DIR/document.tw")
    [ "$(realpath "$loaded")" = "$(realpath "$lib/$real")" ] || fail "installed twview loaded '$loaded'"
fi
if [ -n "${TW_TWLESS:-}" ]; then
    [ -x "$TW_BINDIR/twless" ] || fail "no $TW_BINDIR/twless"
    zcat "$TW_MANDIR/man1/twless.1.gz" | cmp -s - "$TW_SOURCE_DIR/man/twless.1" || fail "no $TW_MANDIR/man1/twless.1.gz"
fi
# The Python module links the document library by its SONAME.
if [ "${TW_EXPECT_PYTHON:-0}" = 1 ]; then
    module=$(find lib -name '_twfilter*.so' | head -n 1)
    [ -n "$module" ] || fail "the Python module is not installed"
    needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(libtw[^]]*\)\]/\1/p' | tr '\n' ' ')
    [ "$needed" = "$doc_soname " ] || fail "$module needs '$needed', not $doc_soname"
fi
[ -z "$(find . -name '*twfilter_static*' -o -name '*.a')" ] || fail "the static library is installed"

# Nothing installed may point back at the build or at where it was installed.
if grep -rIl -e "$TW_WORK_DIR/staged" -e "$TW_BUILD_DIR" . >"$TW_WORK_DIR/absolute.txt"; then
    fail "absolute paths in: $(tr '\n' ' ' <"$TW_WORK_DIR/absolute.txt")"
fi
echo "installed tree in $TW_WORK_DIR/prefix is complete"
