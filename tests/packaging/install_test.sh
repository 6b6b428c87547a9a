#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR and prefix, and checks the files put in place, the
# installed program's version, and what the installed bash completion offers.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

DESTDIR=$stage/root cmake --install "$build" --prefix /opt/tabulon >/dev/null
[ "$(ls "$stage/root")" = opt ] || fail "files outside the prefix: $(ls "$stage/root")"
prefix=$stage/root/opt/tabulon
installed=$(cd "$prefix" && find . -type f -o -type l | sort)
expected="./bin/tabulon
./share/bash-completion/completions/tabulon
./share/doc/tabulon/LICENSE
./share/doc/tabulon/README.md
./share/man/man1/tabulon.1"
[ "$installed" = "$expected" ] || fail "installed files:"$'\n'"$installed"
[ -x "$prefix/bin/tabulon" ] || fail "bin/tabulon is not executable"
first_line=$("$prefix/bin/tabulon" --version | head -n 1)
[ "$first_line" = "tabulon $version" ] || fail "--version says: $first_line"

# The completion, run as bash runs it for the words typed so far (the last one being completed).
completion=$prefix/share/bash-completion/completions/tabulon
mkdir -p "$stage/work/folder"
touch "$stage/work/budget.QX" "$stage/work/notes.txt" "$stage/work/old.qx" "$stage/work/README"
offered() {
  (cd "$stage/work" && bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _tabulon; printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@" | sort | paste -sd ' ')
}
check() {
  local want=$1
  shift
  local got
  got=$(offered "$@")
  [ "$got" = "$want" ] || fail "completing '$*' offers '$got', not '$want'"
}
check "--version" tabulon --ve
check "--csv" tabulon --c
check "budget.QX folder old.qx" tabulon ""
check "budget.QX" tabulon --print b
check "B" tabulon --print budget --from b
check "" tabulon --width ""
echo "installed and completed as expected"
