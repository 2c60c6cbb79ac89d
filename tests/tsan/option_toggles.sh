#!/usr/bin/env bash
# The real velk, built with ThreadSanitizer, on its own Xvfb: two files of
# 20000 lines, option toggles typed faster than the comparisons finish; once
# the last comparison is in (Mark all and Copy are refused while one is
# pending, so the clipboard fills only then), F3. Fails when
# ThreadSanitizer reports a data race.
#
#   bash tests/tsan/option_toggles.sh VELK_BINARY
set -u
velk=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/xsession.sh"
# The sanitizer build starts and compares slowly on a busy machine.
awaitSeconds=120
newWork velk-tsan

python3 - "$work" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", " Alpha", "beta ", "BETA", "gamma\t"]
for name in ("a.txt", "b.txt"):
    lines = [random.choice(words) + str(random.randrange(900)) for _ in range(20000)]
    open(sys.argv[1] + "/" + name, "w").write("\n".join(lines) + "\n")
PY
startX

TSAN_OPTIONS="halt_on_error=0 suppressions=$here/suppressions.txt" \
    "$velk" "$work/a.txt" "$work/b.txt" >"$work/velk.log" 2>&1 &
velkPid=$!
awaitWindow -v window "Velk $work/a.txt $work/b.txt" "$velkPid" "$work/velk.log"
focus "$window"
# Case, interleaving, all blanks, leading blanks, interleaving, trailing
# blanks: matching and reordering requests over one another, at uneven
# gaps so that they land in different stages of the run before.
for _ in $(seq 15); do
    for key in alt+s alt+u alt+i alt+l alt+u alt+t; do
        xdotool key "$key"
        sleep 0.0$((RANDOM % 9))
    done
done
# Every composite holds at least File A's 20000 lines.
composite() {
    xdotool key --clearmodifiers ctrl+a ctrl+Insert
    local lines
    lines=$(xclip -o -selection clipboard 2>/dev/null | wc -l)
    seen="$lines lines on the clipboard"
    [ "$lines" -ge 20000 ]
}
await "the composite of the last toggle" composite
xdotool key --clearmodifiers F3
awaitExit "$velkPid" || fail "velk did not end on F3"
velkPid=
# The worker thread is by design not waited for at the end ("thread leak").
if grep -q 'WARNING: ThreadSanitizer: data race' "$work/velk.log"; then
    cat "$work/velk.log" >&2
    fail "ThreadSanitizer reported a data race"
fi
echo "velk under ThreadSanitizer: no data race in $(grep -c . "$work/velk.log") lines of output"
