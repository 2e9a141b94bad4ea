#!/usr/bin/env bash
# The test tests.every_test_is_hermetic: fails unless every test of the build starts through
# tests/hermetic.sh (a test added without ${MIRUKARU_HERMETIC} would read the user's home).
# Usage: hermetic_check.sh CTEST BUILD-FOLDER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: hermetic_check.sh CTEST BUILD-FOLDER" >&2; exit 2; }
commands=$("$1" --test-dir "$2" -N -V | grep -E '^[0-9]+: Test command: ' || true)
[ -n "$commands" ] || { echo "no test listed in $2" >&2; exit 1; }
outside=$(grep -v '/tests/hermetic\.sh"' <<<"$commands" || true)
if [ -n "$outside" ]; then
  echo "tests that do not start through tests/hermetic.sh:" >&2
  echo "$outside" >&2
  exit 1
fi
echo "$(wc -l <<<"$commands") test commands, each through tests/hermetic.sh"
