// Batch mode: compares two files without a window and writes the result to
// standard output.
#pragma once

// Looks at the command line. When it holds a batch option (or --help,
// --version, or something that is not a valid command line) batch mode runs
// and the exit status is returned (0 equal, 1 different, 2 trouble).
// Otherwise returns -1 and sets *firstName to the index in argv of the first
// file name (past a "--"), for the window to take the names from there.
int runBatchIfAsked(int argc, char **argv, int *firstName);
