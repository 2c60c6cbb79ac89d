# Shared scaffolding of the end-to-end scripts that drive the real velk on a
# private X server: a scratch folder removed on exit, an Xvfb that picks its
# own display number (-displayfd, so that servers other people run on this
# machine are never touched), windows found by their title with xdotool and
# focused with `windowfocus --sync` (there is no window manager), and
# screenshots read with ImageMagick and tests/lib/ppm.py.
#
# Source it after `set -u`; it defines fail, newWork, privateRuntime,
# startX, awaitWindow, awaitGone, focus, startVelk, shoot, bands, awaitExit
# and py. A script that starts velk keeps its process id in velkPid, so that
# the clean-up on exit ends it too.

xsessionLib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=
xvfbPid=
velkPid=

fail() {
    echo "FAIL: $*" >&2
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

# Our own X server on a free display number; velk is to draw on it. The
# server is taken only once a client can connect to it: one that another
# server starting at the same moment beat to its display, or that is not
# yet serving, is replaced by a new one (three tries).
startX() {
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    for _ in 1 2 3; do
        : >"$work/display"
        exec 3>"$work/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfbPid=$!
        exec 3>&-
        for _ in $(seq 200); do
            [ -s "$work/display" ] && break
            kill -0 "$xvfbPid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -s "$work/display" ]; then
            export DISPLAY=:$(head -n1 "$work/display")
            for _ in $(seq 50); do
                kill -0 "$xvfbPid" 2>/dev/null || break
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

# awaitWindow [-v] VAR TITLE [PID LOG]: waits up to 30 s for a window titled
# exactly TITLE (-v: a visible one) and sets VAR to it. With PID, fails as
# soon as that process ends, showing LOG.
awaitWindow() {
    local visible=
    if [ "$1" = -v ]; then
        visible=--onlyvisible
        shift
    fi
    local var=$1 title=$2 pid=${3:-} log=${4:-} found=
    for _ in $(seq 300); do
        found=$(xdotool search $visible --name "^${title}\$" 2>/dev/null | head -n1)
        [ -n "$found" ] && break
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            fail "ended before the window '$title' opened: $(cat "$log" 2>/dev/null)"
        fi
        sleep 0.1
    done
    [ -n "$found" ] || fail "no window titled '$title'; there are: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' ',')"
    printf -v "$var" '%s' "$found"
}

# Waits up to 10 s until no visible window is titled $1; false if one still is.
awaitGone() {
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

# Gives window $1 the keyboard focus (XTEST keys go to the focused window).
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
}

# startVelk FILE_A FILE_B: starts $velk on the two files (its output in
# $work/velk.log), waits for its frame "Velk FILE_A FILE_B", sets window to
# it and focuses it, then gives it $velkSettle seconds (0.5 unless set) to
# draw.
startVelk() {
    "$velk" "$1" "$2" >"$work/velk.log" 2>&1 &
    velkPid=$!
    awaitWindow -v window "Velk $1 $2" "$velkPid" "$work/velk.log"
    focus "$window"
    sleep "${velkSettle:-0.5}"
}

# saveComposite FILE: Save composite (Alt+V) through the save dialog, the
# name FILE typed over the offered one; fails when no FILE appears.
saveComposite() {
    xdotool key --clearmodifiers alt+v
    awaitWindow dialog "Save composite"
    focus "$dialog"
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key --clearmodifiers Return
    for _ in $(seq 50); do [ -f "$1" ] && break; sleep 0.1; done
    [ -f "$1" ] || fail "nothing saved"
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

# awaitExit PID: waits up to 10 s for the process to end and sets status to
# its exit status; status stays empty if it is still running.
awaitExit() {
    status=
    for _ in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# python3 with tests/lib on the module path (for `import ppm`).
py() {
    PYTHONPATH="$xsessionLib${PYTHONPATH:+:$PYTHONPATH}" python3 "$@"
}
