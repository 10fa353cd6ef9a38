#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Peak memory of a host streaming a document from disk: 1 MiB against 256 MiB.
# usage: run_memory.sh TWBENCH_DOCUMENT TWBENCH_STREAM WORKDIR
set -eu
doc=$1 stream=$2 work=$3
mkdir -p "$work"
for mib in 1 256; do
    [ -s "$work/plain_${mib}MiB.tw" ] || "$doc" plain "$mib" "$work/plain_${mib}MiB.tw"
done
for mib in 1 256; do
    /usr/bin/time -v "$stream" "$work/plain_${mib}MiB.tw" 2>"$work/time_${mib}.txt"
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time_${mib}.txt")
    eval "rss_$mib=$rss"
    echo "plain ${mib} MiB from disk: peak RSS $rss KiB (/usr/bin/time -v)"
done
echo "peak RSS 256 MiB - 1 MiB: $((rss_256 - rss_1)) KiB (target: under 1024 KiB)"
