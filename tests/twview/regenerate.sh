#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Rewrites tests/twview/expected/ from the current samples, after a change to
# the samples or to twview's formats. Review the diff before committing it.
#   tests/twview/regenerate.sh [TWVIEW]   (default: build/dev/tools/twview)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
twview=${1:-$root/build/dev/tools/twview}
out=$root/tests/twview/expected
mkdir -p "$out"
rm -f "$out"/*.trace "$out"/*.txt "$out"/*.html "$out"/*.md
for sample in "$root"/samples/*.tw; do
    name=$(basename "$sample" .tw)
    "$twview" --format trace "$sample" >"$out/$name.trace"
    "$twview" --format text "$sample" >"$out/$name.txt"
    "$twview" --format html "$sample" >"$out/$name.html"
    "$twview" --format markdown "$sample" >"$out/$name.md"
done
echo "expected outputs rewritten in $out"
