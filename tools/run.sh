#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running Velk needs and is missing (compiler,
# CMake, Ninja, Qt 6), builds Velk and starts it with the given arguments:
# two files for the window, or a batch option and two files.
# VELK_JOBS sets the number of parallel build jobs (default: every processor).
#
# Every stage says on standard error what it does, and the build shows its
# progress and, when it fails, the compiler's errors there too, so that
# standard output carries only what velk writes (`run.sh --listing a b | less`).
# The exit status is velk's own (0 same, 1 different or a composite saved,
# 2 trouble); 125 says that the set-up failed and velk did not run.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build=$here/build/release
jobs=${VELK_JOBS:-$(nproc)}

say() { echo "run.sh: $*" >&2; }
setUpFailed() {
    say "$1; velk did not run"
    exit 125
}

say "checking the packages Velk needs"
bash "$here/tools/install-deps.sh" run >&2 || setUpFailed "installing the packages failed"

say "configuring the build in $build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELK_TESTS=OFF -DVELK_BENCH=OFF \
    >"$log" 2>&1; then
    cat "$log" >&2
    setUpFailed "configuring the build failed (CMake's messages above)"
fi

# Ninja prints a line per step ([3/110] Building ...), on a terminal one
# line that it keeps rewriting, and the compiler's messages of a failing step.
say "building with $jobs jobs"
cmake --build "$build" -j "$jobs" >&2 || setUpFailed "the build failed (the compiler's errors above)"

say "starting velk"
exec "$build/app/velk" "$@"
