#!/usr/bin/env bash
# End to end on Xvfb: start the real velk on two files, mark a line with
# Space and two more with a mouse drag, cut them and read the desktop
# clipboard with xclip, paste text that xclip put there, save under a new
# name through the save dialog, check the file's bytes, leave with F3 and
# check that nothing was asked and the exit status is 1.
set -u
velk=$1
work=$(mktemp -d /tmp/velk-edit-e2e-XXXXXX)
xvfbPid=
velkPid=
cleanup() {
    [ -n "$velkPid" ] && kill "$velkPid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every line unmatched: File A's three on yellow, then File B's on red.
printf 'a1\na2\na3\n' >"$work/a.txt"
printf 'b1\nb2\nb3\n' >"$work/b.txt"
export XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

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

# The composite's rows from a screenshot: the first and last pixel row of
# the yellow band (File A's lines) in the text area's left part, and x there.
rows() {
    import -window "$window" -depth 8 "$work/shot.ppm" 2>/dev/null
    python3 - "$work/shot.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    start = pos
    while not data[pos:pos + 1].isspace():
        pos += 1
    fields.append(data[start:pos])
pos += 1
width, height = int(fields[1]), int(fields[2])
pixels = data[pos:]
x = int(width * 0.4)
def rgb(y):
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])
yellow = [y for y in range(height) if rgb(y) == (255, 255, 0)]
red = [y for y in range(height) if rgb(y) == (255, 0, 0)]
print(x, yellow[0] if yellow else -1, yellow[-1] if yellow else -1, len(red))
PY
}
read -r x top bottom redRows <<<"$(rows)"
[ "$top" -ge 0 ] || fail "no File A line in the composite"
height=$(( (bottom - top + 1) / 3 ))
[ "$height" -gt 4 ] && [ "$redRows" -eq $((height * 3)) ] || fail "rows: yellow $top..$bottom, red $redRows"
rowY() { echo $(( top + $1 * height + height / 2 )); }

# Space marks the cursor line (a1); a drag from a2 to a3 marks those two.
xdotool key --clearmodifiers space
xdotool mousemove --window "$window" "$x" "$(rowY 1)"
sleep 0.3
xdotool mousedown 1
sleep 0.2
xdotool mousemove --window "$window" "$x" "$(rowY 2)"
sleep 0.2
xdotool mouseup 1
sleep 0.3

# Cut: the three lines go to the desktop clipboard, as UTF-8 text for other
# programs and under Velk's own type.
xdotool key --clearmodifiers shift+Delete
sleep 0.5
clip=$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | od -An -c | tr -s ' ')
expected=$(printf 'a1\na2\na3\n' | od -An -c | tr -s ' ')
[ "$clip" = "$expected" ] || fail "clipboard after cut:$clip (expected$expected)"
xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q '^application/x-velk-text$' \
    || fail "no Velk bytes on the clipboard: $(xclip -o -selection clipboard -t TARGETS 2>&1)"

# Another program's text: pasted after the cursor line (now b1). Its last
# line has no line feed; the save still keeps it a line of its own.
printf 'from xclip\nlast' | xclip -selection clipboard -i 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers shift+Insert
sleep 0.5

# Save under a new name through the save dialog.
xdotool key --clearmodifiers alt+v
dialog=
for _ in $(seq 100); do
    dialog=$(xdotool search --name '^Save composite$' 2>/dev/null | head -n1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "no save dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/saved.txt"
xdotool key --clearmodifiers Return
for _ in $(seq 50); do [ -f "$work/saved.txt" ] && break; sleep 0.1; done
[ -f "$work/saved.txt" ] || fail "nothing saved"
saved=$(od -An -c "$work/saved.txt" | tr -s ' ')
expected=$(printf 'b1\nfrom xclip\nlast\nb2\nb3\n' | od -An -c | tr -s ' ')
[ "$saved" = "$expected" ] || fail "saved bytes:$saved (expected$expected)"
[ "$(cat "$work/b.txt")" = "$(printf 'b1\nb2\nb3')" ] || fail "File B changed"

# F3 ends without a question: the composite was saved.
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.3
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
[ -n "$status" ] || fail "velk did not end after F3 (a question was asked?)"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
echo "editing end to end: passed"
