#!/usr/bin/env bash
# The Windows probe agrees with the Linux probe, byte for byte, on the core's data: every
# state of every case of tests/core/key_sequences.txt (after each of its keys lines), and
# parse and format of thousands of texts and values (the data file's numbers, boundaries, and
# a fixed pseudo-random set), under both decimal separators; and what each reads back from a
# settings file of its own.
# Usage: probe_agreement.sh LINUX-PROBE WINDOWS-PROBE KEY-SEQUENCES-FILE
# (WINDOWS-PROBE is a command that runs mirukaru-probe.exe under Wine.)
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: probe_agreement.sh LINUX-PROBE WINDOWS-PROBE KEY-SEQUENCES" >&2; exit 2; }
linux=$1 windows=$2 sequences=$3
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 compared=0

# same NAME ARGS... (standard input from $work/in): both probes, the same bytes and status.
same() {
  local name=$1; shift
  "$linux" "$@" <"$work/in" >"$work/linux.out" 2>"$work/linux.err"
  local linuxStatus=$?
  "$windows" "$@" <"$work/in" >"$work/windows.out" 2>"$work/windows.err"
  local windowsStatus=$?
  compared=$((compared + 1))
  if [ "$linuxStatus" -ne "$windowsStatus" ] || ! cmp -s "$work/linux.out" "$work/windows.out"; then
    echo "FAIL: $name: exit $linuxStatus (Linux) and $windowsStatus (Windows)"
    diff "$work/linux.out" "$work/windows.out" | head -10
    head -3 "$work/windows.err"
    failures=$((failures + 1))
  fi
}

# --- key sequences: the state after each keys line, from the case's start ------------------
: >"$work/in"
name= separator=. keys=() usable=0
while IFS= read -r line || [ -n "$line" ]; do
  case $line in
    "case "*) name=${line#case } separator=. keys=() usable=1 ;;
    "separator "*)
      # The probe takes one separator for a whole run: a change after keys ends the case here.
      if [ ${#keys[@]} -eq 0 ]; then separator=${line#separator }; else usable=0; fi ;;
    "set display "*) usable=0 ;;  # the probe cannot put a text on the display
    "keys"|"keys "*)
      [ "$usable" -eq 1 ] || continue
      read -ra more <<<"${line#keys}"
      keys+=("${more[@]}")
      same "keys $name: ${keys[*]}" --sep "$separator" keys "${keys[@]}"
      ;;
  esac
done <"$sequences"
echo "key sequences: $compared states compared"

# --- parse ------------------------------------------------------------------------------------
# The data file's own numbers and texts, then boundaries and a fixed pseudo-random set.
{
  grep -E '^(display|back|set display|cache|main|memory) ' "$sequences" | sed -E 's/^(set )?[a-z]+ //'
  printf '%s\n' 0 -0 . - -. 1. .5 00012 1e308 1.7976931348623157e308 1.7976931348623159e308 \
    1e309 -1e400 4.9e-324 2.4e-324 2.5e-324 1e-400 2.2250738585072014e-308 ' 7' '7 ' '+7' \
    '1,5' '1.5' '1,,5' '0x10' 'inf' 'nan' '1e' '1e+' 'e5' '١٢' '１２' $'\t3' '%s%n' ''
  head -c 5000 /dev/zero | tr '\0' '9'; echo
  awk 'BEGIN {
    srand(20261220)
    for (i = 0; i < 6000; i++) {
      s = ""
      if (rand() < 0.3) s = "-"
      n = 1 + int(rand() * 25)
      for (j = 0; j < n; j++) s = s int(rand() * 10)
      r = rand()
      if (r < 0.5) {
        p = 1 + int(rand() * n); s = substr(s, 1, p) (rand() < 0.5 ? "." : ",") substr(s, p + 1)
      }
      if (rand() < 0.4) s = s (rand() < 0.5 ? "e" : "E") (rand() < 0.5 ? "-" : "") int(rand() * 330)
      print s
    }
  }'
} >"$work/in"
same "parse" parse
same "parse with comma" --sep , parse
echo "parse: $(wc -l <"$work/in") texts compared under both separators"

