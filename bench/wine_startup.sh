#!/usr/bin/env bash
# Start-up time to the first frame and resident memory of mirukaru.exe under Wine, next to a
# bare Win32 window of the same size and, with --baseline REV, next to the .exe built from the
# older commit REV (in a temporary worktree, bench/build_baseline.sh), in one run on a private
# Xvfb screen with openbox and a private Wine prefix; and the size of the .exe. Builds the
# programs of the Windows build first. Prints a table; exits 1 when the program takes over
# 1.10x the bare window's time to its first frame or the stripped .exe is 3 MB or more.
#
#   bench/wine_startup.sh [WINDOWS_BUILD_DIR] [--baseline REV] [--runs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRUKARU_WIN_BUILD:-$root/build-win}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$1; shift; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target mirukaru mirukaru-wine-helper >/dev/null
args=()
older=()
while [ $# -gt 0 ]; do
  case $1 in
    --baseline)
      scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirukaru-bench-XXXXXX")
      trap 'rm -rf "$scratch"' EXIT
      program=$("$root/bench/build_baseline.sh" "$2" "$scratch" --windows)
      older=(--baseline "$program" --baseline-name "$2")
      shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
# What the builds wrote goes to the disk now, not while starts are timed.
sync
python3 "$root/bench/wine_startup.py" "$build/app/mirukaru.exe" \
  "$build/tests/wine/e2e/mirukaru-wine-helper.exe" ${older[@]+"${older[@]}"} \
  ${args[@]+"${args[@]}"}
