#!/usr/bin/env bash
# Installs what Mirukaru needs on Debian 12 or 13, and only what is missing. Safe to run again.
# Runs apt-get as root, or through sudo.
#
#   scripts/setup.sh run    what building and running the calculator needs (scripts/run.sh)
#   scripts/setup.sh test   that, and everything the tests use (scripts/test.sh), and in a git
#                           checkout the repository's pre-commit hook (.githooks/)
#   scripts/setup.sh list run|test
#                           prints the package list of a mode and changes nothing (the
#                           sanitizer runtime's name shows as libclang-rt-N-dev until clang is in)
set -euo pipefail

run_packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # run: the X11 platform plug-in and the Japanese fonts the windows use
  qt6-qpa-plugins fonts-ipafont-gothic fonts-ipafont-mincho
)
test_packages=(
  # unit tests, benchmarks, sanitizers, fuzzing, the format check (C++ and Python)
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang clang-format
  black
  # end-to-end: a real X server, a window manager, pointer control, screenshots, the
  # clipboard, the accessibility bus
  xvfb xauth openbox xdotool imagemagick x11-utils xclip xsel python3 python3-gi
  python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus dbus-x11
  # Qt's Wayland platform, as a desktop has it, and a headless compositor to run it on
  qt6-wayland weston
  # locales pinned by the tests, the install and package tests
  locales desktop-file-utils file dpkg-dev lintian
  # the Windows build and its tests under Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
)

# The sanitizer runtime of the clang that is installed: each Debian release names it by
# clang's major version (libclang-rt-14-dev on 12, libclang-rt-19-dev on 13).
clang_runtime() {
  local major
  major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
  echo "libclang-rt-${major:-N}-dev"
}

mode=${1:-test}
case "$mode" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  list)
    case "${2:-}" in
      run) printf '%s\n' "${run_packages[@]}" ;;
      test) printf '%s\n' "${run_packages[@]}" "${test_packages[@]}" "$(clang_runtime)" ;;
      *) echo "usage: $0 list run|test" >&2; exit 2 ;;
    esac
    exit 0 ;;
  *) echo "usage: $0 run|test|list run|test" >&2; exit 2 ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

updated=
# install PACKAGE...: installs those of the packages that are not installed yet.
install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}"
  if [ -z "$updated" ]; then
    as_root apt-get update -q
    updated=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

install "${packages[@]}"
# Known only once clang is in.
[ "$mode" = test ] && install "$(clang_runtime)"

if [ "$mode" = test ]; then
  # In a git checkout, commits run the format check first (.githooks/pre-commit).
  root=$(cd "$(dirname "$0")/.." && pwd)
  if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    git -C "$root" config core.hooksPath .githooks
  fi
  # The tests pin two locales: one whose decimal separator is "," and a Japanese one.
  for loc in de_DE ja_JP; do
    if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
      echo "setup: generating ${loc}.UTF-8"
      as_root localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
    fi
  done
fi
