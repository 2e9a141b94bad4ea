#!/usr/bin/env bash
# Builds the program of an older commit for the benchmarks' --baseline (bench/startup.sh,
# bench/wine_startup.sh): in a temporary git worktree of its own under OUT_DIR, outside the
# tree, removed again before the script ends. With --windows, also the Windows build of that
# commit (on its own Linux build, which draws the pictures). Prints the built program's path
# (OUT_DIR/mirukaru or OUT_DIR/mirukaru.exe).
#
#   bench/build_baseline.sh REV OUT_DIR [--windows]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=$1
out=$(cd "$2" && pwd)
windows=${3:-}
commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
source="$out/source"
trap 'git -C "$root" worktree remove --force "$source" 2>/dev/null || true' EXIT
echo "bench: building the baseline $rev (${commit:0:10})" >&2
git -C "$root" worktree add --quiet --detach "$source" "$commit"
cmake -S "$source" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRUKARU_TESTS=OFF -DMIRUKARU_BENCH=OFF >/dev/null
if [ "$windows" = --windows ]; then
  [ -f "$source/cmake/mingw-w64.cmake" ] || { echo "bench: $rev has no Windows build" >&2; exit 1; }
  cmake --build "$out/build" -j 8 >/dev/null
  cmake -S "$source" -B "$out/build-win" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRUKARU_HOST_BUILD="$out/build" -DMIRUKARU_TESTS=OFF -DMIRUKARU_BENCH=OFF >/dev/null
  cmake --build "$out/build-win" --target mirukaru -j 8 >/dev/null
  cp "$(find "$out/build-win" -name mirukaru.exe -type f | head -n 1)" "$out/mirukaru.exe"
  echo "$out/mirukaru.exe"
else
  cmake --build "$out/build" --target mirukaru -j 8 >/dev/null
  cp "$(find "$out/build" -name mirukaru -type f -perm -u+x | head -n 1)" "$out/mirukaru"
  echo "$out/mirukaru"
fi
