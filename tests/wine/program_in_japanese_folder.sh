#!/usr/bin/env bash
# Runs a copy of settings_tests.exe from a folder with a Japanese name, telling it its own
# Windows path (ProgramFile.InAJapaneseFolderKeepsItsSettingsBesideIt), and checks the settings
# file it made beside itself from outside too.
# Usage: program_in_japanese_folder.sh WINE-RUN SETTINGS-TESTS.exe
set -uo pipefail
wine_run=$1 tests=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/ミルカル改 の フォルダー"
mkdir "$folder"
cp "$tests" "$folder/ミルカル.exe"
expected=$(WINEDEBUG=-all winepath -w "$folder/ミルカル.exe" 2>/dev/null | tr -d '\r')
[ -n "$expected" ] || { echo "FAIL: winepath gave no Windows path"; exit 1; }
MIRUKARU_EXPECTED_PROGRAM=$expected "$wine_run" "$folder/ミルカル.exe" \
  --gtest_filter=ProgramFile.InAJapaneseFolderKeepsItsSettingsBesideIt </dev/null || exit 1
if ! [ -f "$folder/ミルカル.ini" ]; then
  echo "FAIL: no ミルカル.ini beside the program:"; ls -la "$folder"; exit 1
fi
echo "ok: $expected keeps ミルカル.ini beside it"
