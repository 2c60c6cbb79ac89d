#!/usr/bin/env bash
# End to end on Xvfb: start the real velk on two files, mark all lines and
# delete them, take the delete back with Ctrl+Z, save through the save
# dialog, and check that the saved bytes are the composite the batch mode
# writes for the same pair; then F3 must end without a question.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-undo-e2e

# A matched block, a moved block and unmatched lines of both files.
printf 'one\ntwo\nmoved1\nmoved2\nthree\nonly a\n' >"$work/a.txt"
printf 'moved1\nmoved2\none\ntwo\nonly b\nthree\n' >"$work/b.txt"
# The batch mode's status says whether the files differ (1 here); 2 or more
# is a failure.
"$velk" --composite "$work/a.txt" "$work/b.txt" >"$work/expected.txt"
[ $? -le 1 ] || fail "velk --composite failed"
[ -s "$work/expected.txt" ] || fail "velk --composite wrote nothing"
startX

startVelk "$work/a.txt" "$work/b.txt"
awaitBands "$window" 'yellow > 3 && red > 3' yellow red

# Mark all and delete: the composite is empty; Ctrl+Z brings it back.
xdotool key --clearmodifiers ctrl+a
xdotool key --clearmodifiers alt+Delete
awaitBands "$window" 'yellow == 0 && red == 0' yellow red
xdotool key --clearmodifiers ctrl+z
awaitBands "$window" 'yellow > 3 && red > 3' yellow red

saveComposite "$work/saved.txt"
awaitBytes "$work/saved.txt" "$work/expected.txt"

# The composite was saved after the undo: F3 ends without a question.
focus "$window"
xdotool key --clearmodifiers F3
awaitExit "$velkPid" && velkPid=
[ -n "$status" ] || fail "velk did not end after F3 (a question was asked?)"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
echo "undo end to end: passed"
