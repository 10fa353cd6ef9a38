#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# The release preset configures on a machine without Google Benchmark: the
# benchmarks are left out, and configuring says so once.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}" "${TW_WORK_DIR:?}" "${TW_CC:?}" "${TW_CXX:?}"

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR"
cmake -S "$TW_SOURCE_DIR" --preset release -B "$TW_WORK_DIR/build" -DCMAKE_C_COMPILER="$TW_CC" \
    -DCMAKE_CXX_COMPILER="$TW_CXX" -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$TW_WORK_DIR/configure.log" 2>&1 ||
    { cat "$TW_WORK_DIR/configure.log"; fail "the release preset does not configure without Google Benchmark"; }
said=$(grep -c 'Benchmarks: not built' "$TW_WORK_DIR/configure.log" || true)
[ "$said" = 1 ] || fail "configuring said $said times that the benchmarks are not built"
[ -f "$TW_WORK_DIR/build/build.ninja" ] || fail "no build files written"
if grep -q 'twbench' "$TW_WORK_DIR/build/build.ninja"; then fail "benchmark targets without Google Benchmark"; fi
echo "the release preset configures without Google Benchmark"
