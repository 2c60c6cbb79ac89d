#!/usr/bin/env bash
# velk, the program users start, links no Qt: its ELF file names no Qt
# library among the ones it needs, and everything the loader maps for it
# (ldd: the libraries it needs and theirs in turn) is the C and C++ runtime,
# or a sanitizer's runtime in a sanitizer build.
# Usage: links_no_qt.sh path/to/velk [path/to/velk-window]
# With the window program given, the same reading must find Qt in it, which
# shows that the check sees Qt where it is.
set -euo pipefail
velk=$1
window=${2:-}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }

direct=$(needed "$velk")
grep -q '^libc\.so' <<<"$direct" || fail "readelf found no libc among what $velk needs: $direct"
if grep -i 'qt' <<<"$direct"; then fail "$velk needs Qt"; fi

loaded=$(ldd "$velk")
while read -r name _; do
    case $name in
    linux-vdso.so.* | ld-linux*.so.* | /lib*/ld-linux*.so.* | libc.so.* | libm.so.* | libstdc++.so.* | \
        libgcc_s.so.* | libpthread.so.* | libdl.so.* | librt.so.* | libasan.so.* | libubsan.so.* | libtsan.so.*) ;;
    *) fail "$velk loads $name, which batch mode does not use" ;;
    esac
done <<<"$loaded"

if [ -n "$window" ]; then
    grep -q '^libQt6Widgets\.so' <<<"$(needed "$window")" || fail "no Qt found in $window"
    grep -q 'libQt6Core\.so' <<<"$(ldd "$window")" || fail "ldd shows no Qt in $window"
fi
echo "velk needs: $(tr '\n' ' ' <<<"$direct")"
