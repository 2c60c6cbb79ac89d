# Shared scaffolding of the end-to-end scripts that drive the real velk on a
# private X server: a scratch folder removed on exit, an Xvfb that picks its
# own display number (-displayfd, so that servers other people run on this
# machine are never touched), windows found by their title with xdotool and
# focused with `windowfocus --sync` (there is no window manager), and
# screenshots read with ImageMagick and tests/lib/ppm.py.
#
# Nothing here waits a fixed time: every step that needs something to have
# happened (a window, a focus, pixels, the clipboard, a file, an exit) polls
# for it until it holds, for up to $awaitSeconds (30 unless set) seconds,
# and fails saying what did not come.
#
# Source it after `set -u`; it defines fail, newWork, privateRuntime,
# startX, await, awaitWindow, awaitGone, focus, startVelk, saveComposite,
# shoot, bands, awaitBands, awaitClipboard, awaitBytes, awaitExit and py. A
# script that starts velk keeps its process id in velkPid, so that the
# clean-up on exit ends it too, and a wait fails at once when it has ended.
# tests/lib/xserver.cpp starts the C++ tests' X server the same way.

xsessionLib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=
xvfbPid=
velkPid=
awaitSeconds=${awaitSeconds:-30}

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$xvfbPid" ] && ! kill -0 "$xvfbPid" 2>/dev/null; then
        echo "the X server on $DISPLAY had ended: $(cat "$work/xvfb.log" 2>/dev/null)" >&2
    fi
    exit 1
}

xsessionCleanup() {
    [ -n "$velkPid" ] && kill "$velkPid" 2>/dev/null && wait "$velkPid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    [ -n "$work" ] && rm -rf "$work"
}

# A scratch folder /tmp/$1-XXXXXX in $work, removed on exit, with its own
# configuration folder so that the profile velk writes is the test's.
newWork() {
    work=$(mktemp -d "/tmp/$1-XXXXXX") || fail "no scratch folder"
    trap xsessionCleanup EXIT
    export XDG_CONFIG_HOME=$work/config
}

# A private XDG_RUNTIME_DIR inside $work.
privateRuntime() {
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR" || fail "no runtime folder"
}

# Our own X server on a free display number; velk is to draw on it. Xvfb
# -displayfd binds the first display no other server holds and writes its
# number to fd 3. -noreset: by default the server resets when its last
# client leaves and drops the clients that connected meanwhile, so that velk
# starting just as an xdotool call ends found "could not connect to
# display". The server is taken only once a client can connect to it: one
# that died (another server starting at the same moment beat it to its
# display) or that does not serve within 20 s is replaced by a new one
# (three tries).
startX() {
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    local deadline
    for _ in 1 2 3; do
        : >"$work/display"
        exec 3>"$work/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfbPid=$!
        exec 3>&-
        deadline=$((SECONDS + 20))
        while [ ! -s "$work/display" ] && kill -0 "$xvfbPid" 2>/dev/null && ((SECONDS < deadline)); do
            sleep 0.1
        done
        if [ -s "$work/display" ]; then
            export DISPLAY=:$(head -n1 "$work/display")
            while kill -0 "$xvfbPid" 2>/dev/null && ((SECONDS < deadline)); do
                xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
                sleep 0.1
            done
        fi
        kill "$xvfbPid" 2>/dev/null
        wait "$xvfbPid" 2>/dev/null
        xvfbPid=
    done
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# await WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds, for up
# to $awaitSeconds seconds; then fails saying that WHAT did not come, with
# what COMMAND last saw if it put that in $seen. Fails at once when velk
# ($velkPid) has ended, showing its output.
seen=
await() {
    local what=$1
    shift
    local deadline=$((SECONDS + awaitSeconds))
    seen=
    until "$@"; do
        if [ -n "$velkPid" ] && ! kill -0 "$velkPid" 2>/dev/null; then
            fail "velk ended before $what: $(cat "$work/velk.log" 2>/dev/null)"
        fi
        ((SECONDS < deadline)) || fail "$what did not come within $awaitSeconds s${seen:+; last seen: $seen}"
        sleep 0.1
    done
}

# awaitWindow [-v] VAR TITLE [PID LOG]: waits for a window titled exactly
# TITLE (-v: a visible one) and sets VAR to it. With PID, fails as soon as
# that process ends, showing LOG.
awaitWindow() {
    local visible=
    if [ "$1" = -v ]; then
        visible=--onlyvisible
        shift
    fi
    awaitWindowVar=$1 awaitWindowTitle=$2 awaitWindowPid=${3:-} awaitWindowLog=${4:-}
    await "a window titled '$2'" windowShown $visible
}

windowShown() {
    local found
    found=$(xdotool search "$@" --name "^${awaitWindowTitle}\$" 2>/dev/null | head -n1)
    if [ -n "$found" ]; then
        printf -v "$awaitWindowVar" '%s' "$found"
        return 0
    fi
    if [ -n "$awaitWindowPid" ] && ! kill -0 "$awaitWindowPid" 2>/dev/null; then
        fail "ended before the window '$awaitWindowTitle' opened: $(cat "$awaitWindowLog" 2>/dev/null)"
    fi
    seen="windows $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' ',')"
    return 1
}

# awaitGone TITLE: waits until no visible window is titled TITLE.
awaitGone() {
    await "the end of the window '$1'" windowGone "$1"
}

windowGone() {
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]
}

