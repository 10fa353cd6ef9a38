#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages as a release would (the deb preset, with
# Debian's build flags), from a group-writable copy of the tree under umask
# 002, checks each package's fields, files and modes, hands them to
# lintian (no error allowed; every tag printed), unpacks them into a temporary
# root with dpkg -x and uses them from there: twview of the package must trace
# every sample as the twview of this tree does, and the example hosts built
# against the -dev package (with find_package and with pkg-config, the C and
# the C++ one) must print what the examples of this tree print; LibreOffice
# with the extension of the package, on its Python module, must open a sample.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}" "${TW_WORK_DIR:?}" "${TW_VERSION:?}" "${TW_DOC_VERSION:?}" "${TW_CC:?}" "${TW_CXX:?}" "${TW_EXAMPLE:?}"
for tool in dpkg-deb dpkg-shlibdeps dpkg-gensymbols dpkg-parsechangelog dpkg-buildflags; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian package dpkg-dev)"
done
if ! command -v lintian >/dev/null; then
    [ -z "${CI:-}" ] || fail "lintian is not installed (.ci/run installs it)"
    skip "lintian is not installed (Debian package lintian)"
fi

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR"
# Built from a copy of the tree whose files are all group-writable, under
# umask 002 (a checkout on many desktops): the packages' modes must not
# follow the tree's or the builder's.
source=$TW_WORK_DIR/source
mkdir "$source"
tar -C "$TW_SOURCE_DIR" --exclude=./build --exclude=./.git -cf - . | tar -C "$source" -xf -
chmod -R g+w "$source"
build=$TW_WORK_DIR/build
(
    umask 002
    eval "$(dpkg-buildflags --export=sh)"
    cmake -S "$source" --preset deb -B "$build" -DCMAKE_C_COMPILER="$TW_CC" -DCMAKE_CXX_COMPILER="$TW_CXX"
    cmake --build "$build" -j 4
    cpack --config "$build/CPackConfig.cmake" -B "$TW_WORK_DIR/packages"
) >"$TW_WORK_DIR/build.log" 2>&1 || { tail -n 40 "$TW_WORK_DIR/build.log"; fail "building the packages"; }

version=$TW_VERSION
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
lib=usr/lib/$multiarch
major=${version%%.*}
runtime=libtwfilter$major
# The document library's SONAME, and so its package, follows a version of its own.
doc_version=$TW_DOC_VERSION
doc_major=${doc_version%%.*}
docruntime=libtwdoc$doc_major
packages=("$runtime" "$docruntime" libtwfilter-dev twview)
# The Python module's package, where the tree builds the module.
[ "${TW_EXPECT_PYTHON:-0}" = 1 ] && packages+=(python3-twfilter)
# The LibreOffice extension's, for any architecture.
office=libreoffice-totalword
[ "${TW_EXPECT_LIBREOFFICE:-0}" = 1 ] && packages+=("$office")
arch_of() { if [ "$1" = "$office" ]; then echo all; else echo "$arch"; fi; }
deb_of() { echo "$TW_WORK_DIR/packages/${1}_${version}_$(arch_of "$1").deb"; }

