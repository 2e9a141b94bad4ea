#!/usr/bin/env bash
# Installs what building, running and testing Mirukaru needs on Debian 12, and only what is
# missing. Safe to run again. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # run: the Japanese fonts the windows use
  fonts-ipafont-gothic fonts-ipafont-mincho
  # tests: a real X server, a window manager, pointer control and screenshots
  xvfb xauth openbox xdotool imagemagick x11-utils locales desktop-file-utils python3 file
  # the Debian package: dpkg-shlibdeps finds the libraries it depends on
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests pin two locales: one whose decimal separator is "," and a Japanese one.
for loc in de_DE ja_JP; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    echo "setup: generating ${loc}.UTF-8"
    as_root localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
