#!/usr/bin/env bash
# Velk as git's difftool, on a repository with a modified, an added and a
# deleted file (git passes /dev/null for the missing side):
#  - batch: `git difftool -y -x 'velk --listing'` lists all three, each with
#    its own exit status;
#  - window: `git difftool -t velk` with difftool.velk.cmd as the README
#    gives it opens a window for each file on a private X server, titled by
#    the labels; the added file's composite holds File B's lines alone.
set -u
velk=$1
work=$(mktemp -d /tmp/velk-git-XXXXXX)
xvfbPid=
cleanup() {
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# `velk` on the path, as git's configuration names it.
mkdir -p "$work/bin"
ln -s "$velk" "$work/bin/velk"
export PATH=$work/bin:$PATH
export XDG_CONFIG_HOME=$work/config HOME=$work LC_ALL=C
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

# No change: nothing to compare, nothing run.
git commit -qm second
[ -z "$(git difftool -y -x 'velk --listing' 2>&1)" ] || fail "difftool ran on a clean tree"

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: window part skipped"; exit 0; }

# The window: our own X server on a display it picks itself.
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

# For a window's screenshot: the pixel rows across the middle of the text
# area that are wholly File A's background (yellow) or File B's (red).
bands() {
    import -window "$1" -depth 8 "$work/shot.ppm" 2>/dev/null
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
width, height = int(fields[1]), int(fields[2])
pixels = data[pos + 1:]
yellow = red = 0
for y in range(height):
    row = {tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(int(width * 0.3), int(width * 0.45))}
    yellow += row == {(255, 255, 0)}
    red += row == {(255, 0, 0)}
print(yellow, red)
PY
}

git config difftool.velk.cmd 'velk -L "a/$MERGED" -L "b/$MERGED" "$LOCAL" "$REMOTE"'
git difftool -y -t velk HEAD~1 >"$work/difftool.log" 2>&1 &
difftool=$!
for name in added.txt deleted.txt modified.txt; do
    title="Velk a/$name b/$name"
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        kill -0 "$difftool" 2>/dev/null || fail "difftool ended before the window for $name: $(cat "$work/difftool.log")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled '$title': $(xdotool search --name . getwindowname %@ 2>/dev/null)"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
    read -r yellow red <<<"$(bands "$window")"
    case $name in
    added.txt) # /dev/null against the file: the composite is File B alone
        [ "$yellow" -eq 0 ] && [ "$red" -gt 3 ] || fail "$name: composite not all File B (yellow $yellow, red $red)" ;;
    deleted.txt)
        [ "$red" -eq 0 ] && [ "$yellow" -gt 3 ] || fail "$name: composite not all File A (yellow $yellow, red $red)" ;;
    modified.txt)
        [ "$red" -gt 3 ] && [ "$yellow" -gt 3 ] || fail "$name: composite lacks a side (yellow $yellow, red $red)" ;;
    esac
    xdotool key --clearmodifiers F3
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || break
        sleep 0.1
    done
done
for _ in $(seq 100); do kill -0 "$difftool" 2>/dev/null || break; sleep 0.1; done
kill -0 "$difftool" 2>/dev/null && fail "git difftool still running"
wait "$difftool" || fail "git difftool failed: $(cat "$work/difftool.log")"

# Standard input in the window (it is not a terminal here), named by a label.
printf 'one\n' | velk --label=piped - "$repo/modified.txt" >"$work/stdin.log" 2>&1 &
piped=$!
title="Velk piped $repo/modified.txt"
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$piped" 2>/dev/null || fail "velk - ended early: $(cat "$work/stdin.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled '$title'"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
read -r yellow red <<<"$(bands "$window")"
[ "$yellow" -eq 0 ] && [ "$red" -gt 3 ] || fail "standard input: File B's two other lines not shown (yellow $yellow, red $red)"
xdotool key --clearmodifiers F3
for _ in $(seq 100); do kill -0 "$piped" 2>/dev/null || break; sleep 0.1; done
wait "$piped" || fail "velk - exit status $?"
echo "git difftool: passed"
