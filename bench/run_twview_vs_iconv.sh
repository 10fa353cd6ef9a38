#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# twview --format text against iconv -f CP437 -t UTF-8 on the 64 MiB plain
# document, as whole processes, runs interleaved; medians of wall-clock and
# of user+system time.
# With TWBENCH_STREAM, also times the filter alone with a host that only
# counts (twbench_stream), to tell the filter's share from twview's own.
# usage: run_twview_vs_iconv.sh TWVIEW TWBENCH_DOCUMENT WORKDIR [TWBENCH_STREAM [RUNS]]
set -eu
twview=$1 mkdoc=$2 work=$3 stream=${4:-} runs=${5:-9}
mkdir -p "$work"
doc="$work/plain_64MiB.tw"
[ -s "$doc" ] || "$mkdoc" plain 64 "$doc"
cat "$doc" >/dev/null  # both start from the page cache

"$twview" --format text "$doc" >"$work/twview.txt"
[ -s "$work/twview.txt" ] || { echo "twview wrote nothing" >&2; exit 1; }

: >"$work/times.twview"
: >"$work/times.iconv"
: >"$work/times.stream"
i=0
while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e %U %S" -a -o "$work/times.twview" "$twview" --format text "$doc" >/dev/null
    /usr/bin/time -f "%e %U %S" -a -o "$work/times.iconv" iconv -f CP437 -t UTF-8 "$doc" >/dev/null
    [ -z "$stream" ] || /usr/bin/time -f "%e %U %S" -a -o "$work/times.stream" "$stream" "$doc" >/dev/null
    i=$((i + 1))
done

median() {  # column expression over a times file
    awk "{ print $2 }" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
tw_wall=$(median "$work/times.twview" '$1')
ic_wall=$(median "$work/times.iconv" '$1')
tw_cpu=$(median "$work/times.twview" '$2 + $3')
ic_cpu=$(median "$work/times.iconv" '$2 + $3')
echo "64 MiB, $runs runs each, medians: twview wall ${tw_wall}s cpu ${tw_cpu}s; iconv wall ${ic_wall}s cpu ${ic_cpu}s"
awk -v a="$tw_wall" -v b="$ic_wall" -v c="$tw_cpu" -v d="$ic_cpu" \
    'BEGIN { printf "twview / iconv: wall %.2f, cpu %.2f (target <= 2)\n", a / b, c / d }'
if [ -n "$stream" ]; then
    st_wall=$(median "$work/times.stream" '$1')
    st_cpu=$(median "$work/times.stream" '$2 + $3')
    echo "filter alone (twbench_stream): wall ${st_wall}s cpu ${st_cpu}s"
    awk -v a="$st_wall" -v b="$ic_wall" -v c="$st_cpu" -v d="$ic_cpu" \
        'BEGIN { printf "filter alone / iconv: wall %.2f, cpu %.2f\n", a / b, c / d }'
fi