made=$(cd "$TW_WORK_DIR/packages" && ls ./*.deb | sort | tr '\n' ' ')
expected=$(for p in "${packages[@]}"; do echo "./${p}_${version}_$(arch_of "$p").deb"; done | sort | tr '\n' ' ')
[ "$made" = "$expected" ] || fail "packages made: $made; expected: $expected"

# Fields.
field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }
for p in "${packages[@]}"; do
    [ "$(field "$p" Package)" = "$p" ] || fail "$p: Package $(field "$p" Package)"
    [ "$(field "$p" Version)" = "$version" ] || fail "$p: Version $(field "$p" Version)"
    [ "$(field "$p" Architecture)" = "$(arch_of "$p")" ] || fail "$p: Architecture $(field "$p" Architecture)"
    [ "$(field "$p" Source)" = twfilter ] || fail "$p: Source $(field "$p" Source)"
    field "$p" Maintainer | grep -q '^[^<]* <[^@>]*@[^>]*>$' || fail "$p: Maintainer '$(field "$p" Maintainer)'"
    [ "$(field "$p" Description | wc -l)" -gt 2 ] || fail "$p: no long description"
done
for p in "$runtime" "$docruntime"; do
    [ "$(field "$p" Section)" = libs ] || fail "$p: Section $(field "$p" Section)"
done
[ "$(field libtwfilter-dev Section)" = libdevel ] || fail "libtwfilter-dev: Section $(field libtwfilter-dev Section)"
has_relation() { field "$1" Depends | tr ',' '\n' | sed 's/^ *//' | grep -Eqx "$2"; }
has_relation "$runtime" 'libc6 \(>= [0-9.]+\)' || fail "$runtime: Depends $(field "$runtime" Depends)"
for dep in "$runtime" "$docruntime"; do
    has_relation libtwfilter-dev "$dep \(= $version\)" || fail "libtwfilter-dev: Depends $(field libtwfilter-dev Depends)"
done
# The document library loads the filter at run time, as twview does.
has_relation "$docruntime" "$runtime \(= $version\)" || fail "$docruntime: Depends $(field "$docruntime" Depends)"
# twview loads the library at run time, so no tool finds that dependency.
has_relation twview "$runtime \(= $version\)" || fail "twview: Depends $(field twview Depends)"
has_relation twview 'libc6 \(>= [0-9.]+\)' || fail "twview: Depends $(field twview Depends)"
if [ "${TW_EXPECT_PYTHON:-0}" = 1 ]; then
    [ "$(field python3-twfilter Section)" = python ] || fail "python3-twfilter: Section $(field python3-twfilter Section)"
    for dep in "$docruntime \(= $version\)" 'python3 \(>= 3\.[0-9]+\)' 'python3 \(<< 3\.[0-9]+\)' 'libc6 \(>= [0-9.]+\)'; do
        has_relation python3-twfilter "$dep" || fail "python3-twfilter: Depends $(field python3-twfilter Depends)"
    done
fi
if [ "${TW_EXPECT_LIBREOFFICE:-0}" = 1 ]; then
    [ "$(field "$office" Section)" = editors ] || fail "$office: Section $(field "$office" Section)"
    for dep in "python3-twfilter \(>= $version\)" python3-uno 'libreoffice-writer \| libreoffice-writer-nogui'; do
        has_relation "$office" "$dep" || fail "$office: Depends $(field "$office" Depends)"
    done
fi

# Control files of the library package: shlibs, symbols, the ldconfig trigger.
control=$TW_WORK_DIR/control
dpkg-deb -e "$(deb_of "$runtime")" "$control"
[ "$(cat "$control/shlibs")" = "libtwfilter $major $runtime (>= $version)" ] || fail "shlibs: $(cat "$control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "no ldconfig trigger"
head -n 1 "$control/symbols" | grep -qx "libtwfilter.so.$major $runtime #MINVER#" || fail "symbols: $(head -n 1 "$control/symbols")"
doc_control=$TW_WORK_DIR/doc_control
dpkg-deb -e "$(deb_of "$docruntime")" "$doc_control"
[ "$(cat "$doc_control/shlibs")" = "libtwdoc $doc_major $docruntime (>= $version)" ] || fail "shlibs: $(cat "$doc_control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$doc_control/triggers" || fail "no ldconfig trigger in $docruntime"

# Modes, whatever the tree's and the umask: control files 0644, maintainer
# scripts 0755; installed directories and executables 0755, other files
# 0644 (shared libraries too); owned by root.
for p in "${packages[@]}"; do
    dpkg-deb --ctrl-tarfile "$(deb_of "$p")" | tar -tvf - | while read -r mode owner _ _ _ name; do
        case $name in
        ./) want=drwxr-xr-x ;;
        ./preinst | ./postinst | ./prerm | ./postrm | ./config) want=-rwxr-xr-x ;;
        *) want=-rw-r--r-- ;;
        esac
        [ "$mode" = "$want" ] || fail "$p: control member $name has mode $mode, not $want"
        [ "$owner" = root/root ] || fail "$p: control member $name is owned by $owner"
    done
    dpkg-deb -c "$(deb_of "$p")" | while read -r mode owner _ _ _ name _; do
        case $mode in
        d*) want=drwxr-xr-x ;;
        l*) want=lrwxrwxrwx ;;
        *) case $name in
           ./usr/bin/*) want=-rwxr-xr-x ;;
           *) want=-rw-r--r-- ;;
           esac ;;
        esac
        [ "$mode" = "$want" ] || fail "$p: $name has mode $mode, not $want"
        [ "$owner" = root/root ] || fail "$p: $name is owned by $owner"
    done
done

# Files: each in exactly one package, where Debian wants it.
root=$TW_WORK_DIR/root
for p in "${packages[@]}"; do
    # Files and links (not directories), without the leading "./".
    dpkg-deb -c "$(deb_of "$p")" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' >"$TW_WORK_DIR/$p.files"
    dpkg -x "$(deb_of "$p")" "$root"
done
contains() { grep -qx "$2" "$TW_WORK_DIR/$1.files" || fail "$1 lacks $2"; }
contains "$runtime" "$lib/libtwfilter.so.$version"
contains "$runtime" "$lib/libtwfilter.so.$major"
contains libtwfilter-dev "$lib/libtwfilter.so"
contains "$docruntime" "$lib/libtwdoc.so.$doc_version"
contains "$docruntime" "$lib/libtwdoc.so.$doc_major"
contains libtwfilter-dev "$lib/libtwdoc.so"
contains libtwfilter-dev usr/include/twfilter/document.hpp
contains libtwfilter-dev usr/include/twfilter/layout.hpp
contains libtwfilter-dev usr/share/doc/libtwfilter-dev/examples/consumer/convert_document.cpp
contains libtwfilter-dev usr/include/twfilter/twfilter.h
for f in "$TW_SOURCE_DIR"/include/twfilter/host/*; do
    contains libtwfilter-dev "usr/include/twfilter/host/${f##*/}"
