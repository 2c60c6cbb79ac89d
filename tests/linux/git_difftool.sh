#!/usr/bin/env bash
# Velk as git's difftool, on a repository with a modified, an added and a
# deleted file (git passes /dev/null for the missing side):
#  - batch: `git difftool -y -x 'velk --listing'` lists all three, each with
#    its own exit status;
#    and the README's -x command that heads each listing with the file's
#    path;
#  - window: `git difftool -t velk` with difftool.velk.cmd as the README
#    gives it opens a window for each file on a private X server, titled by
#    the labels; the added file's composite holds File B's lines alone;
#    `git difftool --dir-diff -t velk` opens the folder window on git's two
#    folders; Enter compares a row's files, Alt+Left comes back, F3 ends it.
set -u
velk=$1
. "$(dirname "$0")/../lib/xsession.sh"
newWork velk-git

# `velk` on the path, as git's configuration names it.
mkdir -p "$work/bin"
ln -s "$velk" "$work/bin/velk"
export PATH=$work/bin:$PATH
export HOME=$work LC_ALL=C
unset GIT_DIR GIT_WORK_TREE

repo=$work/repo
git init -q "$repo" || fail "git init"
cd "$repo" || fail "no repository"
git config user.email velk@example.org
git config user.name Velk
printf 'one\ntwo\nthree\n' >modified.txt
printf 'old line\n' >deleted.txt
git add . && git commit -qm first || fail "first commit"
printf 'one\nTWO\nthree\n' >modified.txt
printf 'new line\nsecond new line\n' >added.txt
git rm -q deleted.txt
git add -A

# Batch: every file's listing and status, in git's order of paths.
git config difftool.status.cmd 'velk --listing "$LOCAL" "$REMOTE"; echo "status $?"'
got=$(git difftool -y -t status --cached 2>&1) || fail "git difftool -t status: $got"
expected=$(printf '%s\n' \
    '+     -     1 |new line' \
    '+     -     2 |second new line' \
    'status 1' \
    '-     1     - |old line' \
    'status 1' \
    '=     1     1 |one' \
    '-     2     - |two' \
    '+     -     2 |TWO' \
    '=     3     3 |three' \
    'status 1')
[ "$got" = "$expected" ] || fail "batch listings through git:
$got
--- expected:
$expected"

# The command line the README gives, word for word.
got=$(git difftool -y -x 'velk --listing' --cached 2>&1) || fail "git difftool -x: $got"
expected=$(printf '%s\n' "$expected" | grep -v '^status')
[ "$got" = "$expected" ] || fail "git difftool -y -x 'velk --listing':
$got"

# The README's command for many files: each listing after its path.
got=$(git difftool -y -x 'echo "== $BASE"; velk --listing' --cached 2>&1) || fail "git difftool -x with paths: $got"
expectedWithPaths=$(printf '%s\n' "$expected" | awk '
    BEGIN { split("added.txt deleted.txt modified.txt", names, " "); n = 1; print "== " names[n++] }
    { print }
    /^-     1     - \|old line$/ { print "== " names[n++] }
    /^\+     -     2 \|second new line$/ { print "== " names[n++] }')
[ "$got" = "$expectedWithPaths" ] || fail "git difftool -x with paths:
$got
--- expected:
$expectedWithPaths"

# No change: nothing to compare, nothing run.
git commit -qm second
[ -z "$(git difftool -y -x 'velk --listing' 2>&1)" ] || fail "difftool ran on a clean tree"

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: window part skipped"; exit 0; }

# The window: our own X server on a display it picks itself.
privateRuntime
startX

git config difftool.velk.cmd 'velk -L "a/$MERGED" -L "b/$MERGED" "$LOCAL" "$REMOTE"'
git difftool -y -t velk HEAD~1 >"$work/difftool.log" 2>&1 &
difftool=$!
for name in added.txt deleted.txt modified.txt; do
    title="Velk a/$name b/$name"
    awaitWindow -v window "$title" "$difftool" "$work/difftool.log"
    focus "$window"
    case $name in
    added.txt) # /dev/null against the file: the composite is File B alone
        awaitBands "$window" 'yellow == 0 && red > 3' yellow red ;;
    deleted.txt)
        awaitBands "$window" 'red == 0 && yellow > 3' yellow red ;;
    modified.txt)
        awaitBands "$window" 'red > 3 && yellow > 3' yellow red ;;
    esac
    xdotool key --clearmodifiers F3
    awaitGone "$title" # whether it went shows in git difftool's ending below
done
awaitExit "$difftool" || fail "git difftool still running"
[ "$status" -eq 0 ] || fail "git difftool failed: $(cat "$work/difftool.log")"

# --dir-diff: velk gets git's two folders and opens the folder window on
# them, its title counting the rows (added: only in B, deleted: only in A,
# modified: differs). End and Enter open the modified file's pair, Alt+Left
# comes back to the list, F3 ends velk and git.
git difftool -y --dir-diff -t velk HEAD~1 >"$work/dirdiff.log" 2>&1 &
dirdiff=$!
list='Velk .*/left/ .*/right/ \(1 differ, 1 only in A, 1 only in B\)'
awaitWindow -v folders "$list" "$dirdiff" "$work/dirdiff.log"
focus "$folders"
xdotool key --clearmodifiers End Return
awaitWindow -v window 'Velk .*/left/modified.txt .*/right/modified.txt' "$dirdiff" "$work/dirdiff.log"
# The changed line from each side.
awaitBands "$window" 'red > 3 && yellow > 3' yellow red
xdotool key --clearmodifiers alt+Left
awaitWindow -v folders "$list" "$dirdiff" "$work/dirdiff.log"
xdotool key --clearmodifiers F3
awaitExit "$dirdiff" || fail "git difftool --dir-diff still running after F3"

# Standard input in the window (it is not a terminal here), named by a label.
printf 'one\n' | velk --label=piped - "$repo/modified.txt" >"$work/stdin.log" 2>&1 &
piped=$!
title="Velk piped $repo/modified.txt"
awaitWindow -v window "$title" "$piped" "$work/stdin.log"
focus "$window"
# File B's two lines other than the one from standard input.
awaitBands "$window" 'yellow == 0 && red > 3' yellow red
xdotool key --clearmodifiers F3
awaitExit "$piped" || fail "velk - still running after F3"
[ "$status" = 0 ] || fail "velk - exit status $status"
echo "git difftool: passed"
