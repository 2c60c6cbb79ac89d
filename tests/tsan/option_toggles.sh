#!/usr/bin/env bash
# The real velk, built with ThreadSanitizer, on its own Xvfb: two files of
# 20000 lines, option toggles typed faster than the comparisons finish, then
# F3. Fails when ThreadSanitizer reports a data race.
#
#   bash tests/tsan/option_toggles.sh VELK_BINARY
set -u
velk=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/velk-tsan-XXXXXX)
xvfbPid=
velkPid=
cleanup() {
    [ -n "$velkPid" ] && kill "$velkPid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - "$work" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", " Alpha", "beta ", "BETA", "gamma\t"]
for name in ("a.txt", "b.txt"):
    lines = [random.choice(words) + str(random.randrange(900)) for _ in range(20000)]
    open(sys.argv[1] + "/" + name, "w").write("\n".join(lines) + "\n")
PY
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

TSAN_OPTIONS="halt_on_error=0 suppressions=$here/suppressions.txt" \
    "$velk" "$work/a.txt" "$work/b.txt" >"$work/velk.log" 2>&1 &
velkPid=$!
window=
for _ in $(seq 600); do
    window=$(xdotool search --name "^Velk " 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$velkPid" 2>/dev/null || fail "velk ended early: $(cat "$work/velk.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no velk window"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 2
# Case, interleaving, all blanks, leading blanks, interleaving, trailing
# blanks: matching and reordering requests over one another.
for _ in $(seq 15); do
    for key in alt+s alt+u alt+i alt+l alt+u alt+t; do
        xdotool key "$key"
        sleep 0.0$((RANDOM % 9))
    done
done
sleep 5
xdotool key F3
for _ in $(seq 100); do kill -0 "$velkPid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$velkPid" 2>/dev/null && fail "velk did not end on F3"
velkPid=
# The worker thread is by design not waited for at the end ("thread leak").
if grep -q 'WARNING: ThreadSanitizer: data race' "$work/velk.log"; then
    cat "$work/velk.log" >&2
    fail "ThreadSanitizer reported a data race"
fi
echo "velk under ThreadSanitizer: no data race in $(grep -c . "$work/velk.log") lines of output"
