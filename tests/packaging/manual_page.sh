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
    # The formats, which twview lists from the document library's table:
    # each has its entry under FORMATS, and its extension is named.
    help=$("$TW_TWVIEW" --help | tr '\n' ' ' | tr -s ' ')
    formats=$(sed -n 's/.*\[--format \([a-z|]*\)\].*/\1/p' <<<"$help" | tr '|' ' ')
    [ -n "$formats" ] || fail "twview --help lists no formats"
    section=$(sed -n '/^\.SH FORMATS/,/^\.SH /p' "$page")
    for format in $formats; do
        grep -qx "\.B $format" <<<"$section" ||
            fail "format $format has no entry under FORMATS in the manual page"
    done
    extensions=$(sed -n 's/.*named after it with \([^)]*\)).*/\1/p' <<<"$help" | grep -oE '\.[a-z]+')
    [ -n "$extensions" ] || fail "twview --help names no output extensions"
    for extension in $extensions; do
        grep -qF -- "$extension" <<<"$rendered" || fail "twview --help names the extension $extension, the manual page does not"
    done
fi
echo "$page renders cleanly"
