#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# The manual page renders without a single warning, and names every option
# that twview --help lists.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}"
page=$TW_SOURCE_DIR/man/twview.1
command -v groff >/dev/null || skip "groff is not installed (Debian package groff-base)"

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"

if [ -n "${TW_TWVIEW:-}" ]; then
    rendered=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
    for option in $("$TW_TWVIEW" --help 2>&1 | grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | grep -oE -- '--?[[:alpha:]][[:alnum:]-]*' | sort -u); do
        grep -qF -- "$option" <<<"$rendered" || fail "twview --help lists $option, the manual page does not"
    done
fi
echo "$page renders cleanly"
