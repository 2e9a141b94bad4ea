#!/usr/bin/env bash
# Configures and builds into build/ (or $MIRUKARU_BUILD): the program, the probe and, unless
# switched off by the CMake options passed as arguments, the tests and the benchmarks.
#
#   scripts/build.sh [-DOPTION=VALUE ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRUKARU_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRUKARU_TESTS=ON -DMIRUKARU_BENCH=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
