#!/usr/bin/env bash
# The real velk, built with ThreadSanitizer, on its own Xvfb, on two folders
# of 3000 files: Refresh typed over the folder threads still comparing,
# then, six times, the next differing row's pair opened on the comparison
# worker, back to the list and Refresh again; F3 once the last list is in.
# Fails when ThreadSanitizer reports a data race.
#
#   bash tests/tsan/folder_window.sh VELK_BINARY
set -u
velk=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/xsession.sh"
. "$here/tsanvelk.sh"
newWork velk-tsan-folders

python3 - "$work" <<'PY'
import os, sys
root = sys.argv[1]
for n in range(3000):
    name = "d%d/f%d.txt" % (n % 30, n)
    lines = ["line %d of %d\n" % (k, n) for k in range(60)]
    for side in ("a", "b"):
        if (side, n % 40) in (("a", 1), ("b", 2)):
            continue  # only in the other folder
        path = os.path.join(root, side, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        changed = side == "b" and n % 7 == 0
        open(path, "w").write("".join(lines + (["changed\n"] if changed else [])))
PY
startX

startTsanVelk "$work/a" "$work/b"
# The frame title counts the rows once the folders are read.
list="Velk $work/a/ $work/b/ \\(.*\\)"
awaitWindow -v window "$list" "$velkPid" "$work/velk.log"
focus "$window"
# Rescans over the threads of the scans before, at uneven gaps.
for _ in $(seq 5); do
    xdotool key F5
    sleep 0.0$((RANDOM % 9))
done
# F7 and Enter until a pair's window shows: keys typed while a rescan reads
# the folders find no rows yet.
pairShown() {
    windowShown --onlyvisible && return 0
    xdotool key --clearmodifiers F7 Return
    return 1
}
for _ in $(seq 6); do
    awaitWindow -v window "$list" "$velkPid" "$work/velk.log"
    awaitWindowVar=pair awaitWindowPid=$velkPid awaitWindowLog=$work/velk.log
    awaitWindowTitle="Velk ($work/a/[^ ]*|/dev/null) ($work/b/[^ ]*|/dev/null)"
    await "a pair of files opened from the list" pairShown
    xdotool key --clearmodifiers alt+Left
    awaitWindow -v window "$list" "$velkPid" "$work/velk.log"
    xdotool key F5
done
awaitWindow -v window "$list" "$velkPid" "$work/velk.log"
endTsanVelk "velk's folder window"
