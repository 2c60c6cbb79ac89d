# What the ThreadSanitizer scripts share, on top of tests/lib/xsession.sh:
# velk started with the sanitizer's options and the project's suppressions,
# and its end by F3 with its output searched for a data race.
#
# Source it after tests/lib/xsession.sh; it defines startTsanVelk and
# endTsanVelk. The sanitizer build starts and compares slowly on a busy
# machine, so the waits are longer.
tsanHere=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
awaitSeconds=120

# startTsanVelk ARG...: starts $velk on the arguments, its output in
# $work/velk.log and its process id in velkPid; races are reported and the
# run goes on, so that one report does not hide the next.
startTsanVelk() {
    TSAN_OPTIONS="halt_on_error=0 suppressions=$tsanHere/suppressions.txt" \
        "$velk" "$@" >"$work/velk.log" 2>&1 &
    velkPid=$!
}

# endTsanVelk WHAT: F3 to the focused window, waits for velk to end, and
# fails showing its output when ThreadSanitizer reported a data race; else
# says that WHAT ran clean. The comparison worker is by design not waited
# for at the end, so "thread leak" is no failure.
endTsanVelk() {
    xdotool key --clearmodifiers F3
    awaitExit "$velkPid" || fail "velk did not end on F3"
    velkPid=
    if grep -q 'WARNING: ThreadSanitizer: data race' "$work/velk.log"; then
        cat "$work/velk.log" >&2
        fail "ThreadSanitizer reported a data race"
    fi
    echo "$1 under ThreadSanitizer: no data race in $(grep -c . "$work/velk.log") lines of output"
}
