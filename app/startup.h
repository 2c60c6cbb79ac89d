// Velk's window program: start-up, the run on the command line's file names
// and shutdown. The services it sets up for the window thread are in
// services/services.h.
#pragma once

// Set by tests that run Velk several times in one process: the end waits
// for the comparison worker, so that no run's worker outlives its run.
extern bool waitForWorkerAtEnd;

// Runs the window program on the file names of the command line (`nameCount`
// names in `names`; only the first two are looked at) and returns the exit
// status.
int runVelk(int nameCount, char **names);
