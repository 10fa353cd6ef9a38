#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Rewrites tests/twview/expected/ from the current samples, after a change to
# the samples or to twview's formats (on Letter, as check_output.sh compares
# them). Review the diff before committing it.
#   tests/twview/regenerate.sh [TWVIEW]   (default: build/dev/tools/twview)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
twview=${1:-$root/build/dev/tools/twview}
out=$root/tests/twview/expected
mkdir -p "$out"
rm -f "$out"/*.trace "$out"/*.txt "$out"/*.html "$out"/*.md
for sample in "$root"/samples/*.tw; do
    name=$(basename "$sample" .tw)
    "$twview" --format trace --paper letter "$sample" >"$out/$name.trace"
    "$twview" --format text --paper letter "$sample" >"$out/$name.txt"
    "$twview" --format html --paper letter "$sample" >"$out/$name.html"
    "$twview" --format markdown --paper letter "$sample" >"$out/$name.md"
done
echo "expected outputs rewritten in $out"
