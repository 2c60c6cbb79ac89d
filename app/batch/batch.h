// Batch mode: compares two files without a window and writes the result to
// standard output.
#pragma once

// Looks at the command line. When it holds a batch option (or --help,
// --version, or something that is not a valid command line) batch mode runs
// and the exit status is returned (0 equal, 1 different, 2 trouble).
// Otherwise returns -1 and sets *firstName to the index in argv of the first
// file name (past a "--"), for the window to take the names from there.
int runBatchIfAsked(int argc, char **argv, int *firstName);

// What runBatchIfAsked returns, instead of writing the reason to standard
// error, for a bad command line without a batch option when standard error
// is not a terminal: the user started the window (a desktop entry running
// `velk %F` with three files selected, say) and would never see standard
// error. The window program then writes the reason there
// (reportBatchUsage) and shows it in its problem box as well.
#define BATCH_USAGE_FOR_WINDOW (-2)
// The reason of that bad command line (one line, no program name).
const char *batchUsageProblem(void);
// Writes a bad command line's reason to standard error as batch mode does;
// returns the exit status 2.
int reportBatchUsage(const char *problem);
