#!/usr/bin/env bash
# mirukaru-probe keys with a settings file: load at the start, save at the end, the BACKUP and
# POS keys, the "pos" and "backup" lines, load and save failures, usage errors.
# Usage: probe_settings_test.sh PATH/TO/mirukaru-probe
set -uo pipefail
probe=$1
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
ini=$work/m.ini
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED-STATUS EXPECTED-OUTPUT ARGS...
run() {
  local name=$1 status=$2 expected=$3; shift 3
  printf '%s' "$expected" >"$work/expected"
  "$probe" "$@" </dev/null >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne "$status" ]; then fail "$name: exit $rc, expected $status"; cat "$work/err"; return; fi
  if ! cmp -s "$work/expected" "$work/out"; then fail "$name"; diff "$work/expected" "$work/out" | head -20; return; fi
  if [ "$status" -eq 2 ] && ! [ -s "$work/err" ]; then fail "$name: no message on standard error"; return; fi
  echo "ok: $name"
}

# file NAME EXPECTED-CONTENT
file() {
  printf '%s' "$2" >"$work/expected"
  if cmp -s "$work/expected" "$ini"; then echo "ok: $1"; else fail "$1"; diff "$work/expected" "$ini" | head -20; fi
}

state() {  # display back memory marks top left backup
  printf 'display %s\nback %s\ncache 0x0p+0\nmain 0x0p+0\nmemory %s\nop \nmarks %s\npos %s %s\nbackup %s\n' "$@"
}

run first_start 0 "$(state 0 0 0x0p+0 ... 394 565 0)"$'\n' keys --settings "$ini"
file first_start_file $'[pos]\ntop=394\nleft=565\n\n[buckup]\nbool=0\n'

run backup_on 0 "$(state 12 1 0x1.8p+3 M.. -5 10 1)"$'\n' keys --settings "$ini" 1 2 MS BACKUP POS=-5,10
run backup_restored 0 "$(state 12 1 0x1.8p+3 M.. -5 10 1)"$'\n' keys --settings "$ini"
run backup_off 0 "$(state 127 12 0x1.8p+3 M.. -5 10 0)"$'\n' keys --settings "$ini" 7 BACKUP
file backup_off_keeps_earlier_values $'[pos]\ntop=-5\nleft=10\n\n[buckup]\nbool=0\nmain=0\nmemorys=12\nekisyou=12\nekisyou_buck=1\n\n[display]\nmemory=1\nplus=0\nminas=0\n'

rm -f "$ini"
run screen 0 "$(state 0 0 0x0p+0 ... 182 325 0)"$'\n' keys --screen 800x600 --settings "$ini"

printf '[buckup]\nbool=1\nmain=abc\nmemorys=1e400\nekisyou=-\n[display]\nminas=1\n' >"$ini"
run bad_numbers_each_reported 0 "error 0 EConvertError 'abc' は浮動小数点数ではありません
error 0 EOverflow 浮動小数点数のｵｰﾊﾞｰﾌﾛｰ
error 1 EConvertError '-' は浮動小数点数ではありません
$(state - 0 0x0p+0 ..- 394 565 1)
" keys --settings "$ini" MS

rm -f "$ini"
"$probe" --sep , keys --settings "$ini" 1 / 2 = MS BACKUP >/dev/null 2>&1
run comma_file_under_point 0 "error 0 EConvertError '0,5' は浮動小数点数ではありません
error 0 EConvertError '0,5' は浮動小数点数ではありません
$(state 0,5 2 0x0p+0 M.. 394 565 1)
" keys --settings "$ini"

missing=$work/no/such/folder/m.ini
run save_refused 0 "$(state 0 0 0x0p+0 ... 394 565 0)
error save Exception $missing に書き込めません
" keys --settings "$missing"

run settings_without_file 2 "" keys --settings
run settings_with_parse 2 "" parse --settings "$ini"
run screen_without_x 2 "" keys --screen 800
run screen_negative 2 "" keys --screen -800x600
run pos_without_comma 2 "" keys POS=1
run pos_not_numbers 2 "" keys POS=a,b

if [ "$failures" -ne 0 ]; then echo "$failures probe settings check(s) failed"; exit 1; fi
echo "probe settings contract kept"
