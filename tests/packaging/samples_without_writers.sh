#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# The samples on a machine that lacks the optional writers' libraries (the dev
# preset, as `cmake --workflow --preset samples` configures it): librevenge,
# libodfgen and libzip hidden from pkg-config, the Markdown writer turned off.
# Configuring says which formats the build lacks and the Debian packages that
# bring them (packages tools/setup installs); render-samples renders text and
# HTML, says what it left out, and its last line says where and which
# formats. In CI the missing libraries fail configure instead, while writers
# turned off on purpose do not.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}" "${TW_WORK_DIR:?}" "${TW_CC:?}" "${TW_CXX:?}"

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR/no-pc-files"
configure() {
    cmake -S "$TW_SOURCE_DIR" --preset dev -B "$TW_WORK_DIR/$1" -DCMAKE_C_COMPILER="$TW_CC" -DCMAKE_CXX_COMPILER="$TW_CXX" \
        -DTWFILTER_BUILD_TESTS=OFF -DTWFILTER_BUILD_BENCH=OFF -DTWFILTER_BUILD_FUZZ=OFF "${@:2}" >"$TW_WORK_DIR/$1.log" 2>&1
}
# pkg-config of an empty directory finds none of the ODT libraries.
hidden() {
    export PKG_CONFIG_LIBDIR=$TW_WORK_DIR/no-pc-files PKG_CONFIG_PATH=
}

# Outside CI: configured, with the lacking formats and their packages named.
(hidden && unset CI && configure lacking -DTWFILTER_WITH_MARKDOWN=OFF) ||
    { cat "$TW_WORK_DIR/lacking.log"; fail "configure fails without the ODT libraries"; }
log=$TW_WORK_DIR/lacking.log
grep -qF -- '-- twdoc: formats of this build: text, html, trace' "$log" || fail "configure does not list the formats it has"
grep -qF -- '-- twdoc: this build lacks Markdown (turned off: TWFILTER_WITH_MARKDOWN=OFF)' "$log" ||
    fail "configure does not say that Markdown is turned off"
odt_packages="librevenge-dev libodfgen-dev libzip-dev"
grep -qF -- "-- twdoc: this build lacks ODT (librevenge, libodfgen or libzip not found: Debian packages $odt_packages, which tools/setup installs)" "$log" ||
    fail "configure does not name the packages that bring ODT"
grep -q 'CMake Warning' "$log" || fail "a missing library is no warning"

# render-samples: text and HTML of every sample, nothing else, and says so.
cmake --build "$TW_WORK_DIR/lacking" --target render-samples -j 4 >"$TW_WORK_DIR/render.log" 2>&1 ||
    { tail -n 30 "$TW_WORK_DIR/render.log"; fail "render-samples fails without the writers"; }
out=$TW_WORK_DIR/lacking/samples-out
expected=$(for s in "$TW_SOURCE_DIR"/samples/*.tw; do n=$(basename "$s" .tw); echo "$n.html"; echo "$n.txt"; done | sort)
[ "$(cd "$out" && ls | sort)" = "$expected" ] || fail "samples-out holds $(cd "$out" && ls | tr '\n' ' ')"
for s in "$TW_SOURCE_DIR"/samples/*.tw; do
    n=$(basename "$s" .tw)
    cmp -s "$TW_SOURCE_DIR/tests/twview/expected/$n.txt" "$out/$n.txt" || fail "$n.txt is not the sample's text"
done
grep -qxF "Not rendered: this build lacks ODT (librevenge, libodfgen or libzip not found: Debian packages $odt_packages, which tools/setup installs)" \
    "$TW_WORK_DIR/render.log" || fail "render-samples does not say why there is no ODT"
last=$(tail -n 1 "$TW_WORK_DIR/render.log")
[ "$last" = "Rendered samples (text and HTML, without Markdown and ODT) are in $out" ] || fail "the last line is '$last'"

# In CI: the missing libraries fail configure, naming the packages.
if (hidden && export CI=true && configure ci-missing); then
    fail "in CI, configure succeeds without the ODT libraries"
fi
# (CMake wraps the message's lines.)
error=$(tr -s ' \n' '  ' <"$TW_WORK_DIR/ci-missing.log")
grep -qF "CMake Error at cmake/OptionalWriters.cmake" <<<"$error" || fail "in CI, configure fails for another reason"
grep -qF "no ODT writer: librevenge, libodfgen or libzip not found: Debian packages $odt_packages," <<<"$error" ||
    fail "in CI, the failure names no packages"
# ... but writers turned off on purpose are no failure.
(export CI=true && configure ci-off -DTWFILTER_WITH_MARKDOWN=OFF -DTWFILTER_WITH_ODT=OFF) ||
    { cat "$TW_WORK_DIR/ci-off.log"; fail "in CI, writers turned off fail configure"; }
grep -qF -- '-- twdoc: this build lacks ODT (turned off: TWFILTER_WITH_ODT=OFF)' "$TW_WORK_DIR/ci-off.log" ||
    fail "configure does not say that ODT is turned off"

# Every package a message names is one that tools/setup installs.
named=$(cat "$TW_WORK_DIR"/*.log | grep -oE 'Debian packages [a-z0-9+. -]+' | sed 's/^Debian packages //' | tr ' ' '\n' | sort -u)
[ -n "$named" ] || fail "no package named"
listed=$("$TW_SOURCE_DIR/tools/setup" --list)
for p in $named; do
    grep -qx -- "$p" <<<"$listed" || fail "configure names $p, which tools/setup does not install"
done
echo "the samples render in the formats of a build without the optional writers, which configure names"
