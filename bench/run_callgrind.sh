#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Instruction counts of one pass over a plain document, under callgrind:
# the floor, the filter with a host answering 0, and one answering 1.
# usage: run_callgrind.sh TWBENCH_PASS WORKDIR [MIB]
set -eu
pass=$1 work=$2 mib=${3:-4}
mkdir -p "$work"
count() {
    out="$work/callgrind.$1.out"
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect=twbench_measured_pass \
        --callgrind-out-file="$out" "$pass" "$1" plain "$mib" >/dev/null 2>"$work/callgrind.$1.log"
    sed -n 's/^totals: *//p; s/^summary: *//p' "$out" | head -n 1
}
floor=$(count floor)
filter=$(count filter)
answer1=$(count answer1)
echo "plain $mib MiB, instructions: floor $floor, filter $filter, answer-1 host $answer1"
awk -v a="$filter" -v b="$floor" 'BEGIN { printf "filter / floor:       %.3f (target <= 1.25)\n", a / b }'
awk -v a="$answer1" -v b="$filter" 'BEGIN { printf "answer 1 / answer 0:  %.3f (target <= 1.5)\n", a / b }'