done
contains libtwfilter-dev usr/share/doc/libtwfilter-dev/examples/consumer/trace_document.cpp
contains libtwfilter-dev usr/include/twfilter/version.h
contains libtwfilter-dev "$lib/cmake/twfilter/twfilterConfig.cmake"
contains libtwfilter-dev "$lib/pkgconfig/twfilter.pc"
contains libtwfilter-dev "$lib/pkgconfig/twdoc.pc"
contains libtwfilter-dev usr/share/doc/libtwfilter-dev/examples/consumer/CMakeLists.txt
contains libtwfilter-dev usr/share/doc/libtwfilter-dev/examples/consumer/minimal_host.c
contains twview usr/bin/twview
contains twview usr/share/man/man1/twview.1.gz
gzip -t "$root/usr/share/man/man1/twview.1.gz" || fail "twview.1.gz is no gzip file"
if [ -n "${TW_TWLESS:-}" ]; then
    contains twview usr/bin/twless
    contains twview usr/share/man/man1/twless.1.gz
fi
if [ "${TW_EXPECT_PYTHON:-0}" = 1 ]; then
    for f in __init__.py __init__.pyi py.typed '_twfilter\.cpython-[0-9][0-9]*-.*\.so'; do
        contains python3-twfilter "usr/lib/python3/dist-packages/twfilter/$f"
    done
    # The module links the document library of libtwdoc2 by its SONAME.
    needed=$(readelf -d "$root"/usr/lib/python3/dist-packages/twfilter/_twfilter*.so |
        sed -n 's/.*(NEEDED).*\[\(libtw[^]]*\)\]/\1/p' | tr '\n' ' ')
    [ "$needed" = "libtwdoc.so.$doc_major " ] || fail "python3-twfilter's module needs '$needed', not libtwdoc.so.$doc_major"
fi
if [ "${TW_EXPECT_LIBREOFFICE:-0}" = 1 ]; then
    for f in description.xml description-en.txt META-INF/manifest.xml Types.xcu Filter.xcu totalword.py; do
        contains "$office" "usr/lib/libreoffice/share/extensions/totalword/$f"
    done
    contains "$office" usr/share/mime/packages/totalword.xml
    contains "$office" usr/share/applications/libreoffice-totalword.desktop
fi
dups=$(for p in "${packages[@]}"; do cat "$TW_WORK_DIR/$p.files"; done | sort | uniq -d)
[ -z "$dups" ] || fail "in more than one package: $dups"

