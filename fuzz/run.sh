#!/usr/bin/env bash
# Runs every fuzz target in BUILD/fuzz for SECONDS each and fails when one of them finds a
# crash or a sanitizer report. Each starts from its seeds in fuzz/corpus/<target>/ (typical
# files, long values and lines, every number form; read only) and keeps what it finds in a
# corpus of its own that is removed afterwards.
set -uo pipefail
build=$(cd "$1" && pwd) || exit 1; seconds=${2:-60}
seeds_root=$(cd "$(dirname "$0")" && pwd)/corpus
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds=$seeds_root/$name
  if [ ! -d "$seeds" ]; then
    echo "fuzz: no seeds for $name in $seeds_root"; status=1; continue
  fi
  work=$(mktemp -d)
  mkdir "$work/corpus"
  echo "fuzz: $name for ${seconds}s from $(ls "$seeds" | wc -l) seeds"
  (cd "$work" && "$target" -max_total_time="$seconds" -max_len=1100000 -rss_limit_mb=4096 \
      -print_final_stats=1 corpus "$seeds" >log 2>&1)
  rc=$?
  grep -E "INITED|stat::number_of_executed_units|^==.*ERROR|SUMMARY" "$work/log"
  if [ $rc -ne 0 ]; then
    echo "fuzz: $name failed (exit $rc)"; tail -40 "$work/log"; status=1
  fi
  rm -rf "$work"
done
exit $status
