#!/usr/bin/env bash
# End to end on Xvfb with the real velk: Alt+D, "file A background" and
# "Pink", Set: the File A-only line of the composite turns pink. Alt+F, a
# larger font, Set: that line grows taller. F3, and the profile holds both
# choices; a new start shows them again. Only the keyboard is used.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-dialogs-e2e

printf 'same one\nonly in A\nsame two\nsame three\n' >"$work/a.txt"
printf 'same one\nsame two\nonly in B\nsame three\n' >"$work/b.txt"
privateRuntime
# Only the DejaVu fonts are offered, so that the font list's order (small to
# large) is known whatever other fixed-pitch fonts the machine has.
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>$work/fontcache</cachedir></fontconfig>
EOF
export FONTCONFIG_FILE=$work/fonts.conf
startX

# Keys for window $1 (focused first; there is no window manager).
keys() {
    focus "$1"
    shift
    xdotool key --clearmodifiers --delay 30 "$@"
}

stopVelk() {
    keys "$window" F3
    awaitExit "$velkPid" && velkPid=
    [ -n "$status" ] || fail "velk did not end after F3"
    [ "$status" -eq 0 ] || fail "exit status $status"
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

startVelk "$work/a.txt" "$work/b.txt"
awaitBands "$window" 'yellow > 3' yellow pink
[ "$pink" -eq 0 ] || fail "pink before any colour was chosen ($pink rows)"

# Colour definition: the role list has the focus; five down is "file A
# background" (its colour Yellow); in the colour list three up is Pink;
# the next tab stop is Set.
keys "$window" alt+d
awaitWindow -v dialog "Colour definition" "$velkPid" "$work/velk.log"
keys "$dialog" Down Down Down Down Down Tab Up Up Up Tab space
awaitGone "Colour definition"
# The File A-only line pink after Set, and no yellow left.
awaitBands "$window" 'pink > 3 && yellow == 0' yellow pink
smallLine=$pink

# Set Font Used: the list reads small to large, so End is a larger font
# than the smallest one Velk starts with; then Bold and Set.
keys "$window" alt+f
awaitWindow -v dialog "Set Font Used" "$velkPid" "$work/velk.log"
keys "$dialog" End Tab space Tab space
awaitGone "Set Font Used"
# The line grows with the larger font.
awaitBands "$window" 'pink > smallLine' yellow pink
largeLine=$pink

stopVelk
read -r c0 c1 c2 c3 c4 c5 c6 c7 size bold face <<<"$(record)" || fail "profile does not hold the record"
[ "$c5" -eq 3 ] || fail "profile: file A background $c5, not Pink (3)"
[ "$c0 $c1 $c2 $c3 $c4 $c6 $c7" = "1 11 12 13 -1 2 -2" ] || fail "profile: other colours changed: $c0 $c1 $c2 $c3 $c4 $c6 $c7"
[ "$size" -gt 0 ] || fail "profile: no font size"
[ -n "$face" ] || fail "profile: no face name"
[ "$bold" -eq 32 ] || fail "profile: font selection $bold, not bold (32)"

# A new start draws with both choices at once.
startVelk "$work/a.txt" "$work/b.txt"
awaitBands "$window" 'pink == largeLine && yellow == 0' yellow pink
stopVelk
echo "dialogs end to end: passed ($face $size, line $smallLine -> $largeLine rows)"
