#!/bin/bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# cases.sh CASE TWVIEW SAMPLES NO_ENTRY_LIB EMPTY_TABLE_LIB
# One behaviour of twview's command line per CASE: error paths (a message of
# one line naming the file and the reason, a non-zero status, the other files
# still converted, nothing half-written) and the options around them.
set -u
case_name=$1 twview=$2 samples=$3 no_entry=$4 empty_table=$5
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
# A faulty build must not fill the disk: no file written here grows past 1 GiB.
ulimit -S -f $((1024 * 1024 * 2))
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
# make_doc FILE PARAGRAPHS [TEXT]: a valid document of PARAGRAPHS paragraphs.
make_doc() {
    python3 - "$@" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
text = (sys.argv[3] if len(sys.argv) > 3 else "word " * 11 + "word").encode()
area = b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n"
with open(path, "wb") as f:
    f.write(b"..LAYOUT001\r\n")
    f.write((text + b"\x14\r\n") * count)
    f.write(area)
PY
}
# writing PID DIR N: waits until PID has N files open in DIR (outputs being
# written, which have no name there while they are).
writing() {
    local i=0
    while [ $i -lt 600 ]; do
        [ "$(ls -l /proc/"$1"/fd 2>/dev/null | grep -c -- "-> $work/$2/")" -ge "$3" ] && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}
# output_fd PID DIR: the descriptor of a file PID has open in DIR, if any.
output_fd() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        case "$(readlink "$fd" 2>/dev/null)" in "$work/$2/"*) echo "${fd##*/}"; return ;; esac
    done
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
    # One line naming the problem, then the pointer to --help; exit 2.
    for args in "--format pdf x.tw" "--break-answer x x.tw" "-j 0 x.tw" "--bogus x.tw" "a.tw b.tw" \
        "--encoding NO-SUCH-CODE-PAGE $letter" "--format" "--tabs=raw x.tw" "--help=1" "-x x.tw" "--font= x.tw" \
        "--paper legal x.tw" "-o - a.tw b.tw" "--format html -o x.md $letter" "--format=text -o x.ODT $letter"; do
        # shellcheck disable=SC2086
        run 2 $args
        [ "$(wc -l <err)" = 2 ] || fail "not two lines for: $args"
        [ "$(sed -n 2p err)" = "Try 'twview --help'." ] || fail "no pointer to --help for: $args"
        grep -q "^twview: ." err || fail "no message for: $args"
    done
    run 0 --help
    grep -q "^usage: twview" out || fail "--help shows no usage"
    # The usage lines name every option of the help's list.
    usage=$(sed -n '1,/^$/p' out)
    for opt in $(grep -o -- '--[a-z-]*\|^  -[a-z]' out | sort -u); do
        case "$usage" in *"$opt"*) ;; *) fail "the usage lines do not name $opt" ;; esac
    done
    tail -n 3 out | grep -q "Exit status" || fail "--help does not end with the exit statuses"
    run 0 --version
    grep -q "^twview " out || fail "--version shows no version" ;;
