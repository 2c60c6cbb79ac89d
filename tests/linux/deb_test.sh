#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of a build tree: `cpack -G DEB` makes it (into a
# temporary folder, the build tree untouched); it must hold exactly the
# files and links `cmake --install` puts into a DESTDIR, name in its Depends
# line the package of every Qt 6 library the window program loads (as
# dpkg-shlibdeps finds them) and the shared C++ runtime, carry a change log entry for this version, and
# lintian, where installed, must report no error.
#
#   bash tests/linux/deb_test.sh BUILD_TREE
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/velk-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool (tools/install-deps.sh installs dpkg-dev)"; exit 77; }
done

# With Ninja, cpack installs what is built and builds nothing itself.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: $(ls "$work/out")"
deb=${debs[0]}

# What the package holds, against what an installation into /usr puts in
# place: regular files and symbolic links, by path.
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
(cd "$work/root" && find . ! -type d | sed 's|^\./|/|' | sort) >"$work/installed"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$work/packaged"
[ -s "$work/installed" ] || fail "cmake --install put nothing in place"
grep -qx /usr/bin/velk "$work/packaged" || fail "the package has no /usr/bin/velk: $(cat "$work/packaged")"
cmp -s "$work/installed" "$work/packaged" ||
    fail "the package and the installation differ (< installed only, > packaged only):
$(diff "$work/installed" "$work/packaged")"

# The Depends line: every Qt 6 library the window program is linked
# against, by the package dpkg says it comes from.
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || fail "the package has no Depends line"
window=$work/root/usr/libexec/velk/velk-window
qtNeeded=$(readelf -d "$window" | sed -n 's/.*(NEEDED).*\[\(libQt6.*\)\]$/\1/p')
[ -n "$qtNeeded" ] || fail "$window needs no Qt 6 library"
for name in $qtNeeded; do
    library=$(ldd "$window" | awk -v name="$name" '$1 == name { print $3 }')
    [ -f "$library" ] || fail "ldd does not find $name for $window"
    package=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "$package" ] || package=$(dpkg -S "$library" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "$package" ] || fail "dpkg knows no package of $library"
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package (of $library): $depends"
done
grep -qE '(^|, )libstdc\+\+6( |,|$)' <<<"$depends" || fail "Depends lacks libstdc++6: $depends"
# velk links the C++ runtime in (and loads libc and its loader alone), unless the tree asks
# for the shared runtime; either way the Depends line holds what it loads.
needed=$(readelf -d "$work/root/usr/bin/velk" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
if grep -q '^VELK_STATIC_RUNTIME:BOOL=OFF$' "$build/CMakeCache.txt"; then
    grep -q '^libstdc++\.so' <<<"$needed" || fail "/usr/bin/velk does not load the shared libstdc++"
else
    others=$(grep -vE '^(libc\.so\.6|ld-linux.*\.so\.[0-9]+)$' <<<"$needed")
    [ -z "$others" ] || fail "/usr/bin/velk loads more than libc: $(echo $others)"
fi
grep -qE '(^|, )libc6( |,|$)' <<<"$depends" || fail "Depends lacks libc6: $depends"

# The change log's entry names the package's version.
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velk/changelog.gz | gzip -dc | head -1 |
    grep -qF "velk ($version)" || fail "the change log has no entry for $version"

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
fi
echo "deb: passed ($(basename "$deb"), Depends: $depends)"
