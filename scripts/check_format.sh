#!/usr/bin/env bash
# Checks that every source of the repository is formatted: the C++ sources as .clang-format
# says (clang-format), the Python sources as pyproject.toml says (black); lists the files that
# are not. `scripts/check_format.sh --fix` formats them in place. The test command runs it, and
# so does the pre-commit hook (.githooks/pre-commit).
#
# The sources are formatted by the versions Debian 12 ships (clang-format 14, black 23).
# Other versions lay out some constructs otherwise (clang-format 19 writes `struct stat s{};`,
# black 24 counts wide characters twice), so with another version that formatter's check and
# fix are left out, and it says so, rather than failing on sources that are formatted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format_major=14
black_major=23

# The major version of a formatter, from its --version line.
major() { "$1" --version 2>/dev/null | head -1 | grep -oE '(version |, )[0-9]+' | grep -oE '[0-9]+'; }
check_cpp=yes check_python=yes
if [ "$(major clang-format)" != "$clang_format_major" ]; then
  echo "format: C++ left out: clang-format $(major clang-format) is not $clang_format_major" >&2
  check_cpp=
fi
if [ "$(major black)" != "$black_major" ]; then
  echo "format: Python left out: black $(major black) is not $black_major" >&2
  check_python=
fi

# black keeps its cache in a folder of this run, not in the user's home.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export BLACK_CACHE_DIR=$work/black
report=$work/report

# The layer test's trees are data (include lines to be judged), not sources.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' ':!:tests/layers/trees/**')
mapfile -t python < <(git ls-files '*.py')
if [ "${1:-}" = --fix ]; then
  [ -z "$check_cpp" ] || clang-format -i "${sources[@]}"
  [ -z "$check_python" ] || black --quiet "${python[@]}"
  exit 0
fi
status=0
if [ -n "$check_cpp" ] && ! clang-format --dry-run -Werror "${sources[@]}" 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  status=1
fi
if [ -n "$check_python" ] && ! black --check "${python[@]}" 2>"$report"; then
  sed -n 's/^would reformat /not formatted: /p' "$report" | sed "s|$root/||" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "format: run scripts/check_format.sh --fix" >&2
  exit 1
fi
checked=()
[ -z "$check_cpp" ] || checked+=("${#sources[@]} C++")
[ -z "$check_python" ] || checked+=("${#python[@]} Python")
case ${#checked[@]} in
  0) echo "format: not checked" ;;
  1) echo "format: ${checked[0]} files formatted" ;;
  *) echo "format: ${checked[0]} and ${checked[1]} files formatted" ;;
esac
