#!/usr/bin/env bash
# End to end on Xvfb: start the real velk on two files, wait for the frame
# titled "Velk <A> <B>", look at the composite's colours in a screenshot,
# switch views with Alt+A / Alt+B / Alt+C, toggle line numbers with Alt+N,
# leave with F3, and check the profile and the exit status.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-e2e

printf 'same one\nonly in A\nsame two\nsame three\n' >"$work/a.txt"
printf 'same one\nsame two\nonly in B\nsame three\n' >"$work/b.txt"
startX

startVelk "$work/a.txt" "$work/b.txt"

# Composite: the File A-only line on yellow, the File B-only line on red.
awaitBands "$window" 'yellow > 3 && red > 3' yellow red
compositeYellow=$yellow

# File A's view: no File B background. (The title line keeps the desktop's
# colours.)
xdotool key --clearmodifiers alt+a
awaitBands "$window" 'red == 0 && yellow > 3' yellow red

# File B's view: no File A background.
xdotool key --clearmodifiers alt+b
awaitBands "$window" 'yellow == 0 && red > 3' yellow red

# Back in the composite: as it was at the start.
xdotool key --clearmodifiers alt+c
awaitBands "$window" 'yellow == compositeYellow && red > 3' yellow red
shoot "$window" "$work/before.ppm"

# Pixels that differ between two screenshots, left of x 64 (where the
# flashing text cursor sits, with or without numbers) not counted.
differing() {
    py - "$1" "$2" <<'PY'
import sys
from ppm import load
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

# differs more|at-most COUNT: whether a new screenshot has more than, or at
# most, COUNT pixels unlike before.ppm.
differs() {
    shoot "$window" "$work/now.ppm"
    local count
    count=$(differing "$work/before.ppm" "$work/now.ppm")
    seen="$count pixels differ"
    case $1 in
    more) [ "$count" -gt "$2" ] ;;
    at-most) [ "$count" -le "$2" ] ;;
    esac
}

xdotool key --clearmodifiers alt+n
await "line numbers on the screen after Alt+N" differs more 50
xdotool key --clearmodifiers alt+n
await "the view as it was after Alt+N twice" differs at-most 0

xdotool key --clearmodifiers F3
awaitExit "$velkPid" && velkPid=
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
