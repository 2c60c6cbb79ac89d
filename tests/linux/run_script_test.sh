#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/run.sh in a small tree of its own, where the package step is a stub
# and "velk" is a program that prints its arguments and exits with the
# status its first argument names: every stage says what it does on
# standard error, standard output carries only velk's, velk's own status
# comes back (1 is no failure of the set-up), and a set-up that fails says
# why, shows the compiler's or CMake's messages and exits 125.
#
#   bash tests/linux/run_script_test.sh SOURCE_DIR
set -u
source=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/velk-run-script-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$work/tree
mkdir -p "$tree/tools" "$tree/app"
cp "$source/tools/run.sh" "$tree/tools/run.sh"
cat >"$tree/tools/install-deps.sh" <<'EOF'
echo "install-deps: nothing missing"
exit "${FAKE_DEPS_STATUS:-0}"
EOF
cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(fake CXX)
if(DEFINED ENV{FAKE_CONFIGURE_FAILS})
  message(FATAL_ERROR "configuring refused on purpose")
endif()
add_subdirectory(app)
EOF
echo 'add_executable(velk main.cpp)' >"$tree/app/CMakeLists.txt"
writeVelk() {
    cat >"$tree/app/main.cpp" <<'EOF'
#include <cstdio>
#include <cstdlib>
int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) std::printf("<%s>", argv[i]);
    std::printf("\n");
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
EOF
}
writeVelk

# Runs the script with the given arguments: its status in $status, its
# standard output and standard error in $work/out and $work/err.
run() {
    VELK_JOBS=2 bash "$tree/tools/run.sh" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
}
expectSetUpDidItsStages() {
    for stage in "checking the packages" "configuring the build" "building with 2 jobs" "starting velk"; do
        grep -q "^run.sh: $stage" "$work/err" || fail "$1: no line for the stage '$stage' in: $(cat "$work/err")"
    done
    grep -q "did not run" "$work/err" && fail "$1: reported as a failed set-up: $(cat "$work/err")"
}

# The first run builds: the steps show, and velk's status 0, 1 and 2 come back.
for velkStatus in 0 1 2; do
    run "$velkStatus" "with space.txt"
    [ "$status" = "$velkStatus" ] || fail "velk exited $velkStatus, run.sh $status: $(cat "$work/err")"
    [ "$(cat "$work/out")" = "<$velkStatus><with space.txt>" ] ||
        fail "standard output is not velk's alone: $(cat "$work/out")"
    expectSetUpDidItsStages "velk status $velkStatus"
done
run 0
grep -q "nothing missing" "$work/err" || fail "the package step's message is not on standard error"

# A compile error: its text shows, the set-up fails with 125 and velk does not run.
rm -rf "$tree/build"
echo '#error broken on purpose' >"$tree/app/main.cpp"
run 0
[ "$status" = 125 ] || fail "a failed build exits $status"
grep -q "broken on purpose" "$work/err" || fail "the compiler's error is not shown: $(cat "$work/err")"
grep -q "^run.sh: the build failed" "$work/err" || fail "no word that the build failed: $(cat "$work/err")"
grep -q "starting velk" "$work/err" && fail "velk started after a failed build"
[ -s "$work/out" ] && fail "a failed build wrote to standard output: $(cat "$work/out")"
writeVelk

# CMake refuses: its message shows.
FAKE_CONFIGURE_FAILS=1 run 0
[ "$status" = 125 ] || fail "a failed configuration exits $status"
grep -q "configuring refused on purpose" "$work/err" || fail "CMake's message is not shown: $(cat "$work/err")"

# The package step fails.
FAKE_DEPS_STATUS=1 run 0
[ "$status" = 125 ] || fail "a failed package step exits $status"
grep -q "^run.sh: installing the packages failed" "$work/err" || fail "no word that the packages failed"
echo "run script: passed"
