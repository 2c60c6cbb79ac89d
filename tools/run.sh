#!/usr/bin/env bash
# Installs what is missing, builds Velk and starts it with the given
# arguments: two files for the window, or a batch option and two files.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELK_TESTS=OFF -DVELK_BENCH=OFF >/dev/null
cmake --build "$here/build/release" -j "$(nproc)" >/dev/null
exec "$here/build/release/app/velk" "$@"
