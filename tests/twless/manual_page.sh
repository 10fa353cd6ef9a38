#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# twless's manual page renders without a single warning and names every
# option that twless --help lists.
set -euo pipefail
page=$1 twless=$2
command -v groff >/dev/null || { echo "groff is not installed (Debian package groff-base)"; exit 77; }
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warns: $warnings"; exit 1; }
rendered=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for option in $("$twless" --help | grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | grep -oE -- '--?[[:alpha:]][[:alnum:]-]*' | sort -u); do
    grep -qF -- "$option" <<<"$rendered" || { echo "twless --help lists $option, the manual page does not"; exit 1; }
done
echo "$page renders cleanly and names every option"
