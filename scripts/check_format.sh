#!/usr/bin/env bash
# Checks that every source of the repository is formatted: the C++ sources as .clang-format
# says (clang-format), the Python sources as pyproject.toml says (black); lists the files that
# are not. `scripts/check_format.sh --fix` formats them in place. The test command runs it, and
# so does the pre-commit hook (.githooks/pre-commit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The layer test's trees are data (include lines to be judged), not sources.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' ':!:tests/layers/trees/**')
mapfile -t python < <(git ls-files '*.py')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  black --quiet "${python[@]}"
  exit 0
fi
status=0
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror "${sources[@]}" 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  status=1
fi
if ! black --check "${python[@]}" 2>"$report"; then
  sed -n 's/^would reformat /not formatted: /p' "$report" | sed "s|$root/||" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "format: run scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "format: ${#sources[@]} C++ and ${#python[@]} Python files formatted"
