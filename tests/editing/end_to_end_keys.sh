#!/usr/bin/env bash
# End to end on Xvfb: the editing keys obey the Edit menu. With nothing
# marked Copy and Cut leave the desktop clipboard and the composite alone;
# Paste in the File B view changes nothing; and the sequence Ctrl+A,
# PageDown x25, Space, Alt+A, PageDown x25, Alt+Delete on File A of 1000
# lines and File B of 10 others neither deletes anything nor breaks the
# File A view (it used to end the program with SIGSEGV once paged on).
# Shift+Down marks from where it began while Shift is let go and pressed
# again. F3 then ends at once with status 0: nothing was edited.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-keys-e2e

seq -f 'a%g' 1000 >"$work/a.txt"
seq -f 'b%g' 10 >"$work/b.txt"
startX

alive() {
    kill -0 "$velkPid" 2>/dev/null || { wait "$velkPid"; fail "velk ended (status $?) after $1: $(cat "$work/velk.log")"; }
}
keys() {
    xdotool key --clearmodifiers --delay 30 "$@"
}
pages() {
    local list=()
    for _ in $(seq "$1"); do list+=(Next); done
    keys "${list[@]}"
}
clipboard() {
    xclip -o -selection clipboard 2>/dev/null
}
# showing yellow|red WHAT: waits until the text area shows only File A's
# background (File A, or the composite's first page) or only File B's: once
# it does, every key typed before the view switch has been handled. Fails
# at once when velk has ended (after WHAT).
showing() {
    local condition='yellow > 0 && red == 0'
    [ "$1" = red ] && condition='red > 0 && yellow == 0'
    await "only $1 in the text area after $2" bandsMeet "$window" "$condition" yellow red
}
# Whether the clipboard holds $1 lines.
clipboardLines() {
    local lines
    lines=$(clipboard | wc -l)
    seen="$lines lines"
    [ "$lines" -eq "$1" ]
}

startVelk "$work/a.txt" "$work/b.txt"
printf 'outside\n' | xclip -selection clipboard -i 2>/dev/null
awaitClipboard $'outside\n'

# Nothing marked: Copy and Cut are not offered.
keys ctrl+c
keys ctrl+Insert
keys ctrl+x
keys shift+Delete
keys alt+b
showing red "Copy and Cut with nothing marked"
[ "$(clipboard)" = outside ] || fail "the clipboard changed: '$(clipboard | head -c 80)'"

# The File B view: no Edit menu, so no Paste.
keys shift+Insert
keys ctrl+v
keys alt+c
showing yellow "Paste in the File B view"

# The sequence that ended the program.
keys ctrl+a
pages 25
keys space
keys alt+a
pages 25
keys alt+Delete
alive "Alt+Delete in the File A view"
pages 25
keys Prior
keys alt+b
showing red "Alt+Delete in the File A view and paging on"

# Back in the composite every line is still there and marked but the one
# Space unmarked: Copy gives 1009 lines.
keys alt+c
keys ctrl+Insert
await "1009 lines on the clipboard after Copy" clipboardLines 1009

# copied TEXT WHAT: copies the marked lines and waits up to 20 s until the
# clipboard holds TEXT; fails saying what it held (after WHAT).
copied() {
    local held=
    keys ctrl+Insert
    for _ in $(seq 100); do
        alive "$2"
        held=$(clipboard)
        [ "$held" = "$1" ] && return 0
        sleep 0.2
    done
    fail "after $2 the clipboard held '$(printf '%s' "$held" | head -c 80 | tr '\n' ' ')', expected '$(printf '%s' "$1" | tr '\n' ' ')'"
}

# Shift+Down three times from line 2, Shift let go in between each time,
# marks lines 2 to 5; a Shift+Up after letting go again takes line 5 back.
keys alt+w ctrl+Home Down
for _ in 1 2 3; do
    xdotool keydown shift key Down keyup shift
done
copied "$(printf 'a2\na3\na4\na5')" "Shift+Down three times, Shift released in between"
xdotool keydown shift key Up keyup shift
copied "$(printf 'a2\na3\na4')" "a Shift+Up after a release"

# Nothing was edited: F3 asks nothing.
keys F3
awaitExit "$velkPid" && velkPid=
[ -n "$status" ] || fail "velk did not end after F3 (it asked to save an unchanged composite?)"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
echo "editing keys end to end: passed"
