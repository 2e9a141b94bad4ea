#!/usr/bin/env bash
# Runs one test process in a home of its own: every ctest test of the project starts through
# this script (MIRUKARU_HERMETIC in tests/CMakeLists.txt), also each case of a gtest program.
#
#   hermetic.sh COMMAND ARGS...
#
# It makes a fresh temporary folder holding HOME, with XDG_CONFIG_HOME, XDG_CACHE_HOME,
# XDG_DATA_HOME and XDG_STATE_HOME inside it and an XDG_RUNTIME_DIR only the user may enter,
# forgets the user's display and session bus, runs COMMAND with a session bus of its own (the
# daemon dbus-run-session would start, its chatter about file limits kept off the test's
# output), then ends the bus by its id, removes the folder and ends with COMMAND's status. So no test reads or writes the user's settings, cache or bus, and a
# home the calculator has been used in cannot change a test's outcome.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: hermetic.sh COMMAND ARGS..." >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/mirukaru-test.XXXXXX") || exit 2
bus_pid=
remove() {
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null
  # A test may leave folders it made unreadable; give them back before removing.
  chmod -R u+rwx "$root" 2>/dev/null
  rm -rf "$root"
}
trap remove EXIT
trap "exit 143" TERM
trap "exit 130" INT
mkdir -p "$root/home/.config" "$root/home/.cache" "$root/home/.local/share" \
  "$root/home/.local/state"
mkdir -m 700 "$root/runtime"

export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
export XDG_RUNTIME_DIR=$root/runtime
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

{ read -r DBUS_SESSION_BUS_ADDRESS && read -r bus_pid; } < <(
  dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null)
[ -n "$bus_pid" ] || { echo "hermetic.sh: dbus-daemon did not start" >&2; exit 2; }
export DBUS_SESSION_BUS_ADDRESS

"$@"
