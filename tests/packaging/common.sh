# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Shared by the packaging tests: failure, skipping and a small document whose
# text is known.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# CTest reports exit status 77 as a skip (SKIP_RETURN_CODE).
skip() {
    echo "SKIP: $*"
    exit 77
}

# Paragraphs end at byte 20 (two bytes follow it), lines at CR LF, a line
# break inside a paragraph joins with a blank, byte 9 is a tab and "..PAGE"
# a page break. It has no layout area, so twview converts it with --force.
write_document() {
    printf 'Plain text line\r\njoined line.\024\r\n\r\nSecond\tparagraph.\024\r\n..PAGE\r\nAfter the page.\024\r\n' >"$1"
}
# What minimal_host prints for it.
expected_text() {
    printf 'Plain text line joined line.\n\nSecond\tparagraph.\n\f\nAfter the page.\n'
}

# The file that a loaded program resolves libtwfilter.so.1 (or the SONAME
# given second) to.
resolved_library() {
    local soname=${2:-libtwfilter.so.1}
    ldd "$1" | awk -v s="$soname" '$1 == s && $2 == "=>" {print $3}'
}

# Runs a command with the loader's debug output in DIR and prints the
# libtwfilter file it mapped ("file=... generating link map"); the command's
# standard output goes to DIR/stdout.
library_loaded_by() {
    local dir=$1
    shift
    LD_DEBUG=files LD_DEBUG_OUTPUT=$dir/loader "$@" >"$dir/stdout" || fail "$* failed"
    sed -n 's/^[[:space:]]*[0-9]*:[[:space:]]*file=\([^ ]*libtwfilter\.so[^ ]*\) .*generating link map.*/\1/p' \
        "$dir"/loader.* | head -n 1
}
