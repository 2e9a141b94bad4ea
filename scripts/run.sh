#!/usr/bin/env bash
# Installs what building and running needs (nothing of the tests), builds the program alone
# and starts the calculator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
"$root/scripts/build.sh" -DMIRUKARU_TESTS=OFF -DMIRUKARU_BENCH=OFF
exec "${MIRUKARU_BUILD:-$root/build}/app/mirukaru" "$@"