paper)
    # The sheet: the one --paper names, in any case, else the locale's
    # LC_PAPER (locales made here with localedef, as Debian's locales
    # package lets it).
    mkdir locales
    for l in en_US de_DE; do
        localedef -c -i $l -f UTF-8 "locales/$l.UTF-8" >/dev/null 2>&1 || fail "localedef cannot make $l (Debian package locales)"
    done
    sheet() {  # LC_PAPER ARGS...: the @page line of the HTML
        local lc=$1
        shift
        env -u LC_ALL -u LANG LOCPATH="$work/locales" LC_PAPER="$lc" "$twview" --format html "$@" "$letter" >out 2>err ||
            fail "twview --format html $* failed"
        grep -o '@page { size: [a-zA-Z0-9]*;' out
    }
    [ "$(sheet en_US.UTF-8)" = "@page { size: letter;" ] || fail "LC_PAPER=en_US: not Letter"
    [ "$(sheet de_DE.UTF-8)" = "@page { size: A4;" ] || fail "LC_PAPER=de_DE: not A4"
    [ "$(sheet C)" = "@page { size: A4;" ] || fail "LC_PAPER=C: not A4"
    [ "$(sheet en_US.UTF-8 --paper A4)" = "@page { size: A4;" ] || fail "--paper A4 did not win over the locale"
    [ "$(sheet de_DE.UTF-8 --paper letter)" = "@page { size: letter;" ] || fail "--paper letter did not win"
    # The flat ODT's page style on the same sheets (libodfgen's own default
    # page layout comes first; the document's is the one with column 0 half
    # an inch in).
    env -u LC_ALL -u LANG LOCPATH="$work/locales" LC_PAPER=en_US.UTF-8 "$twview" --format fodt "$letter" >out ||
        fail "fodt failed"
    grep -q 'fo:margin-left="0.5000in" fo:margin-right="0.0000in" fo:margin-top="0.7500in" fo:page-height="11.0000in" fo:page-width="8.5000in"' out ||
        fail "the flat ODT under LC_PAPER=en_US is not on Letter"
    run 0 --format fodt --paper a4 "$letter"
    grep -q 'fo:margin-left="0.5000in" fo:margin-right="0.0000in" fo:margin-top="0.7500in" fo:page-height="11.6931in" fo:page-width="8.2681in"' out ||
        fail "--paper a4: the flat ODT is not on A4" ;;
format_name_case)
    run 0 --format=HTML "$letter"
    grep -q "^<!DOCTYPE html>" out || fail "--format=HTML gave no HTML"
    run 0 --format Trace "$letter"
    grep -q "^SOOutChar" out || fail "--format Trace gave no trace" ;;
encodings)
    # Multi-byte encodings would turn every byte into U+FFFD: refused.
    for e in UTF-16 UTF-8 UCS-2 UTF-32 SHIFT_JIS EUC-JP; do
        run 2 --encoding "$e" "$letter"
        grep -q "not a single-byte code page" err || fail "--encoding $e not refused as multi-byte"
    done
    for e in CP437 CP850 CP1252 ISO-8859-1 ISO-8859-15 KOI8-R MACINTOSH; do
        run 0 --encoding "$e" "$letter"
    done ;;
output_is_input)
    # An output never replaces an input: by name, through symbolic and hard
    # links, with -o DIR, and on standard output. Only that file is refused.
    cp "$letter" x.tw
    mkdir docs && cp "$letter" docs/notes.txt
    ln -s notes.txt docs/notes.tw  # its output, docs/notes.txt, is the file it names
    ln -s ../x.tw docs/link.txt
    ln x.tw hard.txt
    for args in "-o x.tw x.tw" "-o docs/ docs/notes.tw" "-o docs x.tw docs/notes.tw" "-o hard.txt x.tw" \
        "-o docs/link.txt x.tw"; do
        # shellcheck disable=SC2086
        "$twview" $args >out 2>err
        [ $? = 1 ] || fail "twview $args did not fail"
        grep -q "is the input" err || fail "twview $args: no refusal"
        cmp -s x.tw "$letter" || fail "twview $args changed x.tw"
        cmp -s docs/notes.txt "$letter" || fail "twview $args changed docs/notes.txt"
    done
    [ -L docs/link.txt ] || fail "the link was replaced"
    "$twview" -o docs "$essay" docs/notes.tw >out 2>err
    [ $? = 1 ] || fail "-o docs with a refused file did not fail"
    [ -f docs/justified-essay.txt ] || fail "the other file was not converted"
    [ "$(wc -l <err)" = 1 ] || fail "expected one line for the refused file"
    "$twview" x.tw >>x.tw 2>err
    [ $? = 1 ] || fail "standard output appended to the input did not fail"
    cmp -s x.tw "$letter" || fail "standard output appended to the input"
    no_temporaries docs ;;
