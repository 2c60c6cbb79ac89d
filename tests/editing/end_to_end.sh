#!/usr/bin/env bash
# End to end on Xvfb: start the real velk on two files, mark a line with
# Space and two more with a mouse drag, cut them and read the desktop
# clipboard with xclip, paste text that xclip put there, save under a new
# name through the save dialog, check the file's bytes, leave with F3 and
# check that nothing was asked and the exit status is 1.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-edit-e2e

# Every line unmatched: File A's three on yellow, then File B's on red.
printf 'a1\na2\na3\n' >"$work/a.txt"
printf 'b1\nb2\nb3\n' >"$work/b.txt"
startX

startVelk "$work/a.txt" "$work/b.txt"

# The composite's rows from a screenshot: the first and last pixel row of
# the yellow band (File A's lines) in the text area's left part, and x
# there; whether they make three lines of File A over three of File B.
rows() {
    shoot "$window" "$work/shot.ppm"
    read -r x top bottom redRows <<<"$(py - "$work/shot.ppm" <<'PY'
import sys
from ppm import reader
width, height, rgb = reader(sys.argv[1])
x = int(width * 0.4)
yellow = [y for y in range(height) if rgb(x, y) == (255, 255, 0)]
red = [y for y in range(height) if rgb(x, y) == (255, 0, 0)]
print(x, yellow[0] if yellow else -1, yellow[-1] if yellow else -1, len(red))
PY
)"
    height=$(((bottom - top + 1) / 3))
    seen="rows: yellow $top..$bottom, red $redRows"
    [ "$top" -ge 0 ] && [ "$height" -gt 4 ] && [ "$redRows" -eq $((height * 3)) ]
}
await "the composite's three File A lines over File B's three" rows
rowY() { echo $(( top + $1 * height + height / 2 )); }

# Space marks the cursor line (a1); a drag from a2 to a3 marks those two.
xdotool key --clearmodifiers space
xdotool mousemove --window "$window" "$x" "$(rowY 1)"
xdotool mousedown 1
xdotool mousemove --window "$window" "$x" "$(rowY 2)"
xdotool mouseup 1

# Cut: the three lines go to the desktop clipboard, as UTF-8 text for other
# programs and under Velk's own type.
xdotool key --clearmodifiers shift+Delete
awaitClipboard $'a1\na2\na3\n'
xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q '^application/x-velk-text$' \
    || fail "no Velk bytes on the clipboard: $(xclip -o -selection clipboard -t TARGETS 2>&1)"

# Another program's text: pasted after the cursor line (now b1). Its last
# line has no line feed; the save still keeps it a line of its own.
# xclip serves the text from a process of its own: Shift+Insert waits until
# the clipboard is its.
printf 'from xclip\nlast' | xclip -selection clipboard -i 2>/dev/null
awaitClipboard $'from xclip\nlast'
xdotool key --clearmodifiers shift+Insert

# Save under a new name through the save dialog.
saveComposite "$work/saved.txt"
printf 'b1\nfrom xclip\nlast\nb2\nb3\n' >"$work/expected.txt"
awaitBytes "$work/saved.txt" "$work/expected.txt"
[ "$(cat "$work/b.txt")" = "$(printf 'b1\nb2\nb3')" ] || fail "File B changed"

# F3 ends without a question: the composite was saved.
focus "$window"
xdotool key --clearmodifiers F3
awaitExit "$velkPid" && velkPid=
[ -n "$status" ] || fail "velk did not end after F3 (a question was asked?)"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
echo "editing end to end: passed"
