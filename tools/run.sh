#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running Velk needs and is missing (compiler,
# CMake, Ninja, Qt 6), builds Velk and starts it with the given arguments:
# two files for the window, or a batch option and two files.
# VELK_JOBS sets the number of parallel build jobs (default: every processor).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/install-deps.sh" run
jobs=${VELK_JOBS:-$(nproc)}
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELK_TESTS=OFF -DVELK_BENCH=OFF >/dev/null
cmake --build "$here/build/release" -j "$jobs" >/dev/null
exec "$here/build/release/app/velk" "$@"
