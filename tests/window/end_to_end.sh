#!/usr/bin/env bash
# End to end on Xvfb: start the real velk on two files, wait for the frame
# titled "Velk <A> <B>", look at the composite's colours in a screenshot,
# switch views with Alt+A / Alt+B / Alt+C, toggle line numbers with Alt+N,
# leave with F3, and check the profile and the exit status.
set -u
velk=$1
work=$(mktemp -d /tmp/velk-e2e-XXXXXX)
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
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Our own X server on a free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

"$velk" "$work/a.txt" "$work/b.txt" >"$work/velk.log" 2>&1 &
velkPid=$!

title="Velk $work/a.txt $work/b.txt"
window=
for _ in $(seq 200); do
    window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$velkPid" 2>/dev/null || fail "velk ended early: $(cat "$work/velk.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled '$title'"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5

# Colour bands of a screenshot: for each colour the number of pixel rows in
# which the middle of the window's left half is entirely that colour (the
# text area right of the short lines; the overview strip lies further right).
bands() {
    import -window "$window" -depth 8 "$work/shot.ppm" 2>/dev/null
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
colours = {'yellow': (255, 255, 0), 'red': (255, 0, 0), 'white': (255, 255, 255)}
counts = {name: 0 for name in colours}
x0, x1 = int(width * 0.30), int(width * 0.45)
for y in range(height):
    row = {rgb(x, y) for x in range(x0, x1)}
    if len(row) == 1:
        for name, value in colours.items():
            if value in row:
                counts[name] += 1
print(counts['yellow'], counts['red'], counts['white'])
PY
}

# Composite: the File A-only line on yellow, the File B-only line on red.
read -r yellow red _ <<<"$(bands)"
[ "$yellow" -gt 3 ] || fail "composite: no File A background band (yellow $yellow)"
[ "$red" -gt 3 ] || fail "composite: no File B background band (red $red)"
compositeYellow=$yellow

xdotool key --clearmodifiers alt+a; sleep 0.5
read -r yellow red _ <<<"$(bands)"
[ "$red" -eq 0 ] || fail "File A view shows File B's background ($red rows)"
[ "$yellow" -gt "$compositeYellow" ] || fail "File A view: title line not on File A's background"

xdotool key --clearmodifiers alt+b; sleep 0.5
read -r yellow red _ <<<"$(bands)"
[ "$yellow" -eq 0 ] || fail "File B view shows File A's background ($yellow rows)"
[ "$red" -gt 3 ] || fail "File B view: no File B background"

xdotool key --clearmodifiers alt+c; sleep 0.5
import -window "$window" -depth 8 "$work/before.ppm" 2>/dev/null
read -r yellow red _ <<<"$(bands)"
[ "$yellow" -eq "$compositeYellow" ] || fail "back in the composite: yellow $yellow, was $compositeYellow"

# Pixels that differ between two screenshots, left of x 64 (where the
# flashing text cursor sits, with or without numbers) not counted.
differing() {
    python3 - "$1" "$2" <<'PY'
import sys
def load(name):
    data = open(name, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]
wa, ha, a = load(sys.argv[1])
wb, hb, b = load(sys.argv[2])
if (wa, ha) != (wb, hb):
    print(wa * ha)
    sys.exit()
count = 0
for y in range(ha):
    for x in range(64, wa):
        i = (y * wa + x) * 3
        count += a[i:i + 3] != b[i:i + 3]
print(count)
PY
}

xdotool key --clearmodifiers alt+n; sleep 0.5
import -window "$window" -depth 8 "$work/numbers.ppm" 2>/dev/null
[ "$(differing "$work/before.ppm" "$work/numbers.ppm")" -gt 50 ] || fail "Alt+N changed nothing on screen"
xdotool key --clearmodifiers alt+n; sleep 0.5
import -window "$window" -depth 8 "$work/after.ppm" 2>/dev/null
[ "$(differing "$work/before.ppm" "$work/after.ppm")" -eq 0 ] || fail "Alt+N twice does not restore the view"

xdotool key --clearmodifiers F3
status=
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

profile=$XDG_CONFIG_HOME/velk/profile.ini
[ -f "$profile" ] || fail "no profile written"
python3 - "$profile" <<'PY' || fail "profile does not hold the 116-byte record"
import sys, re
text = open(sys.argv[1]).read()
section = re.search(r'^\[Velk\]\s*$(.*?)(^\[|\Z)', text, re.M | re.S)
assert section, text
entry = re.search(r'^Options=([0-9A-Fa-f]*)\s*$', section.group(1), re.M)
assert entry, text
record = bytes.fromhex(entry.group(1))
assert len(record) == 116, len(record)
# Line numbers were toggled twice: off again; tab width 4 at offset 108.
assert record[112:114] == b'\0\0', record[112:114]
assert int.from_bytes(record[108:112], 'little') == 4
PY
echo "end to end: passed"