output_mode_kept)
    # Replacing an output keeps its permission bits; a new one gets the umask's.
    umask 022
    : >kept.txt
    chmod 640 kept.txt
    run 0 -o kept.txt "$letter"
    [ "$(stat -c %a kept.txt)" = 640 ] || fail "replaced output has mode $(stat -c %a kept.txt), not 640"
    run 0 -o new.txt "$letter"
    [ "$(stat -c %a new.txt)" = 644 ] || fail "new output has mode $(stat -c %a new.txt), not 644" ;;
output_not_regular)
    # An output that exists and is no regular file is written into, never
    # replaced; a symbolic link is kept and the file it names replaced.
    "$twview" "$letter" >single || fail "single run failed"
    mkfifo fifo
    cat fifo >from_fifo &
    reader=$!
    run 0 -o fifo "$letter"
    [ -p fifo ] || { kill $reader; fail "the FIFO was replaced"; }
    wait $reader
    cmp -s from_fifo single || fail "the FIFO's reader did not get the output"
    ln -s /dev/null null
    run 0 -o null "$letter"
    [ -L null ] && [ -c /dev/null ] || fail "the link to /dev/null was replaced"
    # As /dev/stdout is, but a faulty build replaces only this link.
    ln -s /proc/self/fd/1 stdout
    "$twview" -o stdout "$letter" | cat >piped || fail "-o /dev/stdout into a pipe failed"
    cmp -s piped single || fail "-o /dev/stdout into a pipe lost the output"
    echo "kept line" >log
    "$twview" -o stdout "$letter" >>log || fail "-o /dev/stdout appended to a file failed"
    { echo "kept line" && cat single; } | cmp -s - log || fail "-o /dev/stdout did not append to the file"
    umask 022
    : >target.txt
    chmod 640 target.txt
    ln -s target.txt link.txt
    run 0 -o link.txt "$letter"
    [ -L link.txt ] || fail "the link to a file was replaced"
    cmp -s target.txt single || fail "the file a link names did not get the output"
    [ "$(stat -c %a target.txt)" = 640 ] || fail "the file a link names lost its mode"
    no_temporaries . ;;
interrupted)
    # SIGINT, SIGTERM and SIGHUP end a run with nothing left of the outputs
    # being written, new ones or ones replacing a file; SIGKILL too, since
    # they are written unnamed. The status is 128 + the signal's number.
    make_doc big.tw 400000
    cp big.tw dir.tw
    set -m  # background jobs of a script ignore SIGINT otherwise
    for sig in INT TERM HUP KILL; do
        for replacing in no yes; do
            rm -rf dir && mkdir dir
            [ $replacing = no ] || echo old >dir/dir.trace
            "$twview" -j 2 --format trace -o dir big.tw dir.tw 2>err &
            pid=$!
            writing $pid dir 2 || { kill -KILL $pid; fail "no two outputs being written to interrupt"; }
            kill -s $sig $pid
            wait $pid
            status=$?
            want=$((128 + $(kill -l $sig)))
            [ $status = $want ] || fail "SIG$sig: status $status, expected $want"
            if [ $replacing = no ]; then
                [ -z "$(ls -A dir)" ] || fail "SIG$sig left $(ls -A dir)"
            else
                [ "$(ls -A dir)" = dir.trace ] && [ "$(cat dir/dir.trace)" = old ] ||
                    fail "SIG$sig did not leave the replaced output as it was: $(ls -A dir)"
            fi
        done
    done ;;
