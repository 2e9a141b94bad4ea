#!/usr/bin/env bash
# The private Wine prefix of one test run of the cross build (the ctest fixture "wine").
#   prefix.sh make LINK     makes a prefix in a fresh temporary folder (wineboot -i), with
#                           the font replacements the ZIP gives Wine users
#                           (packaging/mirukaru-wine-fonts.reg), and points the symbolic link
#                           LINK at it; the tests use LINK as WINEPREFIX
#   prefix.sh remove LINK   ends its wineserver and removes the prefix and LINK
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: prefix.sh make|remove LINK" >&2; exit 2; }
mode=$1 link=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

remove() {
  if [ -L "$link" ]; then
    local prefix
    prefix=$(readlink "$link")
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
    case $prefix in
      */mirukaru-wine-prefix.*) rm -rf "$prefix" ;;
    esac
    rm -f "$link"
  fi
}

case $mode in
  make)
    remove
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/mirukaru-wine-prefix.XXXXXX")
    WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
    fonts=$(cd "$(dirname "$0")/../../packaging" && pwd)/mirukaru-wine-fonts.reg
    WINEPREFIX=$prefix wine regedit /S "Z:${fonts//\//\\}" >/dev/null 2>&1
    # Keep the server up between the tests' programs, so that each starts quickly.
    WINEPREFIX=$prefix wineserver -p 600 >/dev/null 2>&1 || true
    ln -sfn "$prefix" "$link"
    echo "Wine prefix $prefix"
    ;;
  remove) remove ;;
  *) echo "usage: prefix.sh make|remove LINK" >&2; exit 2 ;;
esac
