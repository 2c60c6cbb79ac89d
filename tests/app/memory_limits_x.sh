#!/bin/bash
# The window program under limits on its address space, on a private X
# server: test_app_memory_limits with the toolkit's X platform, where the
# display connection and the font library take their share of the memory.
# Usage: memory_limits_x.sh TEST_PROGRAM
set -u
. "$(dirname "$0")/../lib/xsession.sh"
program=$1
newWork velk-memory
startX
"$program" || fail "the window did not end as it should at every limit"