interrupted_named)
    # Where no unnamed file can be linked in (here /proc is hidden, as on a
    # system without it), outputs are written under temporary names, and
    # SIGINT, SIGTERM and SIGHUP still remove them all. Needs a mount
    # namespace of its own: the superuser's.
    [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null ||
        { echo "needs the superuser's unshare -m to hide /proc" >&2; exit 77; }
    make_doc big.tw 400000
    cp big.tw dir.tw
    for sig in INT TERM HUP; do
        rm -rf dir && mkdir dir
        ASAN_OPTIONS=verbosity=0 unshare -m --propagation private bash -c '
            mount -t tmpfs none /proc || exit 3
            set -m
            "$1" -j 2 --format trace -o dir big.tw dir.tw 2>/dev/null &
            pid=$!
            i=0
            while [ "$(find dir -name ".*" -type f | wc -l)" -lt 2 ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
            [ "$(find dir -name ".*" -type f | wc -l)" = 2 ] || { kill -KILL $pid; exit 4; }
            kill -s "$2" $pid
            wait $pid' sh "$twview" $sig
        status=$?
        want=$((128 + $(kill -l $sig)))
        [ $status = $want ] || fail "SIG$sig: status $status, expected $want"
        [ -z "$(ls -A dir)" ] || fail "SIG$sig left $(ls -A dir)"
    done ;;
moved_directory)
    # The output directory moved during a run gets every output, and no
    # temporary is left in it.
    make_doc big.tw 400000
    cp big.tw other.tw
    mkdir dir && echo old >dir/other.trace
    "$twview" -j 2 --format trace -o dir big.tw other.tw 2>err &
    pid=$!
    writing $pid dir 2 || { kill -KILL $pid; fail "no two outputs being written"; }
    mv dir moved
    wait $pid || fail "the run failed when its directory moved"
    [ "$(ls -A moved | tr '\n' ' ')" = "big.trace other.trace " ] || fail "moved holds $(ls -A moved)"
    "$twview" --format trace big.tw | cmp -s - moved/big.trace || fail "the output in the moved directory differs"
    [ ! -e dir ] || fail "the directory was made again" ;;
standard_input_by_default)
    # No FILE reads standard input when it is no terminal, as cat does; at a
    # terminal it is a usage error.
    "$twview" "$letter" >single || fail "file run failed"
    "$twview" <"$letter" >out 2>err || fail "twview < FILE failed"
    cmp -s out single || fail "twview < FILE gives another text"
    cat "$letter" | "$twview" >out 2>err || fail "a pipe into twview failed"
    cmp -s out single || fail "a pipe into twview gives another text"
    script -qec "$twview" /dev/null >out 2>&1 </dev/null
    [ $? = 2 ] || fail "no FILE at a terminal did not fail as a usage error"
    grep -q "no FILE given" out || fail "no FILE at a terminal: $(cat out)" ;;
binary_to_terminal)
    # ODT is refused on a terminal unless -o - asks for it; elsewhere it goes
    # to standard output.
    script -qec "$twview --format odt $letter" /dev/null >out 2>&1 </dev/null
    [ $? = 2 ] || fail "ODT to a terminal was not refused"
    grep -q "not written to a terminal" out || fail "no reason given: $(cat out)"
    script -qec "$twview --format odt -o - $letter" /dev/null >out 2>&1 </dev/null ||
        fail "-o - did not write ODT to the terminal"
    grep -q "mimetype" out || fail "-o - wrote no package"
    script -qec "$twview --format fodt $letter" /dev/null >out 2>&1 </dev/null || fail "FODT is text"
    run 0 --format odt "$letter"
    [ "$(head -c 2 out)" = PK ] || fail "ODT into a file is no zip" ;;
