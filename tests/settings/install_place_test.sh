#!/usr/bin/env bash
# Where a copy of a program keeps its settings: beside itself when it runs from a folder of
# its own, in the user's configuration folder (0700 folder, 0600 file) when the install marker
# lies beside it, whoever runs it, and never beside an installed program.
# Usage: install_place_test.sh PATH/TO/settings_saver
set -uo pipefail
saver=$1
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
mode() { stat -c %a "$1" 2>/dev/null; }

# A copy in a folder of its own, started through a link from elsewhere.
mkdir -p "$work/own/bin" "$work/elsewhere"
cp "$saver" "$work/own/bin/calc"
ln -s "$work/own/bin/calc" "$work/elsewhere/calc"
expect own_folder "$work/own/bin/calc.ini beside" "$(cd / && "$work/elsewhere/calc" where | tr '\n' ' ' | sed 's/ $//')"
(cd / && "$work/elsewhere/calc" save - 5 1) || fail "own_folder: the save failed"
expect own_folder_saved 5 "$("$saver" check "$work/own/bin/calc.ini")"

# An installed copy: read-only folder, the marker beside the program.
prefix=$work/prefix/lib/mirukaru
mkdir -p "$prefix"
cp "$saver" "$prefix/mirukaru"
echo "installed" >"$prefix/mirukaru.installed"
chmod 0555 "$prefix"
home=$work/home
mkdir -p "$home"

config=$(HOME=$home XDG_CONFIG_HOME= "$prefix/mirukaru" where | head -1)
expect installed_home "$home/.config/mirukaru/mirukaru.ini" "$config"
config=$(HOME=$home XDG_CONFIG_HOME=$work/xdg "$prefix/mirukaru" where | tr '\n' ' ' | sed 's/ $//')
expect installed_xdg "$work/xdg/mirukaru/mirukaru.ini owner-only" "$config"

(umask 022 && HOME=$home XDG_CONFIG_HOME=$work/xdg "$prefix/mirukaru" save - 9 1) ||
  fail "installed: the save failed"
expect installed_saved 9 "$("$saver" check "$work/xdg/mirukaru/mirukaru.ini")"
expect installed_folder_mode 700 "$(mode "$work/xdg/mirukaru")"
expect installed_parent_mode 700 "$(mode "$work/xdg")"
expect installed_file_mode 600 "$(mode "$work/xdg/mirukaru/mirukaru.ini")"
expect nothing_beside_the_installed_program "mirukaru mirukaru.installed" "$(ls -A "$prefix" | tr '\n' ' ' | sed 's/ $//')"

# Two users of one installed copy: each has a file of their own. As root the other is nobody.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  other=$work/nobody
  mkdir -p "$other"
  chown nobody "$other"
  chmod 0755 "$work"
  setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$other" XDG_CONFIG_HOME= \
    "$prefix/mirukaru" save - 11 1 || fail "nobody: the save failed"
  expect nobody_saved 11 "$("$saver" check "$other/.config/mirukaru/mirukaru.ini")"
  expect nobody_owns_it nobody "$(stat -c %U "$other/.config/mirukaru/mirukaru.ini")"
  expect root_file_untouched 9 "$("$saver" check "$work/xdg/mirukaru/mirukaru.ini")"
  expect nothing_beside_after_nobody "mirukaru mirukaru.installed" "$(ls -A "$prefix" | tr '\n' ' ' | sed 's/ $//')"
else
  echo "skipped: a second user (needs root)"
fi

if [ "$failures" -ne 0 ]; then echo "$failures install place check(s) failed"; exit 1; fi
echo "each copy keeps its settings where it should"
