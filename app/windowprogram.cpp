// The window program's run on its command line, as `velk` hands it over:
// batch mode when a batch option asks for it (the command line is read
// exactly as `velk` reads it), else the window on the file names.
//
// A bad command line without a batch option comes here only when standard
// error is not a terminal (BATCH_USAGE_FOR_WINDOW): Velk was started from a
// desktop entry or a file manager (`velk %F` with three files selected), and
// nobody reads standard error. The reason still goes there, as batch mode
// writes it, and into the problem box as well; the status is 2 either way.
#include "app/batch/batch.h"
#include "app/startup.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"

#include <cstdio>

static int showCommandLineProblem(const char *problem)
{
    int status = reportBatchUsage(problem);
    CHAR text[800];
    LONG length = WinLoadString(NULLHANDLE, NULLHANDLE, IDS_BAD_COMMAND_LINE, 201, text);
    std::snprintf(text + length, sizeof text - (size_t)length, "%s", problem);
    showProblemBeforeStart(text);
    return status;
}

int runWindowProgram(int argc, char **argv)
{
    int firstName = 1;
    int status = runBatchIfAsked(argc, argv, &firstName);
    if (status == BATCH_USAGE_FOR_WINDOW) return showCommandLineProblem(batchUsageProblem());
    if (status >= 0) return status;
    return runVelk(argc - firstName, argv + firstName);
}