format_from_extension)
    # Without --format, the output's extension says the format, in any case
    # and under every extension of the table.
    for pair in x.html:"<!DOCTYPE html>" x.HTM:"<!DOCTYPE html>" x.md:"<u>" x.markdown:"<u>" x.Trace:SOOutChar \
        x.fodt:"<?xml" x.odt:PK x.txt:"Frau" x.out:"Frau" x:"Frau"; do
        file=${pair%%:*} want=${pair#*:}
        run 0 -o "$file" "$letter"
        grep -qaF -- "$want" "$file" || fail "-o $file does not hold '$want'"
    done
    "$twview" --format markdown "$letter" | cmp -s - x.markdown || fail "-o x.markdown is not Markdown"
    run 0 --format html -o y.htm "$letter"  # an extension that agrees
    run 0 --format trace -o y.out "$letter"  # one that names no format
    grep -q "^SOOutChar" y.out || fail "--format trace -o y.out gave no trace"
    mkdir d.md && run 0 -o d.md "$letter"  # a directory: named after the input, as text
    [ -f d.md/letter.txt ] || fail "-o d.md (a directory) did not write d.md/letter.txt" ;;
dos_names)
    # Inputs named the DOS way keep their extension in the output's name;
    # only the documents' own .tw gives way, and names that still meet are
    # refused before anything is written.
    cp "$letter" BRIEF.001 && cp "$essay" BRIEF.002 && cp "$letter" notes && cp "$letter" a.tw && cp "$essay" a.TW
    run 0 -o dir BRIEF.001 BRIEF.002 notes "$letter"
    [ "$(ls dir | tr '\n' ' ')" = "BRIEF.001.txt BRIEF.002.txt letter.txt notes.txt " ] || fail "dir holds $(ls dir)"
    converted dir BRIEF.002.txt BRIEF.002
    rm -rf dir
    run 1 -o dir a.tw a.TW
    one_line_naming "twview: a.TW: its output dir/a.txt would overwrite that of a.tw"
    converted dir a.txt a.tw ;;
mended_line_ends)
    # A document whose CR LF became LF converts as the original, said once;
    # --no-mend reads its bytes as they are.
    python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n"))' \
        "$letter" >unix.tw
    for format in text html markdown trace fodt; do
        "$twview" --format $format "$letter" | sed 's/letter\.tw/unix.tw/' >single
        run 0 --format $format unix.tw
        one_line_naming "twview: unix.tw: its CR LF line ends had become LF (a text-mode transfer): read with CR LF (twview --no-mend reads it as it is)"
        cmp -s out single || fail "the mended $format differs from the original's"
    done
    run 0 --no-mend unix.tw
    [ ! -s err ] || fail "--no-mend said something: $(cat err)"
    "$twview" "$letter" | cmp -s - out && fail "--no-mend read it mended"
    run 0 -j 2 -o dir unix.tw "$letter"
    one_line_naming "twview: unix.tw: its CR LF line ends"
    converted dir unix.txt "$letter"
    # Every CR deleted (tr -d '\r'): the lone one that ends a layout's ruler
    # line too, which the essay's justification rests on.
    mkdir no_cr && tr -d '\r' <"$essay" >no_cr/justified-essay.tw
    for format in text html markdown trace fodt; do
        "$twview" --format $format "$essay" >single
        run 0 --format $format no_cr/justified-essay.tw
        one_line_naming "twview: no_cr/justified-essay.tw: its CR LF line ends had become LF"
        cmp -s out single || fail "the $format of the essay without its CRs differs from the original's"
    done ;;
quoted_names)
    # Names reach the terminal quoted where they hold control characters, in
    # error lines and in the progress line; plain names stay as they are.
    esc=$(printf 'e\033]0;owned\007.tw')
    : >"$esc"
    run 1 -o dir "$esc" "$letter"
    one_line_naming "twview: 'e'\$'\\033'']0;owned'\$'\\a''.tw': empty: not a TotalWord document"
    grep -q "$(printf '\033')" err && fail "an escape sequence reached the terminal"
    rm -rf dir
    script -qec "'$twview' -j 1 -o dir '$letter' '$esc'" /dev/null >out 2>&1 </dev/null
    grep -q "$(printf '\033]')" out && fail "an escape sequence reached the progress line"
    grep -qF "'e'\$'\\033'']0;owned'" out || fail "the progress line does not quote the name: $(cat -v out)" ;;
progress_running)
    # The progress line names the file being converted, not the last one done.
    make_doc big.tw 400000
    script -qec "'$twview' -j 1 --format trace -o dir big.tw '$letter'" /dev/null >out 2>&1 </dev/null ||
        fail "the run failed"
    grep -qF "[0/2] big.tw" out || fail "the progress line did not name big.tw while it ran: $(cat -v out | head -c 300)"
    grep -qF "[1/2] $letter" out || fail "the progress line did not go on to the letter" ;;