# Copyright (machine-readable) and changelog in every package's doc directory.
for p in "${packages[@]}"; do
    doc=$root/usr/share/doc/$p
    head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$p: copyright is not in the machine-readable format"
    grep -qx 'License: Expat' "$doc/copyright" || fail "$p: copyright names no licence"
    cmp -s "$doc/copyright" "$root/usr/share/doc/$runtime/copyright" || fail "$p: another copyright file"
    zcat "$doc/changelog.gz" >"$TW_WORK_DIR/$p.changelog"
    logged=$(dpkg-parsechangelog -l "$TW_WORK_DIR/$p.changelog" -S Version)
    [ "$logged" = "$version" ] || fail "$p: the changelog's last entry is $logged, not $version (cmake/debian/changelog)"
done

# The symbols file lists exactly what the library exports.
dpkg-gensymbols -p"$runtime" -v"$version" -e"$root/$lib/libtwfilter.so.$version" -I"$control/symbols" \
    -O"$TW_WORK_DIR/symbols.generated" -c4 >"$TW_WORK_DIR/symbols.diff" 2>&1 ||
    { cat "$TW_WORK_DIR/symbols.diff"; fail "the symbols file and the library differ (cmake/debian/$runtime.symbols)"; }
# libtwdoc, a C++ library, has no symbols file: it exports its API alone, as
# the build tree's does (tests/document/exported_symbols.txt).
# shellcheck disable=SC2086 # TW_DOC_FEATURES is words
"${TW_PYTHON:?}" "$TW_SOURCE_DIR/tests/document/check_exports.py" "${TW_NM:?}" "$root/$lib/libtwdoc.so.$doc_version" \
    "$TW_SOURCE_DIR/include" "$TW_SOURCE_DIR/tests/document/exported_symbols.txt" $TW_DOC_FEATURES ||
    fail "libtwdoc of the package exports other symbols than its API"

# lintian: errors fail; every tag is printed.
lintian_failed=""
for p in "${packages[@]}"; do
    tags=$(lintian --pedantic --fail-on error "$(deb_of "$p")" 2>&1) && rc=0 || rc=$?
    tags=$(printf '%s\n' "$tags" | grep -v '^running with root privileges' || true)
    if [ -z "$tags" ]; then
        echo "lintian $p: no tags"
    else
        echo "lintian $p:"
        printf '%s\n' "$tags" | sed 's/^/    /'
    fi
    [ "$rc" = 0 ] || lintian_failed="$lintian_failed $p"
done
[ -z "$lintian_failed" ] || fail "lintian reports errors in:$lintian_failed"

