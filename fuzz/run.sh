#!/usr/bin/env bash
# Runs every fuzz target in BUILD/fuzz for SECONDS each, from an empty corpus, and fails when
# one of them finds a crash or a sanitizer report.
set -uo pipefail
build=$1; seconds=${2:-60}
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  work=$(mktemp -d)
  mkdir "$work/corpus"
  echo "fuzz: $(basename "$target") for ${seconds}s"
  (cd "$work" && "$target" -max_total_time="$seconds" -max_len=1100000 -rss_limit_mb=4096 \
      -print_final_stats=1 corpus >log 2>&1)
  rc=$?
  grep -E "stat::number_of_executed_units|^==.*ERROR|SUMMARY" "$work/log"
  if [ $rc -ne 0 ]; then
    echo "fuzz: $(basename "$target") failed (exit $rc)"; tail -40 "$work/log"; status=1
  fi
  rm -rf "$work"
done
exit $status