show_commands)
    # Each command line is a command of its own, on a line of its own.
    run 0 --show-commands "$letter"
    grep -qx "..HEAD1ER" out && grep -qx "..FOOT1EC" out && grep -qx "..LAYOUT002" out ||
        fail "the commands are not on lines of their own: $(grep -n '\.\.' out)" ;;
owner_kept)
    # Replacing an output keeps its owner and group where the process may
    # set them: the superuser's run keeps another user's file theirs.
    [ "$(id -u)" = 0 ] || { echo "needs the superuser to make another user's file" >&2; exit 77; }
    echo old >theirs.txt
    chown 65534:65534 theirs.txt && chmod 600 theirs.txt
    run 0 -o theirs.txt "$letter"
    [ "$(stat -c %u:%g:%a theirs.txt)" = 65534:65534:600 ] || fail "the output is $(stat -c %u:%g:%a theirs.txt)"
    converted . theirs.txt "$letter" ;;
output_links)
    # A dangling link as the output is kept and its file made; a link
    # another user planted in a sticky directory that all may write is not
    # followed.
    ln -s made.txt dangling.txt
    run 0 -o dangling.txt "$letter"
    [ -L dangling.txt ] || fail "the dangling link was replaced"
    converted . made.txt "$letter"
    [ "$(id -u)" = 0 ] || { echo "needs the superuser to make another user's link" >&2; exit 77; }
    mkdir shared && chmod 1777 shared
    echo keep >victim
    ln -s ../victim shared/out.txt && chown -h 65534:65534 shared/out.txt
    run 1 -o shared/out.txt "$letter"
    one_line_naming "cannot write shared/out.txt" "Permission denied"
    [ "$(cat victim)" = keep ] || fail "the planted link was followed" ;;
input_kinds)
    # Every input a shell can give converts as the file itself does.
    "$twview" --format trace "$letter" >single || fail "file run failed"
    same() { cmp -s out single || fail "$1 gives another trace than the file"; }
    "$twview" --format trace - <"$letter" >out 2>err || fail "- from a file failed"; same "- from a file"
    cat "$letter" | "$twview" --format trace - >out 2>err || fail "- from a pipe failed"; same "- from a pipe"
    cat "$letter" | "$twview" --format trace /dev/stdin >out 2>err || fail "/dev/stdin failed"; same /dev/stdin
    "$twview" --format trace <(cat "$letter") >out 2>err || fail "process substitution failed"
    same "process substitution"
    mkfifo fifo
    cat "$letter" >fifo &
    "$twview" --format trace fifo >out 2>err || fail "a FIFO failed"; same "a FIFO"
    # Longer than what is held in memory (8 MiB): the rest goes to a file.
    make_doc long.tw 200000
    "$twview" long.tw >single || fail "the long file failed"
    cat long.tw | "$twview" - >out 2>err || fail "a long pipe failed"; same "a long pipe" ;;
