#!/usr/bin/env bash
# Batch mode against the usual command-line tools, whole processes side by
# side: `velk --composite A B`, `diff A B`, `git diff --no-index --patience
# A B`, `cmp A B` and `wc -l A B`, standard output to /dev/null, on eight
# pairs of 2 x 32767 lines (about 2.5 MB together; LINES=1000000 for pairs of
# 2 x 1 million lines, about 80 MB):
#
#   typical      File B is File A with 1% of its lines changed, deleted or
#                inserted and four blocks moved elsewhere
#   identical    File B is a copy of File A
#   alternating  every other line of File B is File A's, the rest are new
#   reversed     File B is File A backwards
#   allequal     every line of both files is the same
#   alldifferent the two files have no line in common
#   prose        sentences of words between blanks, edited as typical
#   data         rows of comma-separated fields, edited as typical
#
# and `velk --version` against `diff --version` (start-up alone).
#
# Prints a table of medians in milliseconds and the velk/diff ratio, and
# the peak memory (resident set, MB) of velk and of diff on each pair, from
# the system's accounting of the finished process; that counts the Python
# process it was started from until the exec, so small pairs show a floor of
# about 12 MB for both. Timing
# uses hyperfine when it is installed (no shell between it and the program),
# otherwise a median of RUNS runs of each command timed here. The column
# "paired" is the velk/diff ratio measured in pairs (bench/tools/
# paired_ratio.py: velk and diff run by turns, the median of the rounds'
# ratios), which a machine whose speed drifts during the run disturbs less
# than the ratio of two medians taken apart.
#
# Usage: bench/tools/compare_tools.sh [path/to/velk [path/to/other/velk]]
#   with a second velk (an earlier build, say) it is timed in the same run,
#   in the column "other", with its own ratio to diff
#   RUNS=n      runs per command (default 40)
#   KEEP=1      keep the generated pairs (their folder is printed)
#   LINES=n     lines of each file (default 32767)
#   PAIRS="a b" the pairs to time (default all)
# cmp stops at the first difference, so it reads both files whole only on
# the identical and all-equal pairs; diff, too, stops early on identical
# files.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
velk="${1:-$here/build/rel/app/velk}"
runs="${RUNS:-40}"
[ -x "$velk" ] || {
    echo "compare_tools: no velk at $velk (build it: cmake --build build/rel)" >&2
    exit 2
}
velk="$(cd "$(dirname "$velk")" && pwd)/$(basename "$velk")"
other="${2:-}"
if [ -n "$other" ]; then
    [ -x "$other" ] || {
        echo "compare_tools: no velk at $other" >&2
        exit 2
    }
    other="$(cd "$(dirname "$other")" && pwd)/$(basename "$other")"
fi
command -v python3 >/dev/null || {
    echo "compare_tools: needs python3" >&2
    exit 2
}

work="$(mktemp -d /tmp/velk-compare-tools-XXXXXX)"
if [ "${KEEP:-0}" = 1 ]; then
    echo "pairs kept in $work" >&2
else
    trap 'rm -rf "$work"' EXIT
fi
# Batch mode reads the Settings of the profile: an empty private one keeps
# the built-in defaults and leaves the user's alone.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
export LC_ALL=C.UTF-8

# The pairs, the same bytes on every run (fixed seed).
lines="${LINES:-32767}"
read -r -a pairs <<<"${PAIRS:-typical identical alternating reversed allequal alldifferent prose data}"
python3 "$here/bench/tools/make_pairs.py" "$work" "$lines" "$(IFS=,; echo "${pairs[*]}")"
tools=(velk diff git cmp wc)
[ -z "$other" ] || tools+=(other)

# The command line of one tool on one pair, one word per line.
commandOf() {
    local tool=$1 a=$2 b=$3
    case $tool in
    velk) printf '%s\n' "$velk" --composite "$a" "$b" ;;
    other) printf '%s\n' "$other" --composite "$a" "$b" ;;
    diff) printf '%s\n' diff "$a" "$b" ;;
    git) printf '%s\n' git diff --no-index --patience "$a" "$b" ;;
    cmp) printf '%s\n' cmp "$a" "$b" ;;
    wc) printf '%s\n' wc -l "$a" "$b" ;;
    esac
}

