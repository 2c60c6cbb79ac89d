#!/usr/bin/env bash
# The real velk, built with ThreadSanitizer, on its own Xvfb: two files of
# 20000 lines, option toggles typed faster than the comparisons finish; once
# the last comparison is in (Mark all and Copy are refused while one is
# pending, so the clipboard fills only then), F3. Fails when
# ThreadSanitizer reports a data race.
#
#   bash tests/tsan/option_toggles.sh VELK_BINARY
set -u
velk=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/xsession.sh"
. "$here/tsanvelk.sh"
newWork velk-tsan

python3 - "$work" <<'PY'
import random, sys
random.seed(7)
words = ["alpha", " Alpha", "beta ", "BETA", "gamma\t"]
for name in ("a.txt", "b.txt"):
    lines = [random.choice(words) + str(random.randrange(900)) for _ in range(20000)]
    open(sys.argv[1] + "/" + name, "w").write("\n".join(lines) + "\n")
PY
startX

startTsanVelk "$work/a.txt" "$work/b.txt"
awaitWindow -v window "Velk $work/a.txt $work/b.txt" "$velkPid" "$work/velk.log"
focus "$window"
# Case, interleaving, all blanks, leading blanks, interleaving, trailing
# blanks: matching and reordering requests over one another, at uneven
# gaps so that they land in different stages of the run before.
for _ in $(seq 15); do
    for key in alt+s alt+u alt+i alt+l alt+u alt+t; do
        xdotool key "$key"
        sleep 0.0$((RANDOM % 9))
    done
done
# Every composite holds at least File A's 20000 lines.
composite() {
    xdotool key --clearmodifiers ctrl+a ctrl+Insert
    local lines
    lines=$(xclip -o -selection clipboard 2>/dev/null | wc -l)
    seen="$lines lines on the clipboard"
    [ "$lines" -ge 20000 ]
}
await "the composite of the last toggle" composite
endTsanVelk velk
