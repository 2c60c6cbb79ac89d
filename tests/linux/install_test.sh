#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR and checks what a desktop
# needs: the programs, the help file, a desktop entry and AppStream metainfo
# that the standard validators accept, the icon as SVG and in every hicolor
# size under the entry's icon name, a man page that man renders without
# warnings, bash and zsh completion, the licence and the change log.
set -u
build=$1
work=$(mktemp -d /tmp/velk-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

id=io.github.velk.Velk
DESTDIR=$work cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
root=$work/usr

[ -x "$root/bin/velk" ] || fail "no bin/velk"
[ -f "$root/share/velk/velk.hlp" ] || fail "no help file"
"$root/bin/velk" --version | grep -q '^velk [0-9]' || fail "installed velk --version"

desktop=$root/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "desktop entry: $(cat "$work/desktop.log")"
grep -qx 'Exec=velk %F' "$desktop" || fail "desktop entry: Exec"
grep -qx 'Icon=io.github.velk.Velk' "$desktop" || fail "desktop entry: Icon"
grep -qx 'Categories=Qt;Development;' "$desktop" || fail "desktop entry: Categories"
grep -qx 'Keywords=diff;compare;merge;' "$desktop" || fail "desktop entry: Keywords"
# Wayland finds the entry by the name the program gives itself.
# The window is the program velk hands over to, installed beside it in libexec.
window=$root/libexec/velk/velk-window
[ -x "$window" ] || fail "no window program $window"
grep -aq "$id" "$window" || fail "the window program does not name its desktop entry $id"

metainfo=$root/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "metainfo: $(cat "$work/appstream.log")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo: launchable"
grep -q '@PROJECT_VERSION@' "$metainfo" && fail "metainfo: version not filled in"

icons=$root/share/icons/hicolor
grep -q '<svg' "$icons/scalable/apps/$id.svg" || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    python3 - "$png" "$size" <<'PY' || fail "$png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n' and data[12:16] == b'IHDR'
width, height = struct.unpack('>II', data[16:24])
assert width == height == int(sys.argv[2]), (width, height)
PY
done

man=$root/share/man/man1/velk.1.gz
[ -f "$man" ] || fail "no man page $man"
gzip -t "$man" || fail "$man is not gzip"
MANWIDTH=80 LC_ALL=C man --warnings -l "$man" >"$work/man.txt" 2>"$work/man.err" || fail "man -l failed"
[ -s "$work/man.err" ] && fail "man -l warns: $(cat "$work/man.err")"
for text in 'velk - compare two text files' '--label=TEXT' 'standard input' 'git difftool -t velk' \
    "git difftool -y -x 'velk --listing'" 'Copyright (C) 2026 the Velk developers' 'NO WARRANTY' \
    'diff(1), git-difftool(1)' NO_COLOR POSIXLY_CORRECT XDG_CONFIG_HOME VELK_DEBUG \
    'Save composite (File menu)' 'Alt+Down, F7' 'Delete, Alt+Delete'; do
    grep -qF -- "$text" "$work/man.txt" || fail "man page lacks '$text'"
done
for section in 'USE WITH GIT' 'EXIT STATUS' ENVIRONMENT KEYS FILES COPYRIGHT 'SEE ALSO'; do
    grep -qx "$section" "$work/man.txt" || fail "man page has no section $section"
done
# The git recipe once, its command on one line: no line of it broken off
# into a paragraph of its own.
recipe=$(grep -c 'git config difftool.velk.cmd' "$work/man.txt")
[ "$recipe" = 1 ] || fail "man page gives the git config command $recipe times"
grep -qF "git config difftool.velk.cmd 'velk -L \"a/\$MERGED\" -L \"b/\$MERGED\" \"\$LOCAL\" \"\$REMOTE\"'" \
    "$work/man.txt" || fail "man page: the git config command is not on one line"
grep -n '\\$' "$work/man.txt" && fail "man page has a line continued with a backslash"

doc=$root/share/doc/velk
grep -q '^MIT License' "$doc/copyright" || fail "no licence in $doc/copyright"
gzip -dc "$doc/changelog.gz" | head -1 | grep -q '^velk ([0-9]' || fail "no change log in $doc/changelog.gz"

completion=$root/share/bash-completion/completions/velk
[ -f "$completion" ] || fail "no bash completion"
result=$(bash -c '
    source "$1"
    complete -p velk >/dev/null || exit 1
    COMP_WORDS=(velk --lab); COMP_CWORD=1; _velk; echo "${COMPREPLY[*]}"
    COMP_WORDS=(velk -L x --color=ne); COMP_CWORD=3; _velk; echo "${COMPREPLY[*]}"
    COMP_WORDS=(velk a.txt --com); COMP_CWORD=2; _velk; echo "${COMPREPLY[*]}"
    COMP_WORDS=(velk -- --com); COMP_CWORD=2; _velk; echo "[${COMPREPLY[*]}]"
' _ "$completion") || fail "completion does not load"
[ "$result" = $'--label\nnever\n--composite\n[]' ] || fail "completion gave: $result"
zsh=$root/share/zsh/vendor-completions/_velk
[ -f "$zsh" ] || fail "no zsh completion"
head -1 "$zsh" | grep -qx '#compdef velk' || fail "$zsh does not start with #compdef velk"
echo "install: passed"