not_a_document)
    # A file that is no document fails with one line saying what it is, the
    # others still converted; --force converts it all the same.
    size=$(stat -c %s "$letter")
    : >empty.tw
    head -c 300 "$letter" >cut.tw
    head -c $((size - 4)) "$letter" >cut-area.tw
    printf '%%PDF-1.4\n%%\342\343\317\323\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%%%EOF\n' >pdf.tw
    printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\001' >png.tw
    gzip -c "$letter" >gz.tw
    python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.text")
    z.writestr("content.xml", "<office:document-content/>")' odt.tw
    printf 'Dear Sir,\r\nthank you for your letter.\r\n' >text.tw
    missing="truncated: the layout area at its end is missing"
    foreign="not a TotalWord document: it has no layout area"
    for pair in "empty.tw:empty: not a TotalWord document" "cut.tw:$missing" \
        "cut-area.tw:truncated: its last layout definition is cut off" "pdf.tw:$foreign" "png.tw:$foreign" \
        "gz.tw:$foreign" "odt.tw:$foreign" "text.tw:$foreign"; do
        file=${pair%%:*} reason=${pair#*:}
        run 1 -o dir "$file" "$letter"
        one_line_naming "twview: $file: $reason (twview --force converts it anyway)"
        converted dir letter.txt "$letter"
        [ ! -e "dir/${file%.tw}.txt" ] || fail "an output was written for $file"
        run 1 --format html "$file"
        [ ! -s out ] || fail "$file: something was written to standard output"
        rm -rf dir
        run 0 --force -o dir "$file" "$letter"
        [ -f "dir/${file%.tw}.txt" ] || fail "--force did not convert $file"
        rm -rf dir
    done
    # Standard input, and many at once: a line for each, the rest converted.
    run 1 - <pdf.tw
    one_line_naming "twview: -: $foreign"
    run 1 -j 4 -o dir empty.tw cut.tw pdf.tw "$essay" png.tw gz.tw odt.tw text.tw "$letter" cut-area.tw
    [ "$(wc -l <err)" = 8 ] || fail "not one line for each of the 8 refused files"
    converted dir letter.txt "$letter"
    converted dir justified-essay.txt "$essay"
    [ "$(ls dir | wc -l)" = 2 ] || fail "outputs were written for refused files: $(ls dir)"
    run 0 -f -j 4 -o dir empty.tw cut.tw pdf.tw "$essay" png.tw gz.tw odt.tw text.tw "$letter" cut-area.tw
    [ "$(ls dir | wc -l)" = 10 ] || fail "-f did not convert every file: $(ls dir)" ;;
read_bound)
    # More paragraphs than the old fixed bound of 1,000,000 reads, one per read.
    make_doc many.tw 1100000 a
    run 0 --break-answer 1 many.tw
    [ "$(grep -c '^a$' out)" = 1100000 ] || fail "not every paragraph arrived" ;;
read_calls)
    # The filter goes back and forth between the text and the layout area;
    # reads from the file stay about its size over the window (64 KiB).
    command -v strace >/dev/null || { echo "strace is missing" >&2; exit 1; }
    make_doc calls.tw 40000
    size=$(stat -c %s calls.tw)
    # The leak check of a sanitized build cannot run under ptrace.
    ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=read,pread64 -o calls "$twview" --break-answer 1 -o calls.txt calls.tw ||
        fail "strace run failed"
    n=$(grep -c 'pread64(' calls)
    bound=$((2 * size / 65536 + 16))  # the first read scans the whole file once
    [ "$n" -le "$bound" ] || fail "$n pread calls for $size bytes (at most $bound)" ;;
too_large)
    # Positions are 32-bit: a document of 4 GiB or more is refused, a sparse
    # file costs no disk.
    (ulimit -S -f unlimited && truncate -s 4G huge.tw) || fail "cannot make a sparse file"
    run 1 -o dir huge.tw "$letter"
    one_line_naming huge.tw "4 GiB"
    converted dir letter.txt "$letter"
    [ ! -e dir/huge.txt ] || fail "an output was written for the huge file" ;;
