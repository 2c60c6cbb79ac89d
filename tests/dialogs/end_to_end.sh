#!/usr/bin/env bash
# End to end on Xvfb with the real velk: Alt+D, "file A background" and
# "Pink", Set: the File A-only line of the composite turns pink. Alt+F, a
# larger font, Set: that line grows taller. F3, and the profile holds both
# choices; a new start shows them again. Only the keyboard is used.
set -u
velk=$1
work=$(mktemp -d /tmp/velk-dialogs-e2e-XXXXXX)
xvfbPid=
velkPid=
cleanup() {
    [ -n "$velkPid" ] && kill "$velkPid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'same one\nonly in A\nsame two\nsame three\n' >"$work/a.txt"
printf 'same one\nsame two\nonly in B\nsame three\n' >"$work/b.txt"
export XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Our own X server on a free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

# The visible window titled exactly $1, waited for.
findWindow() {
    local found=
    for _ in $(seq 200); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$found" ] && break
        [ -n "$velkPid" ] && ! kill -0 "$velkPid" 2>/dev/null && fail "velk ended early: $(cat "$work/velk.log")"
        sleep 0.1
    done
    [ -n "$found" ] || fail "no window titled '$1'"
    echo "$found"
}

# Waits until no visible window is titled $1.
awaitGone() {
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return
        sleep 0.1
    done
    fail "'$1' is still open"
}

# Keys for window $1 (focused first; there is no window manager).
keys() {
    local target=$1
    shift
    xdotool windowfocus --sync "$target" 2>/dev/null || true
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.1
    done
}

startVelk() {
    "$velk" "$work/a.txt" "$work/b.txt" >"$work/velk.log" 2>&1 &
    velkPid=$!
    window=$(findWindow "Velk $work/a.txt $work/b.txt")
    sleep 0.5
}

stopVelk() {
    keys "$window" F3
    local status=
    for _ in $(seq 100); do
        if ! kill -0 "$velkPid" 2>/dev/null; then
            wait "$velkPid"
            status=$?
            velkPid=
            break
        fi
        sleep 0.1
    done
    [ -n "$status" ] || fail "velk did not end after F3"
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# Pixel rows of the main window in which a stretch of the text area right
# of the short lines is all one colour: "yellow pink".
bands() {
    import -window "$window" -depth 8 "$work/shot.ppm" 2>/dev/null || fail "no screenshot"
    python3 - "$work/shot.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b'#':
        while data[pos:pos + 1] != b'\n':
            pos += 1
        continue
    start = pos
    while not data[pos:pos + 1].isspace():
        pos += 1
    fields.append(data[start:pos])
pos += 1
width, height = int(fields[1]), int(fields[2])
pixels = data[pos:]
def rgb(x, y):
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])
colours = {'yellow': (255, 255, 0), 'pink': (255, 0, 255)}
counts = {name: 0 for name in colours}
x0, x1 = int(width * 0.30), int(width * 0.45)
for y in range(height):
    row = {rgb(x, y) for x in range(x0, x1)}
    if len(row) == 1:
        for name, value in colours.items():
            if value in row:
                counts[name] += 1
print(counts['yellow'], counts['pink'])
PY
}

# The Settings record of the profile, as hex.
record() {
    python3 - "$XDG_CONFIG_HOME/velk/profile.ini" "$@" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
section = re.search(r'^\[Velk\]\s*$(.*?)(^\[|\Z)', text, re.M | re.S)
entry = re.search(r'^Options=([0-9A-Fa-f]*)\s*$', section.group(1), re.M)
r = bytes.fromhex(entry.group(1))
assert len(r) == 116, len(r)
colours = [int.from_bytes(r[4 * i:4 * i + 4], 'little', signed=True) for i in range(8)]
size = int.from_bytes(r[40:42], 'little', signed=True)
face = r[42:102].split(b'\0')[0].decode()
print(' '.join(map(str, colours)), size, int.from_bytes(r[102:104], 'little'), face)
PY
}

startVelk
read -r yellow pink <<<"$(bands)"
[ "$yellow" -gt 3 ] || fail "no File A background band at the start (yellow $yellow)"
[ "$pink" -eq 0 ] || fail "pink before any colour was chosen ($pink rows)"

# Colour definition: the role list has the focus; five down is "file A
# background" (its colour Yellow); in the colour list three up is Pink;
# the next tab stop is Set.
keys "$window" alt+d
dialog=$(findWindow "Colour defintion")
keys "$dialog" Down Down Down Down Down Tab Up Up Up Tab space
awaitGone "Colour defintion"
sleep 0.5
read -r yellow pink <<<"$(bands)"
[ "$pink" -gt 3 ] || fail "the File A-only line is not pink after Set (pink $pink)"
[ "$yellow" -eq 0 ] || fail "File A background still yellow ($yellow rows)"
smallLine=$pink

# Set Font Used: the list reads small to large, so End is a larger font
# than the smallest one Velk starts with; then Bold and Set.
keys "$window" alt+f
dialog=$(findWindow "Set Font Used")
keys "$dialog" End Tab space Tab space
awaitGone "Set Font Used"
sleep 0.5
read -r yellow pink <<<"$(bands)"
[ "$pink" -gt "$smallLine" ] || fail "the line did not grow with the larger font ($pink rows, was $smallLine)"
largeLine=$pink

stopVelk
read -r c0 c1 c2 c3 c4 c5 c6 c7 size bold face <<<"$(record)" || fail "profile does not hold the record"
[ "$c5" -eq 3 ] || fail "profile: file A background $c5, not Pink (3)"
[ "$c0 $c1 $c2 $c3 $c4 $c6 $c7" = "1 11 12 13 -1 2 -2" ] || fail "profile: other colours changed: $c0 $c1 $c2 $c3 $c4 $c6 $c7"
[ "$size" -gt 0 ] || fail "profile: no font size"
[ -n "$face" ] || fail "profile: no face name"
[ "$bold" -eq 32 ] || fail "profile: font selection $bold, not bold (32)"

# A new start draws with both choices at once.
startVelk
read -r yellow pink <<<"$(bands)"
[ "$pink" -eq "$largeLine" ] || fail "after a new start: pink line $pink rows high, was $largeLine"
[ "$yellow" -eq 0 ] || fail "after a new start: yellow again ($yellow rows)"
stopVelk
echo "dialogs end to end: passed ($face $size, line $smallLine -> $largeLine rows)"
