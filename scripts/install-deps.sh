#!/usr/bin/env bash
# Installs the Debian packages that a piece of work needs, only those that are missing.
# Usage: scripts/install-deps.sh [build|test|package]...
#   build    the compiler, CMake, Ninja and ncursesw: enough to build the program (scripts/run)
#   test     the build, plus what the tests, the fuzz targets and the benchmarks need (the default)
#   package  the build, plus what makes and checks the Debian package (scripts/package)
set -euo pipefail

build=(g++ cmake ninja-build libncurses-dev)
test=(libgtest-dev libbenchmark-dev tmux clang-format clang mandoc python3 locales)
package=(dpkg-dev file lintian)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
updated=false
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if ! $updated; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=true
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
}

(($#)) || set -- test
wanted=("${build[@]}")
for group in "$@"; do
  case $group in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    *)
      echo "usage: $0 [build|test|package]..." >&2
      exit 2
      ;;
  esac
done
install_missing "${wanted[@]}"

# The fuzz targets need the libFuzzer runtime of the clang that is installed, whichever it is.
if [[ " $* " == *" test "* ]]; then
  clang_major=$(clang -dumpversion | cut -d. -f1)
  install_missing "libclang-rt-$clang_major-dev"
fi
