#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# What reading a text-mode transfer mended costs: twview --format text on the
# 64 MiB plain document and on its copy whose CR LF became LF, as whole
# processes, runs interleaved; medians of wall-clock and user+system time,
# and peak memory. The outputs must be equal.
# usage: run_twview_mended.sh TWVIEW TWBENCH_DOCUMENT WORKDIR [RUNS]
set -eu
twview=$1 mkdoc=$2 work=$3 runs=${4:-9}
mkdir -p "$work"
doc="$work/plain_64MiB.tw"
unix="$work/plain_64MiB_text_mode.tw"
[ -s "$doc" ] || "$mkdoc" plain 64 "$doc"
[ -s "$unix" ] || python3 -c 'import sys; open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n"))' "$doc" "$unix"
cat "$doc" "$unix" >/dev/null  # both start from the page cache

"$twview" --format text "$doc" >"$work/dos.txt"
"$twview" --format text "$unix" >"$work/unix.txt" 2>/dev/null
cmp -s "$work/dos.txt" "$work/unix.txt" || { echo "the mended output differs from the original's" >&2; exit 1; }

: >"$work/times.dos"
: >"$work/times.unix"
i=0
while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e %U %S %M" -a -o "$work/times.dos" "$twview" --format text "$doc" >/dev/null
    /usr/bin/time -f "%e %U %S %M" -a -o "$work/times.unix" "$twview" --format text "$unix" >/dev/null 2>&1
    i=$((i + 1))
done

median() {  # column expression over a times file
    awk "{ print $2 }" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
d_wall=$(median "$work/times.dos" '$1')
u_wall=$(median "$work/times.unix" '$1')
d_cpu=$(median "$work/times.dos" '$2 + $3')
u_cpu=$(median "$work/times.unix" '$2 + $3')
d_rss=$(median "$work/times.dos" '$4')
u_rss=$(median "$work/times.unix" '$4')
echo "64 MiB, $runs runs each, medians: CR LF wall ${d_wall}s cpu ${d_cpu}s ${d_rss} KiB; mended LF wall ${u_wall}s cpu ${u_cpu}s ${u_rss} KiB"
awk -v a="$u_wall" -v b="$d_wall" -v c="$u_cpu" -v d="$d_cpu" -v e="$u_rss" -v f="$d_rss" \
    'BEGIN { printf "mended / as written: wall %.2f, cpu %.2f, peak memory %.2f\n", a / b, c / d, e / f }'
