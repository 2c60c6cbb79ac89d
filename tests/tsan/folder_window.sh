#!/usr/bin/env bash
# The real velk, built with ThreadSanitizer, on its own Xvfb, on two folders
# of 3000 files: the folder window fills in from its threads while F5 rescans
# over them, Enter opens rows' pairs on the comparison worker, Alt+Left comes
# back, then F3. Fails when ThreadSanitizer reports a data race.
#
#   bash tests/tsan/folder_window.sh VELK_BINARY
set -u
velk=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/velk-tsan-folders-XXXXXX)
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
import os, random, sys
random.seed(11)
root = sys.argv[1]
for n in range(3000):
    name = "d%d/f%d.txt" % (n % 30, n)
    lines = ["line %d of %d\n" % (k, n) for k in range(60)]
    for side in ("a", "b"):
        if (side, n % 40) in (("a", 1), ("b", 2)):
            continue
        path = os.path.join(root, side, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = lines + (["changed\n"] if side == "b" and n % 7 == 0 else [])
        open(path, "w").write("".join(text))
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
    "$velk" "$work/a" "$work/b" >"$work/velk.log" 2>&1 &
velkPid=$!
window=
for _ in $(seq 600); do
    window=$(xdotool search --name "^Velk .*/a/ .*/b/" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$velkPid" 2>/dev/null || fail "velk ended early: $(cat "$work/velk.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no folder window"
xdotool windowfocus --sync "$window" 2>/dev/null || true
# Rescans over the threads still comparing, then pairs opened and left.
for _ in $(seq 5); do
    xdotool key F5
    sleep 0.0$((RANDOM % 9))
done
# The last rescan's rows are there (the title counts them); the first pair
# is awaited: its title names two files.
for _ in $(seq 300); do
    xdotool search --name "^Velk .*/a/ .*/b/ \\(" >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool key F7 Return
for _ in $(seq 300); do
    xdotool search --name "^Velk .*\.txt .*\.txt\$" >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --name "^Velk .*\.txt .*\.txt\$" >/dev/null 2>&1 ||
    fail "Enter opened no pair; there are: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' ',')"
xdotool key alt+Left
for _ in $(seq 6); do
    xdotool key F7 Return
    sleep 0.$((RANDOM % 5 + 3))
    xdotool key alt+Left
    sleep 0.0$((RANDOM % 9))
    xdotool key F5
done
sleep 3
xdotool key F3
for _ in $(seq 100); do kill -0 "$velkPid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$velkPid" 2>/dev/null && fail "velk did not end on F3"
velkPid=
if grep -q 'WARNING: ThreadSanitizer: data race' "$work/velk.log"; then
    cat "$work/velk.log" >&2
    fail "ThreadSanitizer reported a data race"
fi
echo "velk's folder window under ThreadSanitizer: no data race in $(grep -c . "$work/velk.log") lines of output"
