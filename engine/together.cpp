// Two halves of a pass on two threads (engine/together.h).
#include "engine/together.h"

#include "platform/system/dos.h"

// What the second thread runs; only one pass runs together at a time (the
// worker's, or a direct run's).
static void (*thereFunction)(void *);
static void *thereArgument;

static void runThere(ULONG)
{
    thereFunction(thereArgument);
}

bool twoCoresAvailable()
{
    static ULONG processors = 0;
    if (processors == 0 && DosQuerySysInfo(QSV_PROCESSORS, QSV_PROCESSORS, &processors, sizeof processors) != NO_ERROR)
        processors = 1;
    return processors > 1;
}

void runTogether(void (*here)(void *), void *hereArgument, void (*there)(void *), void *argument)
{
    thereFunction = there;
    thereArgument = argument;
    TID tid = 0;
    bool started = DosCreateThread(&tid, runThere, 0, 0, 0) == NO_ERROR;
    here(hereArgument);
    if (started)
        DosWaitThread(&tid, DCWW_WAIT);
    else
        there(argument);
}
