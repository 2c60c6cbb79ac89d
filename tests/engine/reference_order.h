// A plain recursive transcription of the composite ordering, kept as the
// reference the engine's linear ordering is compared with. It scans each
// range for its longest run, keeps it, and recurses on both sides: lines
// times nesting depth, and one stack frame per nesting level.
#pragma once

#include "platform/base.h"

// Orders the whole table like the engine's orderComposite (lineCount[2] is
// reset first). Needs stack for one frame per in-order block.
void referenceOrderComposite();
