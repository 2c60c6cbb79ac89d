#!/usr/bin/env bash
# Runs Velk's libFuzzer harnesses (tests/fuzz) for a given time each, all at
# once, and reports what each did.
#
#   bash tools/fuzz.sh [SECONDS] [HARNESS...]     (default: 60, all five)
#
# Builds build/fuzz with clang first. Each harness starts from its checked-in
# seeds (tests/fuzz/corpus/NAME, never written to) and grows a working corpus
# in build/fuzz/corpus/NAME that later runs reuse. An input that fails is kept
# in build/fuzz/findings/NAME/ and the script exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(engine unified options names profile)
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELK_FUZZ=ON -DVELK_WITH_QT=OFF -DVELK_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${harnesses[@]/#/fuzz_}"

# The longest input of each harness: two files of a few thousand bytes for
# the engine and the patch, a command line, two names, a profile.
declare -A max_len=([engine]=4096 [unified]=4096 [options]=512 [names]=600 [profile]=2048)
pids=()
for name in "${harnesses[@]}"; do
  work=build/fuzz/corpus/$name findings=build/fuzz/findings/$name
  mkdir -p "$work" "$findings"
  (
    # A harness may change its current directory: every path is absolute.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "$PWD/build/fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len="${max_len[$name]:-4096}" \
      -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$PWD/$findings/" \
      "$PWD/$work" "$PWD/tests/fuzz/corpus/$name" >"build/fuzz/$name.log" 2>&1
  ) &
  pids+=($!)
done
status=0
for i in "${!harnesses[@]}"; do
  name=${harnesses[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED status=1; fi
  log=build/fuzz/$name.log
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  speed=$(grep -a -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -a -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  echo "fuzz $name: $result, $runs inputs ($speed/s), $cov, corpus $(ls "build/fuzz/corpus/$name" | wc -l)"
  if [ "$result" = FAILED ]; then
    grep -a -E 'failed:|ERROR|SUMMARY' "$log" | head -5 || true
    echo "  input kept in build/fuzz/findings/$name/, log in $log"
  fi
done
exit $status
