#!/usr/bin/env bash
# How velk hands the window to the window program, on a copy of velk in a
# private folder with a stand-in window program (print_args, which writes
# its argv and ends with status 7) at the place velk looks for it, the same
# place relative to velk as in the build tree.
#   arguments  the window program gets velk's command line, argument 0
#              included, in getopt's order: options, a "--" when one was
#              given, then the names (a second parse finds the same); a bad
#              command line too when standard error is not a terminal
#   symlink    velk started through a symbolic link elsewhere still finds
#              the window program beside the real file
#   missing    without the window program velk says so and ends with
#              status 2, with the reason of a bad command line meant for
#              it; a program of the same name on PATH, in the current
#              folder or beside velk is never run
#   batch      batch mode needs no window program
# Usage: handover.sh case path/to/velk path/to/velk-window path/to/print_args
set -euo pipefail
case=$1 velk=$2 window=$3 printArgs=$4
work=$(realpath "$(mktemp -d /tmp/velk-handover-XXXXXX)")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL ($case): $*" >&2
    exit 1
}

# The layout: bin/velk and the window program at its place relative to it.
folder=$(realpath --relative-to="$(dirname "$velk")" "$(dirname "$window")")
mkdir -p "$work/bin"
cp "$velk" "$work/bin/velk"
standIn="$work/bin/$folder/$(basename "$window")"
printf 'a\nb\n' >"$work/a.txt"
printf 'a\nc\n' >"$work/b.txt"
cd "$work"

# Runs velk (argument 0 given apart) and keeps its output, error output
# and status.
run() {
    local program=$1 zero=$2
    shift 2
    set +e
    (exec -a "$zero" "$program" "$@") >"$work/out" 2>"$work/err"
    status=$?
    set -e
}

# The NUL-ended words the stand-in writes for the given argv.
expectArgs() { printf '%s\0' "$@" >"$work/expected"; }

case $case in
arguments)
    mkdir -p "$(dirname "$standIn")"
    cp "$printArgs" "$standIn"
    # Each line: the command line, then after " => " what the window
    # program gets when that differs.
    while IFS= read -r line; do
        given=${line%% => *}
        wanted=${line#* => }
        IFS='|' read -r -a argv <<<"$given"
        IFS='|' read -r -a expected <<<"$wanted"
        run "$work/bin/velk" "${argv[@]}"
        [ "$status" -eq 7 ] || fail "status $status for ${argv[*]}: $(cat err)"
        expectArgs "${expected[@]}"
        cmp -s expected out || fail "argv ${argv[*]} became $(tr '\0' '|' <out)"
    done <<'TABLE'
velk|a.txt|b.txt
my velk|a.txt
../some/velk
velk|--|-x|a b
velk|ü|--|-x y => velk|--|ü|-x y
velk
velk||b.txt
velk|--|--composite|a.txt
velk|a.txt|b.txt|--ignore-case|-w => velk|--ignore-case|-w|a.txt|b.txt
velk|a.txt|-L|x|b.txt|--no-interleave => velk|-L|x|--no-interleave|a.txt|b.txt
TABLE
    # A bad command line (a third name, an unknown option) on a terminal
    # is refused before the window starts, as in batch mode. Without a
    # terminal on standard error (a desktop entry running `velk %F`) it
    # goes to the window program unchanged, which shows it in its problem
    # box too; velk itself writes nothing. With a batch option it stays on
    # standard error. `script` gives the command a terminal.
    for bad in "a.txt b.txt c.txt" "--bogus a.txt b.txt"; do
        # shellcheck disable=SC2086 # the words of $bad are the arguments
        set -- $bad
        set +e
        script -qec "$work/bin/velk $bad" /dev/null </dev/null >"$work/tty" 2>&1
        status=$?
        set -e
        [ "$status" -eq 2 ] || fail "on a terminal: status $status for $bad: $(cat tty)"
        grep -q "^velk: \(extra operand 'c.txt'\|unrecognized option '--bogus'\)"$'\r'"\?$" tty &&
            grep -q "^Try 'velk --help'" tty || fail "on a terminal, $bad: $(cat tty)"
        run "$work/bin/velk" velk "$@"
        [ "$status" -eq 7 ] || fail "no terminal: status $status for $bad: $(cat err)"
        [ ! -s err ] || fail "no terminal: velk wrote $(cat err)"
        run "$work/bin/velk" velk --listing "$@"
        [ "$status" -eq 2 ] || fail "batch option: status $status for $bad"
        [ ! -s out ] || fail "batch option: the window program ran for $bad"
        grep -q "^Try 'velk --help'" err || fail "batch option, $bad: $(cat err)"
    done
    # With POSIXLY_CORRECT the first name ends the options.
    POSIXLY_CORRECT=1 run "$work/bin/velk" velk a.txt --listing
    [ "$status" -eq 7 ] || fail "POSIXLY_CORRECT: status $status: $(cat err)"
    expectArgs velk a.txt --listing
    cmp -s expected out || fail "POSIXLY_CORRECT: argv became $(tr '\0' '|' <out)"
    ;;
symlink)
    mkdir -p "$(dirname "$standIn")" "$work/elsewhere"
    cp "$printArgs" "$standIn"
    ln -s "$work/bin/velk" "$work/elsewhere/velk"
    run "$work/elsewhere/velk" "$work/elsewhere/velk" a.txt b.txt
    [ "$status" -eq 7 ] || fail "status $status: $(cat err)"
    expectArgs "$work/elsewhere/velk" a.txt b.txt
    cmp -s expected out || fail "argv became $(tr '\0' '|' <out)"
    ;;
missing)
    # Impostors where a search would look: PATH, the current folder, beside
    # velk. Running any of them leaves a mark.
    mkdir -p "$work/path"
    for place in "$work/path" "$work" "$work/bin"; do
        printf '#!/bin/sh\ntouch "%s/ran"\nexit 9\n' "$work" >"$place/$(basename "$window")"
        chmod +x "$place/$(basename "$window")"
    done
    PATH="$work/path:$PATH" run "$work/bin/velk" velk a.txt b.txt
    [ ! -e "$work/ran" ] || fail "a program found by search was run"
    [ "$status" -eq 2 ] || fail "status $status, expected 2"
    grep -qF "velk: cannot start the window program $standIn: No such file or directory" err ||
        fail "message: $(cat err)"
    [ ! -s out ] || fail "output: $(cat out)"
    # A bad command line meant for the window it cannot start: both reasons.
    run "$work/bin/velk" velk a.txt b.txt c.txt
    [ "$status" -eq 2 ] || fail "three names: status $status, expected 2"
    grep -q "cannot start the window program" err && grep -q "^velk: extra operand 'c.txt'$" err ||
        fail "three names: $(cat err)"
    ;;
batch)
    run "$work/bin/velk" velk --composite a.txt b.txt
    [ "$status" -eq 1 ] || fail "status $status: $(cat err)"
    printf 'a\nb\nc\n' >expected
    cmp -s expected out || fail "composite: $(cat out)"
    run "$work/bin/velk" velk --version
    [ "$status" -eq 0 ] || fail "--version status $status: $(cat err)"
    grep -q '^velk ' out || fail "--version wrote: $(cat out)"
    ;;
*) fail "no such case" ;;
esac
echo "ok: $case"
