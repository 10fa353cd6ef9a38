#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
# tools/setup, the README's first command, against stand-ins for dpkg-query,
# apt-get, id and sudo: it installs only what is missing, as root or through
# sudo; where it cannot, it prints the exact apt-get line and fails; --check
# installs nothing.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${TW_SOURCE_DIR:?}" "${TW_WORK_DIR:?}"
setup=$TW_SOURCE_DIR/tools/setup

rm -rf "$TW_WORK_DIR"
mkdir -p "$TW_WORK_DIR"
mapfile -t listed < <("$setup" --list)
((${#listed[@]} > 10)) || fail "tools/setup --list lists ${#listed[@]} packages"
[ -z "$(printf '%s\n' "${listed[@]}" | sort | uniq -d)" ] || fail "tools/setup lists a package twice"
for p in "${listed[@]}"; do
    [[ $p =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || fail "tools/setup lists '$p', which is no Debian package name"
done
# Two packages the build names when they are missing.
a=libcmark-gfm-dev
b=librevenge-dev
for p in "$a" "$b"; do
    [[ " ${listed[*]} " == *" $p "* ]] || fail "tools/setup does not install $p"
done

# The stand-ins: dpkg-query says every package is installed but those in
# $state/missing; apt-get logs its calls (and the environment's
# DEBIAN_FRONTEND) and installs by emptying that file, unless
# $state/broken exists; id -u prints $state/uid; sudo logs and runs the rest,
# or fails if $state/sudo-fails exists.
state=$TW_WORK_DIR/state
stubs=$TW_WORK_DIR/bin
mkdir -p "$state" "$stubs"
for tool in bash env grep sed cat; do
    ln -s "$(command -v "$tool")" "$stubs/$tool"
done
cat >"$stubs/dpkg-query" <<EOF
#!$(command -v bash)
grep -qx -- "\${!#}" "$state/missing" && exit 1
echo 'install ok installed'
EOF
cat >"$stubs/apt-get" <<EOF
#!$(command -v bash)
echo "apt-get \$* DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}" >>"$state/calls"
[ "\$1" = install ] && [ ! -e "$state/broken" ] && : >"$state/missing"
exit 0
EOF
cat >"$stubs/id" <<EOF
#!$(command -v bash)
cat "$state/uid"
EOF
cat >"$stubs/sudo.real" <<EOF
#!$(command -v bash)
echo "sudo" >>"$state/calls"
[ -e "$state/sudo-fails" ] && exit 1
exec "\$@"
EOF
chmod +x "$stubs"/*

# case: uid, missing packages, sudo (yes, no, fails), apt-get (works,
# broken), arguments; then the exit status, the calls made and a line the
# output must hold.
run_case() {
    local name=$1 uid=$2 missing=$3 sudo=$4 apt=$5 args=$6 want_rc=$7 want_calls=$8 want_line=$9
    rm -f "$state"/* "$stubs/sudo"
    echo "$uid" >"$state/uid"
    printf '%s\n' $missing >"$state/missing"
    : >"$state/calls"
    case $sudo in
    yes) ln -s sudo.real "$stubs/sudo" ;;
    fails) ln -s sudo.real "$stubs/sudo" && touch "$state/sudo-fails" ;;
    esac
    [ "$apt" = broken ] && touch "$state/broken"
    local rc=0
    # shellcheck disable=SC2086 # no arguments or one
    env -i PATH="$stubs" "$(command -v bash)" "$setup" $args >"$TW_WORK_DIR/$name.out" 2>&1 || rc=$?
    [ "$rc" = "$want_rc" ] || { cat "$TW_WORK_DIR/$name.out"; fail "$name: exit status $rc, not $want_rc"; }
    local calls
    calls=$(tr '\n' '|' <"$state/calls")
    [ "$calls" = "$want_calls" ] || fail "$name: calls '$calls', not '$want_calls'"
    grep -qxF -- "$want_line" "$TW_WORK_DIR/$name.out" ||
        { cat "$TW_WORK_DIR/$name.out"; fail "$name: no line '$want_line'"; }
}
update="apt-get update -q DEBIAN_FRONTEND=noninteractive"
install="apt-get install -y -q --no-install-recommends $a $b DEBIAN_FRONTEND=noninteractive"
line="    apt-get update && apt-get install --no-install-recommends $a $b"
ok="tools/setup: every package that twfilter needs is installed"
#        name                  uid  missing  sudo  apt-get args    rc calls                           line
run_case nothing_missing       0    ""       no    works   ""      0  ""                              "$ok"
run_case check_lists_missing   0    "$a $b"  no    works   --check 1  ""                              "$line"
run_case root_installs         0    "$a $b"  no    works   ""      0  "$update|$install|"             "$ok"
run_case user_through_sudo     1000 "$a $b"  yes   works   ""      0  "sudo|$update|sudo|$install|"   "$ok"
run_case user_without_sudo     1000 "$a $b"  no    works   ""      1  ""                              "$line"
run_case sudo_refused          1000 "$a $b"  fails works   ""      1  "sudo|"                         "$line"
run_case install_leaves_some   0    "$a $b"  no    broken  ""      1  "$update|$install|"             "tools/setup: still not installed: $a $b"
run_case unknown_argument      0    ""       no    works   --yes   2  ""                              "usage: tools/setup [--check | --list]"
# Not a Debian machine: no dpkg-query, no apt-get.
rm "$stubs/dpkg-query" "$stubs/apt-get"
rc=0
env -i PATH="$stubs" "$(command -v bash)" "$setup" >"$TW_WORK_DIR/not_debian.out" 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "not_debian: exit status $rc"
grep -qF "the Debian packages needed are: ${listed[*]}" "$TW_WORK_DIR/not_debian.out" ||
    fail "not_debian: the packages are not named"
echo "tools/setup installs what is missing, or says how"
