#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Velk twice (plain, and with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs every test in both builds; then
# runs the engine, worker and window tests built with ThreadSanitizer, and
# each libFuzzer harness for a minute (VELK_FUZZ_SECONDS). VELK_JOBS sets the
# number of parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test

jobs=${VELK_JOBS:-$(nproc)} # VELK_JOBS: fewer on a shared machine
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --timeout 600

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON -DVELK_BENCH=OFF
cmake --build build/asan -j "$jobs"
# Qt keeps a few process-lifetime allocations; leaks are looked for in the
# engine's own tests, which set their own options.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir build/asan -j "$jobs" --timeout 900

# ThreadSanitizer: the engine (the worker thread among it), the system half
# of the platform and the window, each test binary running all its tests in
# one process; then the real program under quick option toggles on Xvfb,
# and its folder window rescanning and opening pairs while it fills in.
# tests/tsan/suppressions.txt says what is suppressed, and why.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_TSAN=ON -DVELK_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target velk velk_engine_tests velk_platform_system_tests velk_window_tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan/suppressions.txt}"
for binary in engine/velk_engine_tests platform/system/velk_platform_system_tests window/velk_window_tests; do
  echo "ThreadSanitizer: $binary"
  "build/tsan/tests/$binary" --gtest_brief=1
done
unset TSAN_OPTIONS
bash tests/tsan/option_toggles.sh build/tsan/app/velk
bash tests/tsan/folder_window.sh build/tsan/app/velk

# The fuzz harnesses, a minute each, all at once, from the checked-in seeds.
FUZZ_BUILD_JOBS=$jobs bash tools/fuzz.sh "${VELK_FUZZ_SECONDS:-60}"