# Median wall time in milliseconds of one command (its words as arguments).
medianOf() {
    if command -v hyperfine >/dev/null; then
        local quoted="" word
        for word in "$@"; do quoted+="$(printf '%q' "$word") "; done
        hyperfine -N -i --style none --warmup 3 --runs "$runs" \
            --export-json "$work/run.json" "$quoted" >/dev/null 2>&1
        python3 -c 'import json,sys; print("%.2f" % (1000 * json.load(open(sys.argv[1]))["results"][0]["median"]))' \
            "$work/run.json"
    else
        python3 - "$runs" "$@" <<'EOF'
import os, statistics, subprocess, sys, time
runs, argv = int(sys.argv[1]), sys.argv[2:]
times = []
for i in range(runs + 3):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if i >= 3: times.append(time.perf_counter() - start)
print("%.2f" % (1000 * statistics.median(times)))
EOF
    fi
}

# Peak resident memory in MB of one run of a command (its words as arguments).
peakOf() {
    python3 - "$@" <<'EOF'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print("%.1f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))
EOF
}

sizeOf() { echo $(($(stat -c %s "$1") + $(stat -c %s "$2"))); }

ratio() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$1" "$2"; }

timer=$(command -v hyperfine >/dev/null && echo "hyperfine, $runs runs" || echo "loop of $runs runs")
echo "median wall time in ms ($timer); pairs of 2 x $lines lines; peak memory in MB"
header=(pair bytes "${tools[@]}" velk/diff paired velkMB diffMB)
[ -z "$other" ] || header+=(other/diff)
format='%-13s %9s'$(printf ' %%8s%.0s' "${tools[@]}")' %10s %7s %7s %7s'
[ -z "$other" ] || format+=' %10s'
format+='\n'
# shellcheck disable=SC2059
printf "$format" "${header[@]}"
for pair in "${pairs[@]}"; do
    a="$work/$pair.a" b="$work/$pair.b"
    row=()
    for program in "$velk" $other; do
        # Only a completed comparison is worth timing (0 equal, 1 different).
        status=0
        "$program" --composite "$a" "$b" >/dev/null 2>"$work/err" || status=$?
        [ "$status" -le 1 ] || {
            echo "compare_tools: $program failed on $pair: $(cat "$work/err")" >&2
            exit 2
        }
    done
    for tool in "${tools[@]}"; do
        mapfile -t words < <(commandOf "$tool" "$a" "$b")
        row+=("$(medianOf "${words[@]}")")
    done
    ratios=("$(ratio "${row[0]}" "${row[1]}")")
    ratios+=("$(python3 "$here/bench/tools/paired_ratio.py" "$runs" "$velk" --composite "$a" "$b" -- diff "$a" "$b")")
    ratios+=("$(peakOf "$velk" --composite "$a" "$b")" "$(peakOf diff "$a" "$b")")
    [ -z "$other" ] || ratios+=("$(ratio "${row[5]}" "${row[1]}")")
    # shellcheck disable=SC2059
    printf "$format" "$pair" "$(sizeOf "$a" "$b")" "${row[@]}" "${ratios[@]}"
done
row=("$(medianOf "$velk" --version)" "$(medianOf diff --version)" - - -)
ratios=("$(ratio "${row[0]}" "${row[1]}")")
ratios+=("$(python3 "$here/bench/tools/paired_ratio.py" "$runs" "$velk" --version -- diff --version)" - -)
if [ -n "$other" ]; then
    row+=("$(medianOf "$other" --version)")
    ratios+=("$(ratio "${row[5]}" "${row[1]}")")
fi
# shellcheck disable=SC2059
printf "$format" "--version" - "${row[@]}" "${ratios[@]}"
