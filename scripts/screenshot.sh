#!/usr/bin/env bash
# Takes the README's screenshots of the running calculator (the face, its three outlines, the
# rounded outline after the ellipse, the message window, and the calculator at twice the pixel
# density) on a private Xvfb screen with openbox, and writes them into docs/. Builds the
# program and the test helper first.
#
#   scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${MIRUKARU_BUILD:-$root/build}}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target mirukaru mirukaru-e2e-helper >/dev/null
cd "$root/tests/e2e"
export PYTHONDONTWRITEBYTECODE=1 MIRUKARU_EXE="$build/app/mirukaru" \
  MIRUKARU_E2E_HELPER="$build/tests/e2e/mirukaru-e2e-helper"
python3 screenshots.py "$root/docs"
exec python3 screenshot_2x.py "$root/docs"
