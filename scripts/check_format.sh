#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as .clang-format says; lists
# the files that are not. `scripts/check_format.sh --fix` formats them in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The layer test's trees are data (include lines to be judged), not sources.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' ':!:tests/layers/trees/**')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror "${sources[@]}" 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  echo "format: run scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "format: ${#sources[@]} files formatted"
