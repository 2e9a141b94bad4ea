#!/usr/bin/env bash
# Takes the README's screenshots of the Windows build: mirukaru.exe under Wine on a private
# Xvfb screen with openbox (the calculator, its context menu, the ellipse, the rounded outline
# after it, the message window and an error box; and the calculator at 192 DPI, drawn at twice
# the size), and writes them into docs/ as windows-*.png.
# The Wine prefix is a fresh one with the ZIP's font replacements
# (packaging/mirukaru-wine-fonts.reg), as the Wine tests' prefixes. Builds the program and the
# Wine test helper of the Windows build first.
#
#   scripts/screenshot_wine.sh [WINDOWS_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${MIRUKARU_WIN_BUILD:-$root/build-win}}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target mirukaru mirukaru-wine-helper >/dev/null
cd "$root/tests/wine/e2e"
prefixes=$(mktemp -d)
trap 'rm -rf "$prefixes"' EXIT
export PYTHONDONTWRITEBYTECODE=1 MIRUKARU_WIN_EXE="$build/app/mirukaru.exe" \
  MIRUKARU_WINE_HELPER="$build/tests/wine/e2e/mirukaru-wine-helper.exe" \
  MIRUKARU_WINE_BASE_PREFIX="$prefixes/base"
python3 screenshots.py "$root/docs"
