#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# check_output.sh TWVIEW FORMAT SAMPLE EXPECTED [TWVIEW OPTIONS...]
# Renders SAMPLE and compares it byte for byte with EXPECTED, on Letter
# whatever the locale's paper.
twview=$1 format=$2 sample=$3 expected=$4
shift 4
if [ ! -f "$expected" ]; then
    echo "missing $expected: run tests/twview/regenerate.sh" >&2
    exit 1
fi
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
trap 'exit 1' INT TERM HUP
# A faulty build fails fast instead of filling the disk: 64 MiB at most.
ulimit -S -f $((64 * 1024 * 2))
"$twview" --format "$format" --paper letter "$@" "$sample" >"$out" || exit 1
if ! cmp -s "$expected" "$out"; then
    diff -u "$expected" "$out" | head -n 60
    echo "twview --format $format $sample differs from $expected (tests/twview/regenerate.sh rewrites it)" >&2
    exit 1
fi