# Installable side by side (checks only, as root: nothing is written).
if [ "$(id -u)" = 0 ]; then
    if ! dpkg --no-act -i "$TW_WORK_DIR"/packages/*.deb >"$TW_WORK_DIR/dpkg-no-act.log" 2>&1; then
        if grep -q 'lock' "$TW_WORK_DIR/dpkg-no-act.log"; then
            echo "dpkg --no-act -i not checked: another dpkg holds the lock"
        else
            cat "$TW_WORK_DIR/dpkg-no-act.log"
            fail "dpkg would not install the packages"
        fi
    fi
fi

# twview of the unpacked root loads the root's library and traces as ours.
twview=$root/usr/bin/twview
write_document "$TW_WORK_DIR/document.tw"
mkdir "$TW_WORK_DIR/run"
loaded=$(library_loaded_by "$TW_WORK_DIR/run" "$twview" --force --format text "$TW_WORK_DIR/document.tw")
[ "$(realpath "$loaded")" = "$(realpath "$root/$lib/libtwfilter.so.$version")" ] || fail "twview of the package loaded '$loaded'"
for line in 'Plain text line joined line.' 'After the page.'; do
    grep -qF "$line" "$TW_WORK_DIR/run/stdout" || fail "twview text lacks '$line'"
done
if [ -n "${TW_TWVIEW:-}" ]; then
    for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
        name=$(basename "$sample" .tw)
        "$twview" --format trace "$sample" >"$TW_WORK_DIR/$name.trace"
        "$TW_TWVIEW" --format trace "$sample" >"$TW_WORK_DIR/$name.expected.trace"
        cmp -s "$TW_WORK_DIR/$name.expected.trace" "$TW_WORK_DIR/$name.trace" || fail "$name: packaged twview traces differently"
    done
fi

# twless goes with twview: off a terminal it writes the text, through the
# root's library.
if [ -n "${TW_TWLESS:-}" ]; then
    letter=$TW_SOURCE_DIR/samples/letter.tw
    loaded=$(library_loaded_by "$TW_WORK_DIR/run" "$root/usr/bin/twless" "$letter")
    [ "$(realpath "$loaded")" = "$(realpath "$root/$lib/libtwfilter.so.$version")" ] ||
        fail "twless of the package loaded '$loaded'"
    "$twview" --format text "$letter" | cmp -s - "$TW_WORK_DIR/run/stdout" || fail "packaged twless writes other text"
fi
# The Python module of the unpacked root converts the samples as twview does.
if [ "${TW_EXPECT_PYTHON:-0}" = 1 ]; then
    : "${TW_PYTHON:?}"
    for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
        name=$(basename "$sample" .tw)
        LD_LIBRARY_PATH=$root/$lib PYTHONPATH=$root/usr/lib/python3/dist-packages "$TW_PYTHON" -c '
import sys, twfilter
assert twfilter.__file__.startswith(sys.argv[2]), twfilter.__file__
assert twfilter._twfilter.filter_identity()[0].startswith(sys.argv[2]), twfilter._twfilter.filter_identity()
sys.stdout.write(twfilter.open(sys.argv[1]).markdown())' "$sample" "$root/" >"$TW_WORK_DIR/$name.py.md" ||
            fail "$name: the Python module of the package failed"
        cmp -s "$TW_SOURCE_DIR/tests/twview/expected/$name.md" "$TW_WORK_DIR/$name.py.md" ||
            fail "$name: the Python module of the package converts differently"
    done
fi

# LibreOffice with the package's extension as a bundled one, on the package's
# Python module: the letter's PDF has the words of the text format.
if [ "${TW_EXPECT_LIBREOFFICE:-0}" = 1 ]; then
    if ! command -v soffice >/dev/null || ! command -v pdftotext >/dev/null; then
        [ -z "${CI:-}" ] || fail "soffice or pdftotext is not installed (the set-up installs both)"
        echo "LibreOffice not checked: soffice or pdftotext is not installed"
    else
        office_dir=$TW_WORK_DIR/office
        mkdir -p "$office_dir"
        LD_LIBRARY_PATH=$root/$lib PYTHONPATH=$root/usr/lib/python3/dist-packages soffice \
            -env:UserInstallation="file://$office_dir/profile" \
            -env:BUNDLED_EXTENSIONS="file://$root/usr/lib/libreoffice/share/extensions" \
            --headless --norestore --convert-to pdf --outdir "$office_dir" "$TW_SOURCE_DIR/samples/letter.tw" \
            >"$office_dir/soffice.log" 2>&1 || { cat "$office_dir/soffice.log"; fail "soffice failed"; }
        [ -s "$office_dir/letter.pdf" ] || { cat "$office_dir/soffice.log"; fail "LibreOffice wrote no letter.pdf"; }
        got=$(pdftotext "$office_dir/letter.pdf" - | tr -s ' \n\f' '\n\n\n' | sed '/^$/d')
        want=$("$twview" --format text "$TW_SOURCE_DIR/samples/letter.tw" | tr -s ' \n\f' '\n\n\n' | sed '/^$/d')
        [ "$got" = "$want" ] || { cat "$office_dir/soffice.log"; fail "LibreOffice with the package's extension: other words in letter.pdf"; }
    fi
fi

# Hosts built against the -dev package, from the example it ships.
examples=$root/usr/share/doc/libtwfilter-dev/examples
cp -r "$examples/consumer" "$TW_WORK_DIR/consumer"
cmake -S "$TW_WORK_DIR/consumer" -B "$TW_WORK_DIR/consumer/build" -DCMAKE_C_COMPILER="$TW_CC" -DCMAKE_CXX_COMPILER="$TW_CXX" \
    -DCMAKE_PREFIX_PATH="$root/usr" >"$TW_WORK_DIR/consumer.log" 2>&1 &&
    cmake --build "$TW_WORK_DIR/consumer/build" >>"$TW_WORK_DIR/consumer.log" 2>&1 ||
    { cat "$TW_WORK_DIR/consumer.log"; fail "the example does not build with find_package against the package"; }
found=$(sed -n 's/^twfilter_DIR:PATH=//p' "$TW_WORK_DIR/consumer/build/CMakeCache.txt")
[ "$found" = "$root/$lib/cmake/twfilter" ] || fail "find_package found $found"

export PKG_CONFIG_PATH=$root/$lib/pkgconfig
[ "$(pkg-config --modversion twfilter)" = "$version" ] || fail "pkg-config reports $(pkg-config --modversion twfilter)"
# shellcheck disable=SC2046 # pkg-config gives lists of words
"$TW_CC" -std=c99 -Wall -Wextra -Wpedantic -Werror "$examples/consumer/minimal_host.c" \
    $(pkg-config --cflags --libs twfilter) -o "$TW_WORK_DIR/pkg_config_host"
[ "$(pkg-config --modversion twdoc)" = "$doc_version" ] || fail "pkg-config reports twdoc $(pkg-config --modversion twdoc)"
# shellcheck disable=SC2046 # pkg-config gives lists of words
"$TW_CXX" -Wall -Wextra -Wpedantic -Werror "$examples/consumer/convert_document.cpp" \
    $(pkg-config --cflags --libs twdoc) -o "$TW_WORK_DIR/pkg_config_convert"

export LD_LIBRARY_PATH=$root/$lib # the pkg-config host has no rpath
for host in "$TW_WORK_DIR/consumer/build/minimal_host" "$TW_WORK_DIR/pkg_config_host"; do
    [ "$(realpath "$(resolved_library "$host")")" = "$(realpath "$root/$lib/libtwfilter.so.$major")" ] ||
        fail "$host resolves libtwfilter.so.$major to '$(resolved_library "$host")'"
    for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
        name=$(basename "$sample" .tw)
        "$host" "$sample" >"$TW_WORK_DIR/$name.host.txt"
        env -u LD_LIBRARY_PATH "$TW_EXAMPLE" "$sample" >"$TW_WORK_DIR/$name.expected.txt"
        cmp -s "$TW_WORK_DIR/$name.expected.txt" "$TW_WORK_DIR/$name.host.txt" || fail "$name: $host prints other text"
    done
done
# The C++ example against the packaged document library (built with CMake
# and with pkg-config), which must find the packaged filter beside it.
for convert in "$TW_WORK_DIR/consumer/build/convert_document" "$TW_WORK_DIR/pkg_config_convert"; do
    [ "$(realpath "$(resolved_library "$convert" "libtwdoc.so.$doc_major")")" = "$(realpath "$root/$lib/libtwdoc.so.$doc_major")" ] ||
        fail "$convert resolves libtwdoc.so.$doc_major to '$(resolved_library "$convert" "libtwdoc.so.$doc_major")'"
    for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
        name=$(basename "$sample" .tw)
        for format in text:txt markdown:md; do
            "$convert" "$sample" "${format%:*}" >"$TW_WORK_DIR/$name.doc.${format#*:}" ||
                fail "$name: $convert of the package failed"
            cmp -s "$TW_SOURCE_DIR/tests/twview/expected/$name.${format#*:}" "$TW_WORK_DIR/$name.doc.${format#*:}" ||
                fail "$name: $convert of the package converts differently to ${format%:*}"
        done
    done
done
# The host kit's example against the package's kit headers and filter.
for sample in "$TW_SOURCE_DIR"/samples/*.tw; do
    name=$(basename "$sample" .tw)
    "$TW_WORK_DIR/consumer/build/trace_document" "$sample" >"$TW_WORK_DIR/$name.kit.trace" ||
        fail "$name: trace_document of the package failed"
    cmp -s "$TW_SOURCE_DIR/tests/twview/expected/$name.trace" "$TW_WORK_DIR/$name.kit.trace" ||
        fail "$name: trace_document on the package's host kit traces differently"
done
echo "${packages[*]}: built, without lintian errors, and working from an unpacked root"
