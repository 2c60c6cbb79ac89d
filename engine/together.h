// Pieces of one pass at once: the engine parts a pass where its pieces
// touch disjoint entries (File A's lines and File B's, or ranges of lines,
// each in cache lines of its own but at their ends), runs them on threads
// of their own, and goes on when all are done. The results are those of
// running them one after the other, in any order.
#pragma once

#include "platform/base.h"

// Whether this process may run on more than one processor.
bool twoCoresAvailable();

// The most parts a pass is cut into.
#define MAX_PARTS 8
// How many threads a pass that parts cleanly may run on: all the
// processors but one (which the window's thread may want), two of two,
// at most MAX_PARTS.
int coresForParts();
// Tests set it: the parts coresForParts gives (0: from the processors).
extern int partsWanted;
// Runs step(arguments[k]) for k = 0..count-1 (at most MAX_PARTS), each on
// a thread of its own but the first, which runs here, and returns when all
// have; a part whose thread cannot be had runs here after the first.
void runInParts(void (*step)(void *), void *const *arguments, int count);
