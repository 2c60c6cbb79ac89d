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
read -r yellow red <<<"$(bands "$window" yellow red)"
[ "$yellow" -gt 3 ] || fail "composite: no File A background band (yellow $yellow)"
[ "$red" -gt 3 ] || fail "composite: no File B background band (red $red)"
compositeYellow=$yellow

xdotool key --clearmodifiers alt+a; sleep 0.5
read -r yellow red <<<"$(bands "$window" yellow red)"
[ "$red" -eq 0 ] || fail "File A view shows File B's background ($red rows)"
[ "$yellow" -gt "$compositeYellow" ] || fail "File A view: title line not on File A's background"

xdotool key --clearmodifiers alt+b; sleep 0.5
read -r yellow red <<<"$(bands "$window" yellow red)"
[ "$yellow" -eq 0 ] || fail "File B view shows File A's background ($yellow rows)"
[ "$red" -gt 3 ] || fail "File B view: no File B background"

xdotool key --clearmodifiers alt+c; sleep 0.5
shoot "$window" "$work/before.ppm"
read -r yellow red <<<"$(bands "$window" yellow red)"
[ "$yellow" -eq "$compositeYellow" ] || fail "back in the composite: yellow $yellow, was $compositeYellow"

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

xdotool key --clearmodifiers alt+n; sleep 0.5
shoot "$window" "$work/numbers.ppm"
[ "$(differing "$work/before.ppm" "$work/numbers.ppm")" -gt 50 ] || fail "Alt+N changed nothing on screen"
xdotool key --clearmodifiers alt+n; sleep 0.5
shoot "$window" "$work/after.ppm"
[ "$(differing "$work/before.ppm" "$work/after.ppm")" -eq 0 ] || fail "Alt+N twice does not restore the view"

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
