#!/bin/bash
# cases.sh CASE TWVIEW SAMPLES NO_ENTRY_LIB EMPTY_TABLE_LIB
# One behaviour of twview's command line per CASE: error paths (a message of
# one line naming the file and the reason, a non-zero status, the other files
# still converted, nothing half-written) and the options around them.
set -u
case_name=$1 twview=$2 samples=$3 no_entry=$4 empty_table=$5
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
letter=$samples/letter.tw
essay=$samples/justified-essay.tw

fail() {
    echo "FAILED: $*" >&2
    echo "--- stderr:" >&2
    cat err >&2 2>/dev/null
    exit 1
}
# run EXPECTED_STATUS ARGS...: runs twview with stderr in ./err, stdout in ./out.
run() {
    local want=$1
    shift
    "$twview" "$@" >out 2>err
    local got=$?
    [ "$got" = "$want" ] || fail "twview $* exited $got, expected $want"
}
one_line_naming() {  # the whole of stderr is one line holding every word given
    [ "$(wc -l <err)" = 1 ] || fail "expected exactly one line on stderr"
    for w in "$@"; do grep -qF -- "$w" err || fail "stderr does not mention '$w'"; done
}
no_temporaries() {
    [ -z "$(find "$1" -name '.*' -type f)" ] || fail "temporary files left in $1"
}
converted() {  # DIR/NAME exists and equals a single-file run of SAMPLE
    [ -f "$1/$2" ] || fail "$1/$2 was not written"
    "$twview" "${@:4}" "$3" >single || fail "single run of $3 failed"
    cmp -s single "$1/$2" || fail "$1/$2 differs from a single run"
}

case $case_name in
missing_input)
    run 1 -o dir missing.tw "$letter"
    one_line_naming missing.tw "cannot open" "No such file"
    converted dir letter.txt "$letter"
    [ ! -e dir/missing.txt ] || fail "an output was written for the missing input"
    no_temporaries dir ;;
unreadable_input)
    mkdir adir
    run 1 -o dir --format trace adir "$letter"
    one_line_naming adir "cannot read"
    converted dir letter.trace "$letter" --format trace
    [ ! -e dir/adir.trace ] || fail "an output was written for the unreadable input"
    no_temporaries dir ;;
library_not_loadable)
    run 1 --filter "$work/nowhere/libtwfilter.so.1" -o dir "$letter" "$essay"
    one_line_naming "$work/nowhere/libtwfilter.so.1" "cannot load"
    [ ! -e dir ] || fail "output directory made without a library" ;;
library_without_entry_point)
    run 1 --filter "$no_entry" "$letter"
    one_line_naming "$no_entry" "lacks the entry point VwGetRtns"
    [ ! -s out ] || fail "output written without a library" ;;
library_with_empty_table)
    run 1 --filter "$empty_table" "$letter"
    one_line_naming "$empty_table" "lacks the entry point VwStreamOpen" ;;
output_directory_is_a_file)
    : >afile
    run 1 -o afile "$letter" "$essay"
    one_line_naming afile "output directory" ;;
output_name_taken_by_directory)
    mkdir -p dir/letter.txt
    run 1 -o dir "$letter" "$essay"
    one_line_naming letter.tw "cannot write" dir/letter.txt
    converted dir justified-essay.txt "$essay"
    no_temporaries dir ;;
output_file_in_missing_directory)
    run 1 -o nowhere/letter.txt "$letter"
    one_line_naming letter.tw "cannot write" "No such file"
    [ ! -e nowhere ] || fail "a directory was created" ;;
stdout_full)
    "$twview" "$letter" >/dev/full 2>err
    [ $? = 1 ] || fail "writing to a full device did not fail"
    one_line_naming letter.tw "standard output" ;;
same_output_name_twice)
    mkdir other && cp "$letter" other/letter.tw
    run 1 -o dir "$letter" other/letter.tw
    one_line_naming other/letter.tw "would overwrite"
    converted dir letter.txt "$letter" ;;
usage_errors)
    for args in "" "--format pdf x.tw" "--break-answer x x.tw" "-j 0 x.tw" "--bogus x.tw" "a.tw b.tw" \
        "--encoding NO-SUCH-CODE-PAGE $letter"; do
        # shellcheck disable=SC2086
        run 2 $args
        grep -q . err || fail "no message for: $args"
    done
    run 0 --help
    grep -q "^usage: twview" out || fail "--help shows no usage"
    run 0 --version
    grep -q "^twview " out || fail "--version shows no version" ;;
output_file_single)
    run 0 --format html -o letter.html "$letter"
    converted . letter.html "$letter" --format html
    [ ! -s out ] || fail "stdout written with -o" ;;
parallel_matches_single)
    run 0 -j 4 --format trace -o dir "$samples"/*.tw
    [ ! -s err ] || fail "progress or messages on a stderr that is no terminal"
    for s in "$samples"/*.tw; do converted dir "$(basename "$s" .tw).trace" "$s" --format trace; done
    no_temporaries dir ;;
standard_input)
    "$twview" --format trace - <"$letter" >out 2>err || fail "reading standard input failed"
    "$twview" --format trace "$letter" >single
    cmp -s out single || fail "standard input gives another trace than the file" ;;
*)
    echo "unknown case $case_name" >&2
    exit 2 ;;
esac
