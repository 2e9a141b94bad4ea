#!/usr/bin/env bash
# The start command's set-up installs only what building and running needs: an install of its
# package list on a fresh Debian (simulated by apt-get against an empty package status, so
# every dependency counts) brings in none of the test tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
status=$(mktemp)
trap 'rm -f "$status"' EXIT
mapfile -t run_set < <("$root/scripts/setup.sh" list run)
fresh=$(apt-get -s install --no-install-recommends -o Dir::State::status="$status" \
  "${run_set[@]}" | awk '/^Inst /{print $2}')
if [ -z "$fresh" ]; then
  echo "apt-get simulated no install (no package lists?)" >&2
  exit 1
fi
bad=0
for tool in xvfb xauth openbox xdotool imagemagick 'clang(-[0-9]+)?' 'libclang-rt-[0-9]+-dev' \
  libgtest-dev libbenchmark-dev wine wine64 g++-mingw-w64-x86-64-posix locales dpkg-dev \
  qt6-wayland weston; do
  if grep -qxE "$tool" <<<"$fresh"; then
    echo "the start command would install $tool" >&2
    bad=1
  fi
done
# The set still covers the program: the compiler, Qt's widgets, its X11 plug-in and the fonts.
for needed in g++ cmake qt6-base-dev qt6-qpa-plugins fonts-ipafont-gothic fonts-ipafont-mincho; do
  if ! grep -qx "$needed" <<<"$fresh"; then
    echo "the start command would not install $needed" >&2
    bad=1
  fi
done
echo "fresh install of the start command's set: $(wc -l <<<"$fresh") packages"
exit $bad
