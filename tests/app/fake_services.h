// A stand-in for the window thread's services in tests of the name handling and the
// dialogs: problems are recorded instead of shown, and path buffers come
// from the heap at exactly the size asked for, so that the sanitizers catch
// any write past one, and the test can see that every buffer was given back
// with its size, or make the pool run dry.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> problems; // texts given to showProblem, in order
extern int buffersLeft;                   // buffers still to be handed out; -1: no limit

void resetFakeServices();
// Buffers taken and not given back.
size_t buffersOutstanding();
// Gives back with the wrong size count here (and the buffer is not freed).
size_t badFrees();
