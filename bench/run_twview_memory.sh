#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Peak memory (maximum resident set size, /usr/bin/time -v) of twview in
# every format: 1 MiB against 256 MiB documents with and without page
# breaks, and single paragraphs of 16 and 64 MiB of control bytes; each also
# read from a pipe. Outputs go to /dev/null.
# usage: run_twview_memory.sh TWVIEW WORKDIR
set -eu
twview=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
. "$here/twview_documents.sh"
peak() {  # FILE FORMAT [pipe]: peak RSS in KiB
    if [ "${3:-}" = pipe ]; then
        /usr/bin/time -v sh -c 'cat "$1" | "$2" --format "$3" - >/dev/null' sh "$1" "$twview" "$2" 2>"$work/time.txt"
    else
        /usr/bin/time -v "$twview" --format "$2" "$1" >/dev/null 2>"$work/time.txt"
    fi
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt"
}
printf '%-28s %10s %10s %10s\n' "document" "text KiB" "html KiB" "trace KiB"
for kind_size in "plain 1" "plain 256" "pages 1" "pages 256" "tabs 16" "zeros 16" "zeros 64"; do
    set -- $kind_size
    f=$(doc "$1" "$2")
    printf '%-28s %10s %10s %10s\n' "$1 $2 MiB" "$(peak "$f" text)" "$(peak "$f" html)" "$(peak "$f" trace)"
done
f=$(doc plain 256)
printf '%-28s %10s %10s %10s\n' "plain 256 MiB from a pipe" "$(peak "$f" text pipe)" "$(peak "$f" html pipe)" "-"
