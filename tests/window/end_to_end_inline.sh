#!/usr/bin/env bash
# End to end on Xvfb: changed characters inside lines. File B changes one
# word of a File A line; the real velk shows that word, and only it, on the
# stronger shade of both lines' backgrounds (seen in a screenshot); Alt+G
# switches the marks off and on again.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-e2e-inline
startX

printf 'first line\nthe quick brown fox jumps\nlast line\n' >"$work/a.txt"
printf 'first line\nthe quick green fox jumps\nlast line\n' >"$work/b.txt"
startVelk "$work/a.txt" "$work/b.txt"

# Where the shades of File A's yellow and File B's red lie: the count of
# their pixels and the span of their columns, as a fraction of the width.
cat >"$work/shades.py" <<'PY'
import sys
from ppm import reader
width, height, rgb = reader(sys.argv[1])
shades = {'yellow': (179, 179, 0), 'red': (179, 0, 0)}
plain = {'yellow': (255, 255, 0), 'red': (255, 0, 0)}
# A glyph's edge may blend to a shade's colour here and there; a filled
# shade has it in most pixels of a column of its row.
for name in ('yellow', 'red'):
    counts = [sum(1 for y in range(height) if rgb(x, y) == shades[name]) for x in range(width)]
    xs = [x for x in range(width) if counts[x] >= 6]
    background = sum(1 for y in range(height) for x in range(width) if rgb(x, y) == plain[name])
    span = (max(xs) - min(xs) + 1) if xs else 0
    print(sum(counts[x] for x in xs), span, background, width)
PY
# shaded FILE CONDITION: a screenshot in FILE and its figures (shadedA,
# spanA, plainA, width, shadedB, spanB, plainB); whether they meet
# CONDITION, an arithmetic expression over them.
shaded() {
    shoot "$window" "$work/$1"
    { read -r shadedA spanA plainA width; read -r shadedB spanB plainB _; } <<<"$(py "$work/shades.py" "$work/$1")"
    seen="shaded pixels: File A $shadedA, File B $shadedB"
    (("$2"))
}

await "the changed word shaded in both lines" shaded on.ppm 'shadedA > 50 && shadedB > 50'
echo "shaded pixels: File A $shadedA over $spanA columns, File B $shadedB over $spanB, of $width"
# One word of five letters: its shade is far narrower than the line.
[ "$spanA" -lt $((width / 5)) ] && [ "$spanB" -lt $((width / 5)) ] ||
    fail "more than the changed word is shaded (spans $spanA, $spanB of $width)"
[ "$plainA" -gt "$shadedA" ] && [ "$plainB" -gt "$shadedB" ] ||
    fail "the rest of the changed lines lost their background"

xdotool key --clearmodifiers alt+g
await "the marks gone after Alt+G" shaded off.ppm 'shadedA == 0 && shadedB == 0'

xdotool key --clearmodifiers alt+g
await "the marks back after Alt+G again" shaded again.ppm 'shadedA > 50'
kill "$velkPid" 2>/dev/null
wait "$velkPid" 2>/dev/null
echo "end to end (changes inside lines): passed"
