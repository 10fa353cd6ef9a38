#!/bin/sh
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# run.sh WORK COMMAND...: runs COMMAND in a tmux pane's terminal, notes the
# terminal's modes before and after it (stty -g) and its exit status in WORK,
# prints the status, then stays until the server is killed.
work=$1
shift
# Ctrl-C reaches the whole foreground group: the shell stays to note the end.
trap 'true' INT QUIT
stty -g >"$work/stty.before"
"$@"
status=$?
stty -g >"$work/stty.after"
echo "twless exited $status"
echo "$status" >"$work/status.part" && mv "$work/status.part" "$work/status"
exec sleep 3600
