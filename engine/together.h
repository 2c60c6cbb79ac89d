// Two pieces of one pass at once: the engine parts a pass where its halves
// touch disjoint entries (File A's lines and File B's, each in cache lines
// of its own), runs one half on a second thread and the other here, and
// goes on when both are done. The results are those of running them one
// after the other, in either order.
#pragma once

#include "platform/base.h"

// Whether this process may run on more than one processor.
bool twoCoresAvailable();

// Runs there(thereArgument) on a second thread while here(hereArgument)
// runs on this one, and returns when both have; when no thread can be had,
// runs them one after the other here.
void runTogether(void (*here)(void *), void *hereArgument, void (*there)(void *), void *thereArgument);
