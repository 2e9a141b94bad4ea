#!/usr/bin/env bash
# Saves killed at any moment, and two processes saving at once: after each round the settings
# file holds one whole state, and after the next save no temporary file or lock file is left.
# The test command runs a short form (20 rounds of each); the long form is
#   bash tests/settings/save_loops.sh build/tests/settings/settings_saver 200
# Usage: save_loops.sh PATH/TO/settings_saver [ROUNDS]
set -uo pipefail
saver=$1
rounds=${2:-20}
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
ini=$work/mirukaru.ini
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The names in the folder other than the settings file.
others() { (cd "$work" && ls -A | grep -vx 'mirukaru.ini'); }

# --- killed during a save ---------------------------------------------------------------------
# A saver writes state after state until it is killed 0-30 ms after its start.
"$saver" save "$ini" 1 1 || fail "first save"
killedMidSave=0
for ((round = 1; round <= rounds; round++)); do
  "$saver" save "$ini" $((round * 100000)) 0 2>/dev/null &
  pid=$!
  # The moment of the kill is the point of the round: a random one, not a wait.
  delay=$((RANDOM % 31))
  sleep "$(printf '0.%03d' "$delay")"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! "$saver" check "$ini" >/dev/null; then fail "kill round $round: the file is not one whole state"; fi
  left=$(others | grep -c '\.tmp$')
  if [ "$left" -gt 1 ]; then fail "kill round $round: $left temporary files: $(others | head -3 | tr '\n' ' ')"; fi
  [ "$left" -eq 1 ] && killedMidSave=$((killedMidSave + 1))
done
"$saver" save "$ini" 7 1 || fail "the save after the kills"
if [ -n "$(others)" ]; then fail "left after the kills and one more save: $(others | head -3 | tr '\n' ' ')"; fi
echo "kill loop: $rounds rounds, $killedMidSave killed in the middle of writing a temporary file"

# --- two processes at once --------------------------------------------------------------------
# Each round two savers start together, each writing three states of its own; the file must end
# as one of the last states written.
firstWon=0
for ((round = 1; round <= rounds; round++)); do
  a=$((round * 10 + 1000000))
  b=$((round * 10 + 2000000))
  "$saver" save "$ini" "$a" 3 &
  pa=$!
  "$saver" save "$ini" "$b" 3 &
  pb=$!
  wait "$pa" || fail "race round $round: the first saver failed"
  wait "$pb" || fail "race round $round: the second saver failed"
  n=$("$saver" check "$ini") || { fail "race round $round: the file is not one whole state"; continue; }
  if [ "$n" -eq $((a + 2)) ]; then
    firstWon=$((firstWon + 1))
  elif [ "$n" -ne $((b + 2)) ]; then
    fail "race round $round: state $n is neither saver's last"
  fi
  if [ -n "$(others)" ]; then fail "race round $round: left: $(others | head -3 | tr '\n' ' ')"; fi
done
echo "race: $rounds rounds, the first saver's state last $firstWon times"

# --- two read-change-writes at once -----------------------------------------------------------
# Each round two processes add 1 to a counter in the file ten times each; an addition is lost
# whenever two saves overlap, so the count shows that saves take turns.
counter=$work/counter.ini
expected=0
for ((round = 1; round <= rounds; round++)); do
  "$saver" count "$counter" 10 &
  pa=$!
  "$saver" count "$counter" 10 &
  pb=$!
  wait "$pa" || fail "count round $round: the first counter failed"
  wait "$pb" || fail "count round $round: the second counter failed"
  expected=$((expected + 20))
done
count=$(sed -n 's/^count=//p' "$counter")
if [ "$count" != "$expected" ]; then fail "counting: $count of $expected additions kept"; fi
rm -f "$counter"
if [ -n "$(others)" ]; then fail "left after counting: $(others | head -3 | tr '\n' ' ')"; fi
echo "counting: $rounds rounds, $count of $expected additions kept"

if [ "$failures" -ne 0 ]; then echo "$failures save loop check(s) failed"; exit 1; fi
echo "every save left one whole state"
