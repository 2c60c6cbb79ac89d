// Velk's window program: start-up, the run on the command line's file names
// and shutdown. The services it sets up for the window thread are in
// services/services.h.
#pragma once

// Set by tests that run Velk several times in one process: the end waits
// for the comparison worker, so that no run's worker outlives its run.
extern bool waitForWorkerAtEnd;

// The window program's run on its command line (argv as `velk` got it):
// batch mode when a batch option asks for it, otherwise the window on the
// file names. A bad command line is said on standard error and, when that
// is no terminal, in the problem box as well. Returns the exit status.
// (app/windowprogram.cpp)
int runWindowProgram(int argc, char **argv);

// Shows `text` in the problem box before anything else of the window is
// made, when there is a display; the toolkit is taken down again after.
// FALSE when no box could be shown.
int showProblemBeforeStart(const char *text);

// Runs the window program on the file names of the command line (`nameCount`
// names in `names`; only the first two are looked at) and returns the exit
// status.
int runVelk(int nameCount, char **names);
