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
# a page break.
write_document() {
    printf 'Plain text line\r\njoined line.\024\r\n\r\nSecond\tparagraph.\024\r\n..PAGE\r\nAfter the page.\024\r\n' >"$1"
}
# What minimal_host prints for it.
expected_text() {
    printf 'Plain text line joined line.\n\nSecond\tparagraph.\n\f\nAfter the page.\n'
}

# The shared library that a loaded program resolved libtwfilter.so.1 to.
resolved_library() {
    ldd "$1" | sed -n 's/^[[:space:]]*libtwfilter\.so\.1 => \([^ ]*\) .*/\1/p'
}
