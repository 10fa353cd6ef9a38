#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# ODT's cost against document size: peak memory (maximum resident set size,
# /usr/bin/time -v) and wall time of twview --format odt, with the text
# format measured in the same run beside it as the streaming baseline, on
# documents of 1, 16 and 64 MiB with and without page breaks, a paragraph of
# 1 MiB of tabs (each tab is an element of its own in the generator: the
# dearest content there is) and one of 16 MiB of no-break spaces. Outputs go
# to a file in WORKDIR (an ODT is made whole before it is written).
# usage: run_odt_memory.sh TWVIEW WORKDIR
set -eu
twview=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
. "$here/twview_documents.sh"
measure() {  # FILE FORMAT: "peak-KiB seconds"
    /usr/bin/time -v "$twview" --format "$2" -o "$work/out.$2" "$1" 2>"$work/time.txt"
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
           awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
    echo "$kib $wall"
}
printf '%-14s %12s %9s %12s %9s %10s %10s %12s\n' document "text KiB" "text s" "odt KiB" "odt s" \
    "odt/text" "KiB/MiB" "odt bytes"
for doc_kind in "plain 1" "plain 16" "plain 64" "pages 1" "pages 16" "pages 64" "tabs 1" "zeros 16"; do
    set -- $doc_kind
    f=$(doc "$1" "$2")
    set -- "$1" "$2" $(measure "$f" text) $(measure "$f" odt)
    printf '%-14s %12s %9s %12s %9s %10s %10s %12s\n' "$1 $2 MiB" "$3" "$4" "$5" "$6" \
        "$(awk -v a="$5" -v b="$3" 'BEGIN { printf "%.1f", a / b }')" \
        "$(awk -v a="$5" -v m="$2" 'BEGIN { printf "%.0f", a / m }')" "$(wc -c <"$work/out.odt")"
done
