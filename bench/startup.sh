#!/usr/bin/env bash
# Start-up of the calculator next to a bare Qt Widgets window of the same size (drawing the
# display's "0", and plain) and, with
# --baseline REV, next to the program built from the older commit REV, all in one run on a
# private Xvfb screen with openbox and a private session bus: first paint (the first glass
# pixel on the screen, and the first damage of the window), resident memory, idle CPU and
# key-press repaint; a regression shows as a ratio. Builds the programs first; the baseline
# is built in a temporary git worktree of its own outside the tree, removed afterwards.
# Prints tables; exits 1 when first paint is over 1.05x the bare window's with its text, memory
# over 1.20x the plain bare window's, the idle program uses CPU, or a key press slows down on a
# long display. Then, in one more session, first paint and memory next to the bare windows,
# xcalc and galculator (installed with apt-get when missing).
#
#   bench/startup.sh [BUILD_DIR] [--baseline REV] [--runs N] [--samples N] [--longest CHARACTERS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRUKARU_BUILD:-$root/build}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$1; shift; fi
baseline=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --baseline) baseline=$2; shift 2 ;;
    --baseline=*) baseline=${1#--baseline=}; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target mirukaru mirukaru-bare-window mirukaru-first-damage >/dev/null

older=()
if [ -n "$baseline" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirukaru-bench-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  program=$("$root/bench/build_baseline.sh" "$baseline" "$scratch")
  older=(--baseline "$program" --baseline-name "$baseline")
fi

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

# What the builds wrote goes to the disk now, not while starts are timed.
sync
status=0
python3 "$root/bench/startup/measure.py" "$build/app/mirukaru" \
  "$build/bench/startup/mirukaru-bare-window" \
  --first-damage "$build/bench/startup/mirukaru-first-damage" ${older[@]+"${older[@]}"} \
  ${args[@]+"${args[@]}"} || status=$?
echo
python3 "$root/bench/startup/compare_apps.py" "$build/app/mirukaru" \
  "$build/bench/startup/mirukaru-bare-window" ${older[@]+"${older[@]}"} \
  ${args[@]+"${args[@]}"} || status=$?
exit $status
