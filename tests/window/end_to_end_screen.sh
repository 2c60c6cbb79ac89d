#!/usr/bin/env bash
# End to end on Xvfb, the window against the screen: the real velk on a
# 40,000-line pair, where dragging the vertical scroll bar's thumb to the
# middle of its trough brings the middle of the composite into view (seen in
# a screenshot); a dialog opens centred on the main window (its geometry as
# the X server reports it); and at QT_SCALE_FACTOR=2 glyph edges are drawn
# at device resolution, with anti-aliased shades inside 2 x 2 pixel blocks
# rather than logical pixels blown up.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-e2e-screen
stopVelk() {
    [ -n "$velkPid" ] && kill "$velkPid" 2>/dev/null && wait "$velkPid" 2>/dev/null
    velkPid=
}

unset QT_SCALE_FACTOR
startX

# The window's place on the screen: sets X, Y, WIDTH, HEIGHT.
geometryOf() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

# --- A 40,000-line view and its scroll bar ---------------------------------
# File B holds File A's lines 18001 to 22000: the composite shows 40,000
# lines, unmatched (on File A's yellow background) but for that block in the
# middle (on the white matched background).
python3 - "$work" <<'PY'
import sys
lines = [f"line {i}" for i in range(1, 40001)]
open(sys.argv[1] + "/a.txt", "w").write("\n".join(lines) + "\n")
open(sys.argv[1] + "/b.txt", "w").write("\n".join(lines[18000:22000]) + "\n")
PY
startVelk "$work/a.txt" "$work/b.txt"

# What a screenshot shows: the text area's edges, the scroll bar's column
# and thumb, and how many pixel rows of the text area are yellow or white.
cat >"$work/look.py" <<'PY'
import sys
from ppm import reader
width, height, rgb = reader(sys.argv[1])
yellow, white = (255, 255, 0), (255, 255, 255)
probe = int(width * 0.3)  # right of the short lines' text
def rowColour(y):
    c = rgb(probe, y)
    return c if c in (yellow, white) else None
if sys.argv[2] == 'top':  # the first page is all yellow: its rows mark the text area
    top = next(y for y in range(height) if rgb(probe, y) == yellow)
    bottom = top
    while bottom + 1 < height and rowColour(bottom + 1):
        bottom += 1
else:
    top, bottom = int(sys.argv[3]), int(sys.argv[4])
middle = (top + bottom) // 2
bar = probe
while bar < width and rgb(bar, middle) == rgb(probe, middle):
    bar += 1
extent = (width - bar) // 7
column = bar + extent // 2
trough = rgb(column, middle) if sys.argv[2] == 'top' else None
thumb = None
if trough:
    y = top + extent
    while y < bottom and rgb(column, y) == trough:
        y += 1
    start = y
    while y < bottom and rgb(column, y) != trough:
        y += 1
    thumb = (start + y) // 2
rows = [rowColour(y) for y in range(top, bottom + 1)]
print(top, bottom, column, thumb if thumb else 0, rows.count(yellow), rows.count(white))
PY
# looks FILE CONDITION [ARGUMENT...]: a screenshot in FILE read by look.py
# with the ARGUMENTs (top, bottom, column, thumb, yellowRows, whiteRows);
# whether they meet CONDITION, an arithmetic expression over them.
looks() {
    local file=$1 condition=$2 figures
    shift 2
    shoot "$window" "$work/$file"
    figures=$(py "$work/look.py" "$work/$file" "$@" 2>/dev/null) || {
        seen="no text area"
        return 1
    }
    read -r top bottom column thumb yellowRows whiteRows <<<"$figures"
    seen="yellow $yellowRows, white $whiteRows rows, thumb at $thumb"
    (("$condition"))
}
await "the first page, File A's unmatched start" looks top.ppm 'whiteRows == 0 && yellowRows > 100 && thumb > 0' top
[ "$thumb" -gt 0 ] || fail "no thumb found in the scroll bar"
[ "$thumb" -lt $((top + (bottom - top) / 4)) ] || fail "the thumb fills the trough (at $thumb of $top..$bottom)"

geometryOf "$window"
middle=$(((top + bottom) / 2))
xdotool mousemove $((X + column)) $((Y + thumb))
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((X + column)) $((Y + thumb + (middle - thumb) * step / 8))
done
xdotool mouseup 1
await "the middle block after dragging the thumb to the middle" \
    looks middle.ppm 'yellowRows == 0 && whiteRows > 100' middle "$top" "$bottom"

# --- A dialog centred on the main window -----------------------------------
xdotool key --clearmodifiers alt+q
awaitWindow -v dialog "Tab setting" "$velkPid" "$work/velk.log"
# Whether the dialog's centre is within 2 pixels of the main window's.
centred() {
    geometryOf "$window"
    local mainX=$((X + WIDTH / 2)) mainY=$((Y + HEIGHT / 2))
    geometryOf "$dialog"
    local dialogX=$((X + WIDTH / 2)) dialogY=$((Y + HEIGHT / 2))
    local dx=$((dialogX - mainX)) dy=$((dialogY - mainY))
    seen="the dialog's centre at ($dialogX,$dialogY), the main window's at ($mainX,$mainY)"
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}
await "the dialog centred on the main window" centred
focus "$dialog"
xdotool key --clearmodifiers Escape
awaitGone "Tab setting"
stopVelk

# --- Sharp glyphs at twice the density -------------------------------------
for _ in $(seq 30); do echo 'WMWMWMWM @@@@ xxxx &&&&'; done >"$work/c.txt"
cp "$work/c.txt" "$work/d.txt"
QT_SCALE_FACTOR=2 startVelk "$work/c.txt" "$work/d.txt"
cat >"$work/dense.py" <<'PY'
import sys
from collections import Counter
from ppm import reader
width, height, rgb = reader(sys.argv[1])
# The text rows' left part, well below the menu bar and the title line
# (drawn by the toolkit, sharp anyway): its most common colour is the rows'
# background; blocks holding anything else hold ink. Blocks are aligned to
# the logical pixel grid (the window lies at even device coordinates).
x0, x1 = 0, width // 2 // 2 * 2
y0, y1 = height // 4 // 2 * 2, height * 3 // 4 // 2 * 2
background = Counter(rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)).most_common(1)[0][0]
inked = split = 0
shades = set()
for y in range(y0, y1, 2):
    for x in range(x0, x1, 2):
        block = [rgb(x, y), rgb(x + 1, y), rgb(x, y + 1), rgb(x + 1, y + 1)]
        shades.update(block)
        if any(c != background for c in block):
            inked += 1
            split += len(set(block)) > 1
print(f"{split} of {inked} inked blocks hold an edge; {len(shades)} shades", file=sys.stderr)
assert inked > 50, inked
assert len(shades) > 4, shades
assert split * 4 > inked, (split, inked)
PY
# Whether a screenshot shows glyphs drawn at device resolution.
sharp() {
    shoot "$window" "$work/dense.ppm"
    py "$work/dense.py" "$work/dense.ppm" 2>"$work/dense.log" && return 0
    seen=$(tail -n 2 "$work/dense.log" | tr '\n' ' ')
    return 1
}
await "glyphs drawn at device resolution at QT_SCALE_FACTOR=2" sharp
stopVelk
echo "end to end (screen): passed"
