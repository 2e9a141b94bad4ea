#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, for the tests and for CMake (the
# toolchain file makes this the build's CMAKE_CROSSCOMPILING_EMULATOR).
# Usage: wine_run.sh PROGRAM.exe ARGS...
#
# The Wine prefix is $WINEPREFIX, normally the private one the wine.prefix test made for this
# test run (prefix.sh). Without WINEPREFIX a throw-away prefix is made for this one program
# and removed afterwards, so nothing ever lands in ~/.wine.
#
# Under heavy parallel load Wine now and then starts a process that prints nothing at all: an
# answer with empty standard output and empty standard error is asked for again (twice at
# most), with the same standard input when it comes from a file.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: wine_run.sh PROGRAM.exe ARGS..." >&2; exit 2; }
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=wine

own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix=$(mktemp -d "${TMPDIR:-/tmp}/mirukaru-wine.XXXXXX")
  export WINEPREFIX=$own_prefix
  wineboot -i >/dev/null 2>&1
elif ! [ -d "$WINEPREFIX/drive_c" ]; then
  echo "wine_run.sh: no Wine prefix at $WINEPREFIX (the wine.prefix test makes it)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mirukaru-wine-run.XXXXXX")
cleanup() {
  rm -rf "$work"
  if [ -n "$own_prefix" ]; then
    wineserver -k >/dev/null 2>&1
    rm -rf "$own_prefix"
  fi
}
trap cleanup EXIT

# Standard input from a file is kept for a second try; any other (a pipe, a terminal, what ctest
# hands on) goes to the first try as it is, and a second try gets none.
input=
if [ -f /dev/stdin ]; then
  cat >"$work/in"
  input=$work/in
fi
for attempt in 1 2 3; do
  if [ -n "$input" ]; then
    "$wine" "$@" <"$input" >"$work/out" 2>"$work/err"
  elif [ "$attempt" -eq 1 ]; then
    "$wine" "$@" >"$work/out" 2>"$work/err"
  else
    "$wine" "$@" </dev/null >"$work/out" 2>"$work/err"
  fi
  rc=$?
  if [ -s "$work/out" ] || [ -s "$work/err" ] || [ "$attempt" -eq 3 ]; then break; fi
done
cat "$work/out"
cat "$work/err" >&2
exit "$rc"
