// Matching the repeated lines that stand between two changes: each gap
// between in-order blocks is matched on its own, after ordering has chosen
// the in-order blocks and before the blocks are coloured.
#pragma once

#include "platform/base.h"

// Pairs equal free lines inside every gap (engine/gapmatch.cpp). Needs
// lineHash and the pairs of matching; leaves the in-order blocks, the new
// pairs among them, on the matched background. FALSE (message 601) when
// its scratch memory is refused.
BOOL matchGaps();
