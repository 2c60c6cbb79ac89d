#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages Velk needs, in one of two sets:
#
#   bash tools/install-deps.sh run    to build and run Velk (tools/run.sh)
#   bash tools/install-deps.sh test   all of that, and what the tests, the
#                                     sanitizer builds, the fuzz harnesses and
#                                     the packaging checks need (tools/test.sh)
#
# Without an argument it installs the test set. Safe to run again: only the
# missing packages are asked for. Another install may hold the package
# manager's lock (an update running at start-up, a second set-up): apt-get
# waits up to VELK_APT_WAIT seconds (default 600) for it instead of failing.
set -euo pipefail
set_name=${1:-test}

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
)
test_packages=(
  "${run_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-apps imagemagick python3
  # Fixed-pitch fonts of a programmer's desktop, so that the font tests
  # meet faces whose bold and italics reach further than their upright one
  # (Hack), bitmap faces (Terminus) and X11 bitmap fonts (xfonts-terminus).
  fonts-dejavu-core fonts-terminus-otb fonts-hack xfonts-terminus
  git patch help2man desktop-file-utils appstream man-db
  dpkg-dev lintian zsh
  clang
)
case $set_name in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *)
    echo "usage: bash tools/install-deps.sh [run|test]" >&2
    exit 2
    ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
wait_seconds=${VELK_APT_WAIT:-600}

# apt-get with the waiting: DPkg::Lock::Timeout makes it wait for dpkg's own
# locks; the package lists' and the download cache's lock (taken by another
# apt-get update or download) it does not cover, so a run that fails on a
# lock is tried again every few seconds until the time is up.
apt_get() {
  local deadline=$((SECONDS + wait_seconds)) log told=""
  log=$(mktemp)
  while true; do
    if DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@" 2>"$log"; then
      rm -f "$log"
      return 0
    fi
    if grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$log" && ((SECONDS < deadline)); then
      [ -n "$told" ] || echo "install-deps: another program is using the package manager; waiting for it" >&2
      told=1
      sleep 5
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return 1
  done
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
  local missing=() p
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

install_missing "${packages[@]}"

# libFuzzer comes with clang's runtime libraries, packaged per clang version
# (libclang-rt-14-dev on Debian 12).
if [ "$set_name" = test ]; then
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  [ -z "$major" ] || install_missing "libclang-rt-${major}-dev"
fi
