#!/usr/bin/env bash
# Builds the Debian package of this build tree, unpacks it into a temporary
# root with dpkg -x and uses it from there: twview must find the library of the
# unpacked tree through its own relative lookup.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_BUILD_DIR:?}" "${TW_SOURCE_DIR:?}" "${TW_WORK_DIR:?}" "${TW_LIBDIR:?}" "${TW_INCLUDEDIR:?}" "${TW_BINDIR:?}" "${TW_MANDIR:?}"
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian package dpkg-dev)"
done

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR"
cpack -G DEB --config "$TW_BUILD_DIR/CPackConfig.cmake" -B "$TW_WORK_DIR/cpack" >"$TW_WORK_DIR/cpack.log" ||
    { cat "$TW_WORK_DIR/cpack.log"; fail "cpack"; }
debs=("$TW_WORK_DIR"/cpack/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = twfilter ] || fail "package name $(field Package)"
[ "$(field Version)" = "$TW_VERSION" ] || fail "version $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
field Maintainer | grep -q '<.*@.*>' || fail "maintainer '$(field Maintainer)'"
[ -n "$(field Section)" ] || fail "no section"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
# Read off the binaries, so the C library is there with a minimum version.
field Depends | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' || fail "Depends: $(field Depends)"

root=$TW_WORK_DIR/root
dpkg -x "$deb" "$root"
usr=$root/usr
real=libtwfilter.so.$TW_VERSION
soname=libtwfilter.so.${TW_VERSION%%.*}
[ "$(readlink "$usr/$TW_LIBDIR/$soname")" = "$real" ] || fail "no $soname in the package"
[ -f "$usr/$TW_LIBDIR/$real" ] || fail "no $real in the package"
[ -L "$usr/$TW_LIBDIR/libtwfilter.so" ] || fail "no libtwfilter.so in the package"
[ -f "$usr/$TW_INCLUDEDIR/twfilter/twfilter.h" ] || fail "no header in the package"
[ -f "$usr/$TW_LIBDIR/libtwdoc.so.$TW_VERSION" ] || fail "no document library in the package"
[ -f "$usr/$TW_INCLUDEDIR/twfilter/document.hpp" ] || fail "no document.hpp in the package"
[ -f "$usr/$TW_LIBDIR/cmake/twfilter/twfilterConfig.cmake" ] || fail "no CMake package in the package"
[ -f "$usr/$TW_LIBDIR/pkgconfig/twfilter.pc" ] || fail "no pkg-config file in the package"

if [ -z "${TW_TWVIEW:-}" ]; then
    echo "no twview in this build: checked the library and header of $deb"
    exit 0
fi
twview=$usr/$TW_BINDIR/twview
[ -x "$twview" ] || fail "no twview in the package"
[ -f "$usr/$TW_MANDIR/man1/twview.1" ] || fail "no manual page in the package"

write_document "$TW_WORK_DIR/document.tw"
mkdir "$TW_WORK_DIR/run"
loaded=$(library_loaded_by "$TW_WORK_DIR/run" "$twview" --format text "$TW_WORK_DIR/document.tw")
cp "$TW_WORK_DIR/run/stdout" "$TW_WORK_DIR/document.txt"
[ -n "$loaded" ] || fail "twview loaded no libtwfilter"
[ "$(realpath "$loaded")" = "$(realpath "$usr/$TW_LIBDIR/$real")" ] ||
    fail "twview of the package loaded $loaded"
for line in 'Plain text line joined line.' 'After the page.'; do
    grep -qF "$line" "$TW_WORK_DIR/document.txt" || fail "twview text lacks '$line'"
done

# The packaged twview and library give the very calls of the built ones.
for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
    [ -e "$sample" ] || continue
    name=$(basename "$sample" .tw)
    "$twview" --format trace "$sample" >"$TW_WORK_DIR/$name.trace"
    "$TW_TWVIEW" --format trace "$sample" >"$TW_WORK_DIR/$name.expected.trace"
    cmp "$TW_WORK_DIR/$name.expected.trace" "$TW_WORK_DIR/$name.trace" || fail "$name: packaged twview traces differently"
done
# twless goes with twview: off a terminal it writes the text, through the
# packaged filter.
if [ -n "${TW_TWLESS:-}" ]; then
    twless=$usr/$TW_BINDIR/twless
    [ -x "$twless" ] || fail "no twless in the package"
    [ -f "$usr/$TW_MANDIR/man1/twless.1" ] || fail "no twless manual page in the package"
    letter=$TW_SOURCE_DIR/samples/letter.tw
    loaded=$(library_loaded_by "$TW_WORK_DIR/run" "$twless" "$letter")
    [ "$(realpath "$loaded")" = "$(realpath "$usr/$TW_LIBDIR/$real")" ] || fail "twless of the package loaded $loaded"
    "$twview" --format text "$letter" | cmp -s - "$TW_WORK_DIR/run/stdout" || fail "packaged twless writes other text"
fi
echo "$deb: twview and twless unpacked from it show the documents"