# --- format -----------------------------------------------------------------------------------
{
  "$linux" parse <"$work/in" 2>/dev/null | sed -n 's/^= //p'
  printf '%s\n' 0x0p+0 -0x0p+0 0x1p+0 0x1.fffffffffffffp+1023 -0x1.fffffffffffffp+1023 \
    0x0.0000000000001p-1022 0x1p-1022 0x1.5555555555555p-2 0x1.1c37937e08p+49 0x1.ep+3
  awk 'BEGIN {
    srand(1220)
    split("0 1 2 3 4 5 6 7 8 9 a b c d e f", hex, " ")
    for (i = 0; i < 6000; i++) {
      m = ""
      for (j = 0; j < 13; j++) m = m hex[1 + int(rand() * 16)]
      e = int(rand() * 2097) - 1074
      if (e > 1023) e = int(rand() * 120) - 60
      printf "%s0x1.%sp%+d\n", (rand() < 0.5 ? "-" : ""), m, e
    }
  }'
} >"$work/format.in"
mv "$work/format.in" "$work/in"
same "format" format
same "format with comma" --sep , format
echo "format: $(wc -l <"$work/in") values compared under both separators"

# --- the settings file -----------------------------------------------------------------------
# Each probe with a file of its own: what it reads back after a save, and what it makes of the
# same file with bad values. (The files' bytes differ by design: a new file on Windows has
# CR LF line ends.)
: >"$work/in"
mkdir "$work/linux" "$work/windows"
settings_same() {  # NAME FILE-CONTENT-OR-EMPTY KEYS...
  local name=$1 content=$2; shift 2
  for side in linux windows; do
    rm -f "$work/$side/m.ini"
    [ -n "$content" ] && printf '%s' "$content" >"$work/$side/m.ini"
  done
  linux_settings() { "$linux" "$@" --settings "$work/linux/m.ini"; }
  windows_settings() { "$windows" "$@" --settings "$work/windows/m.ini"; }
  local first=$compared
  for run in "$*" ""; do
    read -ra keys <<<"$run"
    linux_settings keys "${keys[@]}" </dev/null >"$work/linux.out" 2>&1
    windows_settings keys "${keys[@]}" </dev/null >"$work/windows.out" 2>&1
    compared=$((compared + 1))
    if ! cmp -s "$work/linux.out" "$work/windows.out"; then
      echo "FAIL: settings $name (run $((compared - first)))"
      diff "$work/linux.out" "$work/windows.out" | head -10
      failures=$((failures + 1))
    fi
  done
}
settings_same first_start ""
settings_same backup_round_trip "" 1 2 MS BACKUP POS=-5,10 + 3
settings_same backup_minus_shown "" BACKUP 7 - 
settings_same comma_text "" 1 / 4 = BACKUP
settings_same bad_values $'[pos]\ntop=0x20\nleft=abc\n[buckup]\nbool=1\nmain=1e400\nmemorys=x\nekisyou=-\n[display]\nminas=1\n' MS
settings_same japanese_text $'[buckup]\nbool=1\nekisyou=\x83\x7e\x83\x8b\x83\x4a\x83\x8b\nekisyou_buck=\xb5\xb0\n' BACK
echo "settings: each probe's own file read back the same"

# Code page 932 on disk: every single byte and every double-byte code, stored as display texts
# of 300 codes each (a value is read up to 1023 bytes), read the same by iconv (Linux) and by
# the system's tables (Windows), and read the same again after each probe saved them.
python3 - "$work/cp932" <<'PY'
import sys
codes = [bytes([b]) for b in range(0x20, 0x100) if b not in (0x22, 0x27, 0x5B)]
codes += [bytes([l, t]) for l in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
          for t in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))]
for n in range(0, len(codes), 300):
    with open(f"{sys.argv[1]}.{n // 300:03d}", "wb") as f:
        f.write(b"[buckup]\nbool=1\nekisyou=<" + b" ".join(codes[n:n + 300]) + b">\n")
PY
for table in "$work"/cp932.*; do
  settings_same "code_page_932_${table##*.}" "$(cat "$table")"
done
echo "code page 932: $(ls "$work"/cp932.* | wc -l) files of codes read the same"

if [ "$failures" -ne 0 ]; then
  echo "$failures of $compared comparisons differ"; exit 1
fi
echo "the Windows probe agrees with the Linux probe ($compared comparisons)"
