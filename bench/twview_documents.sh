# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# Sourced by the twview memory scripts: the generated documents, made once
# in $work. Needs $here (bench/) and $work.
doc() {  # KIND MIB: the path of that document, made once
    f="$work/twview_$1_$2MiB.tw"
    [ -s "$f" ] || python3 "$here/make_twview_documents.py" "$1" "$2" "$f"
    echo "$f"
}