spill_fails)
    # More than 4 MiB of shown command echoes before a page's first text wait
    # in a temporary file; when none can be made, the document fails with the
    # reason in every format that holds them, instead of losing them.
    python3 - cmds.tw <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"..LAYOUT001\r\n" + b"..XYZ command line\x14\r\n" * 60000 + b"Text.\x14\r\n")
    f.write(b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n")
PY
    TMPDIR=$work/nowhere "$twview" --show-commands --format html -o dir cmds.tw "$letter" >out 2>err
    [ $? = 1 ] || fail "a failed temporary file did not fail the document"
    one_line_naming cmds.tw "cannot create a temporary file"
    [ ! -e dir/cmds.html ] || fail "an output was written for the failed document"
    converted dir letter.html "$letter" --format html --show-commands
    no_temporaries dir
    TMPDIR=$work/nowhere run 0 --format html cmds.tw
    grep -q "Text." out || fail "without shown commands the document is not converted" ;;
input_shrinks)
    # A document cut short while twview reads it fails with one line, exit 1,
    # and nothing of it is committed; the others are still converted.
    make_doc whole.tw 400000
    size=$(stat -c %s whole.tw)
    cp whole.tw big.tw
    # Into a pipe read slowly: twview waits on it with most of the input unread.
    "$twview" big.tw 2>err | { head -c 1000000 >/dev/null; truncate -s $((size / 2)) big.tw; cat >/dev/null; }
    [ "${PIPESTATUS[0]}" = 1 ] || fail "a document cut short while read did not fail"
    one_line_naming "big.tw: the input changed while it was read"
    # Into a file: twview is stopped part-way (its temporary holds less than
    # a quarter of the text, which is about as long as the input), the input
    # cut to half, twview let go on.
    cut=
    for attempt in 1 2 3; do
        rm -rf dir && cp whole.tw big.tw
        "$twview" -j 1 -o dir "$letter" big.tw "$essay" 2>err &
        pid=$!
        # The output being written: an unnamed file in dir, after the letter's.
        i=0
        until [ -e dir/letter.txt ] && [ -n "$(output_fd $pid dir)" ] || [ $i -ge 1000 ]; do
            sleep 0.01
            i=$((i + 1))
        done
        kill -STOP $pid 2>/dev/null
        fd=$(output_fd $pid dir)
        written=$([ -n "$fd" ] && stat -L -c %s "/proc/$pid/fd/$fd" 2>/dev/null)
        [ -n "$written" ] && [ "$written" -lt $((size / 4)) ] && { truncate -s $((size / 2)) big.tw; cut=1; }
        kill -CONT $pid 2>/dev/null
        wait $pid
        status=$?
        [ -n "$cut" ] && break
    done
    [ -n "$cut" ] || fail "twview could not be stopped before it had read half of the input"
    [ $status = 1 ] || fail "a document cut short while written into a file: exit $status, expected 1"
    one_line_naming "big.tw: the input changed while it was read"
    [ ! -e dir/big.txt ] || fail "the output of the document cut short was committed"
    converted dir letter.txt "$letter"
    converted dir justified-essay.txt "$essay"
    no_temporaries dir ;;
out_of_memory)
    # Memory that runs out ends the document that needed it (the ODT of a
    # paragraph of a million tabs needs some 350 MB), with one line saying
    # so; the batch goes on, in one thread or several, and nothing is left
    # half-written. $twview is a build without sanitizers here, whose
    # allocator throws std::bad_alloc.
    python3 - tabs.tw <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"..LAYOUT001\r\n" + b"\t" * (1 << 20) + b"\x14\r\n")
    f.write(b"..LYT ++\r\n+++LIFETREE\r\nLYT 001;MR\\01;/41;\rFJf;LD6;TS12;\r\n")
PY
    healthy=("$letter" "$essay" "$samples/report-with-tables.tw")
    for jobs in 1 4; do
        rm -rf dir
        (ulimit -v 200000 && exec "$twview" -j $jobs --format odt -o dir "${healthy[0]}" tabs.tw "${healthy[@]:1}") \
            >out 2>err
        status=$?
        [ $status = 1 ] || fail "-j $jobs: exit $status, expected 1"
        grep -qxF "twview: tabs.tw: out of memory" err || fail "-j $jobs: no line saying tabs.tw ran out of memory"
        [ ! -e dir/tabs.odt ] || fail "-j $jobs: an output was written for tabs.tw"
        no_temporaries dir
        for doc in "${healthy[@]}"; do
            name=$(basename "$doc" .tw)
            if [ $jobs = 1 ] || [ -e "dir/$name.odt" ]; then
                converted dir "$name.odt" "$doc" --format odt
            else
                # Beside the big one on another thread, a healthy document may
                # run out of memory too, and says so for itself.
                grep -qE "^twview: $doc: .*(out of memory|Cannot allocate memory)" err ||
                    fail "-j $jobs: $doc neither converted nor said to have run out of memory"
            fi
        done
        [ "$(wc -l <err)" -le 4 ] || fail "-j $jobs: more than a line for each document"
        ! grep -qv "^twview: " err || fail "-j $jobs: stderr holds more than twview's lines"
    done ;;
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
