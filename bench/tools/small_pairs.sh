#!/usr/bin/env bash
# Batch mode against diff on small real pairs, whole processes side by side:
# `velk --listing A B` (the git difftool case) over `diff A B`, measured in
# pairs (bench/tools/paired_ratio.py), standard output to /dev/null and into
# a pipe that is read as it fills. With PAIRS_FROM=DIR1,DIR2 the pairs are
# every .py file that two consecutive versions of a tree both hold (such as
# the standard libraries of two Python releases), made with
# bench/tools/history_pairs.py; otherwise the pairs already in FOLDER
# (<name>.a and <name>.b). Only pairs whose File A has LEAST to MOST lines
# (2000 to 16000 unless given) are timed, and the identical 32767-line pair
# of bench/tools/make_pairs.py besides (--composite and --listing).
#
# Prints one row a pair: its lines and the median velk/diff ratios.
#
# Usage: bench/tools/small_pairs.sh FOLDER [path/to/velk]
#   RUNS=n  rounds per ratio (default 41)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
folder="${1:?usage: small_pairs.sh FOLDER [path/to/velk]}"
velk="${2:-$here/build/rel/app/velk}"
runs="${RUNS:-41}"
least="${LEAST:-2000}" most="${MOST:-16000}"
[ -x "$velk" ] || {
    echo "small_pairs: no velk at $velk (build it: cmake --build build/rel)" >&2
    exit 2
}
mkdir -p "$folder"
if [ -n "${PAIRS_FROM:-}" ]; then
    python3 "$here/bench/tools/history_pairs.py" "$folder" "versions:$PAIRS_FROM" >/dev/null
fi
# Batch mode reads the Settings of the profile: an empty private one keeps
# the built-in defaults and leaves the user's alone.
config="$(mktemp -d /tmp/velk-small-pairs-XXXXXX)"
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config/config" HOME="$config/home" LC_ALL=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
python3 "$here/bench/tools/make_pairs.py" "$config" 32767 identical

ratio() { OUTPUT=$1 python3 "$here/bench/tools/paired_ratio.py" "$runs" "${@:2}"; }

printf '%-40s %7s %-12s %7s %7s\n' pair lines mode null pipe
for a in "$folder"/*.a; do
    b="${a%.a}.b"
    [ -f "$b" ] || continue
    lines=$(wc -l <"$a")
    [ "$lines" -ge "$least" ] && [ "$lines" -le "$most" ] || continue
    printf '%-40s %7s %-12s %7s %7s\n' "$(basename "${a%.a}")" "$lines" --listing \
        "$(ratio null "$velk" --listing "$a" "$b" -- diff "$a" "$b")" \
        "$(ratio pipe "$velk" --listing "$a" "$b" -- diff "$a" "$b")"
done
for mode in --composite --listing; do
    a="$config/identical.a" b="$config/identical.b"
    printf '%-40s %7s %-12s %7s %7s\n' identical 32767 "$mode" \
        "$(ratio null "$velk" "$mode" "$a" "$b" -- diff "$a" "$b")" \
        "$(ratio pipe "$velk" "$mode" "$a" "$b" -- diff "$a" "$b")"
done
