#!/usr/bin/env bash
# Start-up time to the first frame, resident memory, idle CPU and key-press repaint of the
# calculator, next to a bare Qt Widgets window of the same size, all in one run on a private
# Xvfb screen with openbox. Builds the two programs first. Prints a table; exits 1 when the
# program is over 1.3x the bare window, uses CPU while idle, or slows down on a long display.
# Then, in one more session, first paint and memory next to the bare window, xcalc and
# galculator (installed with apt-get when missing).
#
#   bench/startup.sh [BUILD_DIR] [--runs N] [--samples N] [--longest CHARACTERS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRUKARU_BUILD:-$root/build}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$1; shift; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target mirukaru mirukaru-bare-window >/dev/null

# The comparison with two other calculators from Debian: xcalc (x11-apps) and galculator.
missing=()
command -v xcalc >/dev/null || missing+=(x11-apps)
command -v galculator >/dev/null || missing+=(galculator)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: installing ${missing[*]}"
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

status=0
python3 "$root/bench/startup/measure.py" "$build/app/mirukaru" \
  "$build/bench/startup/mirukaru-bare-window" "$@" || status=$?
echo
python3 "$root/bench/startup/compare_apps.py" "$build/app/mirukaru" \
  "$build/bench/startup/mirukaru-bare-window" "$@" || status=$?
exit $status
