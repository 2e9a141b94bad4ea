#!/usr/bin/env bash
# mirukaru-probe's output contract, its usage errors, and bad input: ten megabytes of digits,
# bytes that are not UTF-8, a text that looks like a format string.
# Usage: probe_test.sh PATH/TO/mirukaru-probe
set -uo pipefail
probe=$1
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED-FILE ACTUAL-FILE
check() {
  if cmp -s "$2" "$3"; then
    echo "ok: $1"
  else
    echo "FAIL: $1"; diff "$2" "$3" | head -20; failures=$((failures + 1))
  fi
}

# run NAME EXPECTED-STATUS EXPECTED-OUTPUT ARGS... (standard input from $work/in)
run() {
  local name=$1 status=$2 expected=$3; shift 3
  printf '%s' "$expected" >"$work/expected"
  "$probe" "$@" <"$work/in" >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne "$status" ]; then
    echo "FAIL: $name: exit $rc, expected $status"; cat "$work/err"; failures=$((failures + 1))
    return
  fi
  check "$name" "$work/expected" "$work/out"
  if [ "$status" -eq 2 ] && ! [ -s "$work/err" ]; then
    echo "FAIL: $name: no message on standard error"; failures=$((failures + 1))
  fi
}

printf '0x1.8p+1\n-0x0p+0\n0x0.0000000000001p-1022\n-0x1.4p+2\n0x1.5555555555555p-2\n' >"$work/in"
run format 0 $'3\n0\n4.94065645841247E-324\n-5\n0.333333333333333\n' format
printf '0x1.4p+1\n' >"$work/in"
run format_comma 0 $'2,5\n' --sep , format
printf '0x1.8p+1\nthree\n' >"$work/in"
run format_bad_line 2 $'3\n' format

printf '1.5\n-.\n\n1e400\n1.2.3\n4.94065645841247E-324\n 12 ' >"$work/in"
run parse 0 "= 0x1.8p+0
= -0x0p+0
! EConvertError '' は浮動小数点数ではありません
! EOverflow 浮動小数点数のｵｰﾊﾞｰﾌﾛｰ
! EConvertError '1.2.3' は浮動小数点数ではありません
= 0x0.0000000000001p-1022
= 0x1.8p+3
" parse
printf '1,5\n1.5\n' >"$work/in"
run parse_comma 0 "= 0x1.8p+0
! EConvertError '1.5' は浮動小数点数ではありません
" --sep , parse
printf '1.5\n' >"$work/in"
LC_ALL=de_DE.UTF-8 run parse_under_comma_locale 0 $'= 0x1.8p+0\n' parse

# Bad input: a conversion error, never a crash.
head -c 10000000 /dev/zero | tr '\0' '7' >"$work/in"
run ten_megabytes_of_digits 0 $'! EConvertError 結果が 4096 文字以上あります\n' parse
printf '\xff\xfe5\n' >"$work/in"
run not_utf8 0 "! EConvertError '"$'\xff\xfe'"5' は浮動小数点数ではありません
" parse
printf '%%s%%n\n' >"$work/in"
run format_string_text 0 "! EConvertError '%s%n' は浮動小数点数ではありません
" parse

: >"$work/in"
run keys 0 "display 15
back 3
cache 0x1.8p+3
main 0x1.ep+3
memory 0x0p+0
op +
marks ...
" keys 1 2 + 3 =
run keys_errors_go_on 0 "error 2 EConvertError '-' は浮動小数点数ではありません
error 8 EZeroDivide 0 による浮動小数点数除算
display 0
back 0
cache 0x1.4p+2
main 0x0p+0
memory 0x1.4p+2
op /
marks M..
" keys - / C 5 MS / 0 =
run keys_none 0 "display 0
back 0
cache 0x0p+0
main 0x0p+0
memory 0x0p+0
op 
marks ...
" keys
run keys_comma 0 "display 0,25
back 4
cache 0x1p+0
main 0x1p-2
memory 0x0p+0
op /
marks ...
" keys 1 / 4 = --sep ,

run unknown_key 2 "" keys 1 X
run unknown_mode 2 "" sum
run no_mode 2 ""
run sep_without_value 2 "" keys --sep
run sep_too_long 2 "" --sep ,, keys
run unknown_option 2 "" --verbose keys
run parse_with_arguments 2 "" parse 1

if [ "$failures" -ne 0 ]; then
  echo "$failures probe check(s) failed"; exit 1
fi
echo "probe contract kept"