# Gives window $1 the keyboard focus (XTEST keys go to the focused window)
# and waits until the server says it has it.
focus() {
    await "the keyboard focus in window $1" focused "$1"
}

focused() {
    xdotool windowfocus --sync "$1" >/dev/null 2>&1
    seen="the focus in window $(xdotool getwindowfocus 2>/dev/null)"
    [ "$seen" = "the focus in window $1" ]
}

# startVelk FILE_A FILE_B: starts $velk on the two files (its output in
# $work/velk.log), waits for its frame "Velk FILE_A FILE_B" (titled so once
# the comparison is in), sets window to it and focuses it. What it draws is
# awaited by the caller (awaitBands).
startVelk() {
    "$velk" "$1" "$2" >"$work/velk.log" 2>&1 &
    velkPid=$!
    awaitWindow -v window "Velk $1 $2" "$velkPid" "$work/velk.log"
    focus "$window"
}

# saveComposite FILE: Save composite (Alt+V) through the save dialog, the
# name FILE typed over the offered one, Return; waits until the dialog has
# closed and FILE exists (written once the dialog is gone; awaitBytes then
# checks what it holds).
saveComposite() {
    xdotool key --clearmodifiers alt+v
    awaitWindow -v dialog "Save composite" "$velkPid" "$work/velk.log"
    focus "$dialog"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key --clearmodifiers Return
    awaitGone "Save composite"
    await "a file saved as $1" test -f "$1"
}

# shoot WINDOW FILE: a screenshot of the window as a binary PPM.
shoot() {
    import -window "$1" -depth 8 "$2" 2>/dev/null || fail "no screenshot of window $1"
}

# bands WINDOW COLOUR...: a screenshot's pixel rows in which the middle of the
# window's left half (the text area right of short lines) is wholly one of
# the named colours, a count for each.
bands() {
    local window=$1
    shift
    shoot "$window" "$work/shot.ppm"
    py -m ppm bands "$work/shot.ppm" "$@"
}

# awaitBands WINDOW CONDITION COLOUR...: waits until the window's bands of
# the named colours meet CONDITION, a shell arithmetic expression over the
# colour names ('yellow == 0 && red > 3'); leaves the counts seen last in
# variables of those names.
awaitBands() {
    local window=$1 condition=$2
    shift 2
    await "a screen where $condition ($*)" bandsMeet "$window" "$condition" "$@"
}

bandsMeet() {
    local window=$1 condition=$2 counts colour i=0
    shift 2
    read -r -a counts <<<"$(bands "$window" "$@")"
    seen=
    for colour in "$@"; do
        printf -v "$colour" '%s' "${counts[i]:-0}"
        seen+="$colour ${counts[i]:-0} "
        i=$((i + 1))
    done
    (("$condition"))
}

# awaitClipboard TEXT [TYPE]: waits until the desktop clipboard holds exactly
# TEXT (as TYPE, UTF8_STRING unless given).
awaitClipboard() {
    printf '%s' "$1" >"$work/clipboard.expected"
    await "the clipboard text $(od -An -c "$work/clipboard.expected" | tr -s ' ')" \
        clipboardHolds "${2:-UTF8_STRING}"
}

clipboardHolds() {
    xclip -o -selection clipboard -t "$1" >"$work/clipboard" 2>/dev/null
    seen=$(od -An -c "$work/clipboard" | tr -s ' ')
    cmp -s "$work/clipboard" "$work/clipboard.expected"
}

# awaitBytes FILE EXPECTED: waits until FILE holds the bytes of the file
# EXPECTED.
awaitBytes() {
    await "$1 holding$(od -An -c "$2" | tr -s ' ')" sameBytes "$1" "$2"
}

sameBytes() {
    seen=$(od -An -c "$1" 2>&1 | tr -s ' ')
    cmp -s "$1" "$2"
}

# awaitExit PID: waits for the process to end and sets status to its exit
# status; returns 1 (status empty) if it is still running after
# $awaitSeconds seconds.
awaitExit() {
    local deadline=$((SECONDS + awaitSeconds))
    status=
    while kill -0 "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    wait "$1"
    status=$?
}

# python3 with tests/lib on the module path (for `import ppm`).
py() {
    PYTHONPATH="$xsessionLib${PYTHONPATH:+:$PYTHONPATH}" python3 "$@"
}
