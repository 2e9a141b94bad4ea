#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs every test: the
# unit and form tests, the end-to-end tests under Xvfb, then the core and settings tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, short fuzz runs, and last the Windows
# build and its tests under Wine.
#
#   scripts/test.sh          the test command
#   scripts/test.sh --long   the same with the long forms: 200 rounds each of the settings
#                            file's kill-during-save and two-instance loops, and 200 kills of
#                            the real program while it saves
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
long=OFF
if [ "${1:-}" = --long ]; then
  long=ON
  export MIRUKARU_SAVE_ROUNDS=200
fi
"$root/scripts/setup.sh" test

echo "== format"
"$root/scripts/check_format.sh"

echo "== build and test"
"$root/scripts/build.sh" -DMIRUKARU_LONG_TESTS=$long
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== sanitizers (core, settings, probe)"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRUKARU_GUI=OFF \
  -DMIRUKARU_BENCH=OFF -DMIRUKARU_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

echo "== fuzz (short runs)"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DMIRUKARU_GUI=OFF -DMIRUKARU_TESTS=OFF -DMIRUKARU_BENCH=OFF \
  -DMIRUKARU_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" -j "$jobs"
"$root/fuzz/run.sh" "$root/build-fuzz" "${MIRUKARU_FUZZ_SECONDS:-15}"

echo "== windows build and tests under Wine"
# The Windows programs, cross built with mingw-w64 (cmake/mingw-w64.cmake) into build-win/;
# the build machine's tools they need (draw_assets, the Linux probe) come from build/. Their
# tests run under Wine in a private prefix that the tests make and remove (tests/wine), and
# `cpack` makes the ZIP download.
cmake -S "$root" -B "$root/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DMIRUKARU_HOST_BUILD="$root/build" >/dev/null
cmake --build "$root/build-win" -j "$jobs"
ctest --test-dir "$root/build-win" --output-on-failure -j "$jobs"
(cd "$root/build-win" && cpack -G ZIP >/dev/null && ls -l mirukaru-*-windows-x64.zip)
