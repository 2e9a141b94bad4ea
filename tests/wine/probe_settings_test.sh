#!/usr/bin/env bash
# The Windows probe's settings file: a new file with CR LF line ends, an existing file's own
# line ends kept, a folder with a Japanese name given on the command line, and the error text
# with the file's full Windows path.
# Usage: probe_settings_test.sh WINDOWS-PROBE (a command that runs mirukaru-probe.exe)
set -uo pipefail
probe=$1
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED-OUTPUT ARGS...
run() {
  local name=$1 expected=$2; shift 2
  printf '%s' "$expected" >"$work/expected"
  "$probe" "$@" </dev/null >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne 0 ]; then fail "$name: exit $rc"; cat "$work/err"; return; fi
  if ! cmp -s "$work/expected" "$work/out"; then fail "$name"; diff "$work/expected" "$work/out" | head -20; return; fi
  echo "ok: $name"
}

# file NAME PATH EXPECTED-CONTENT
file() {
  printf '%s' "$3" >"$work/expected"
  if cmp -s "$work/expected" "$2"; then echo "ok: $1"; else fail "$1"; od -c "$2" | head -20; fi
}

state() {  # display back memory marks top left backup
  printf 'display %s\nback %s\ncache 0x0p+0\nmain 0x0p+0\nmemory %s\nop \nmarks %s\npos %s %s\nbackup %s\n' "$@"
}

folder=$work/ミルカル改の設定
mkdir "$folder"
ini=$folder/m.ini
run first_start "$(state 0 0 0x0p+0 ... 394 565 0)"$'\n' keys --settings "$ini"
file first_start_file_has_crlf "$ini" $'[pos]\r\ntop=394\r\nleft=565\r\n\r\n[buckup]\r\nbool=0\r\n'
run backup_on "$(state 12 1 0x1.8p+3 M.. -5 10 1)"$'\n' keys --settings "$ini" 1 2 MS BACKUP POS=-5,10
run backup_restored "$(state 12 1 0x1.8p+3 M.. -5 10 1)"$'\n' keys --settings "$ini"
file backup_file "$ini" $'[pos]\r\ntop=-5\r\nleft=10\r\n\r\n[buckup]\r\nbool=1\r\nmain=0\r\nmemorys=12\r\nekisyou=12\r\nekisyou_buck=1\r\n\r\n[display]\r\nmemory=1\r\nplus=0\r\nminas=0\r\n'
if [ "$(ls -A "$folder")" = m.ini ]; then echo "ok: nothing_left_beside"; else fail "nothing_left_beside: $(ls -A "$folder")"; fi

lf=$work/lf.ini
printf '[pos]\ntop=1\nleft=2\n' >"$lf"
run existing_lf_file "$(state 0 0 0x0p+0 ... 1 2 0)"$'\n' keys --settings "$lf"
file existing_lf_file_keeps_lf "$lf" $'[pos]\ntop=1\nleft=2\n\n[buckup]\nbool=0\n'

# The message names the file as Windows does: drive, backslashes.
missing=$work/no/such/m.ini
"$probe" keys --settings "$missing" </dev/null >"$work/out" 2>&1
if grep -qE '^error save Exception [A-Z]:\\.*\\no\\such\\m\.ini に書き込めません$' "$work/out"; then
  echo "ok: save_refused_names_the_windows_path"
else
  fail "save_refused_names_the_windows_path"; cat "$work/out"
fi

if [ "$failures" -ne 0 ]; then echo "$failures Windows probe settings check(s) failed"; exit 1; fi
echo "Windows probe settings kept"
