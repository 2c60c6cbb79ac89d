#!/usr/bin/env bash
# The installed layout: `cmake --install` of the build into a private
# prefix, then the installed velk runs batch mode and starts the window
# program from where the installation put it. The window is run with the
# first-paint benchmark aid (VELK_BENCH_FIRST_PAINT=1), which ends it right
# after its first composite is on the screen; QT_QPA_PLATFORM=offscreen.
# Usage: installed.sh path/to/build [path/to/cmake]
set -euo pipefail
build=$1
cmake=${2:-cmake}
work=$(realpath "$(mktemp -d /tmp/velk-installed-XXXXXX)")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
velk="$work/prefix/bin/velk"
[ -x "$velk" ] || fail "no velk in bin: $(cat "$work/install.log")"
# The window program is not a command of its own.
[ ! -e "$work/prefix/bin/velk-window" ] || fail "velk-window was installed in bin"

printf 'same\nold\nend\n' >"$work/a.txt"
printf 'same\nnew\nend\n' >"$work/b.txt"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
cd "$work"

set +e
"$velk" --composite a.txt b.txt >out 2>err
status=$?
set -e
[ "$status" -eq 1 ] || fail "batch status $status: $(cat err)"
printf 'same\nold\nnew\nend\n' >expected
cmp -s expected out || fail "batch composite: $(cat out)"

set +e
VELK_BENCH_FIRST_PAINT=1 timeout 60 "$velk" a.txt b.txt >out 2>err
status=$?
set -e
[ "$status" -eq 0 ] || fail "window status $status: $(cat err)"
grep -q '^velk-first-paint [0-9]' err || fail "the window painted no composite: $(cat err)"
echo "ok: the installed velk ran batch mode and the window"
