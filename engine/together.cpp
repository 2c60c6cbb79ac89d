// Pieces of a pass on threads of their own (engine/together.h).
#include "engine/together.h"

#include "platform/system/dos.h"

static ULONG processorCount()
{
    static ULONG processors = 0;
    if (processors == 0 &&
        DosQuerySysInfo(QSV_PROCESSORS, QSV_PROCESSORS, &processors, sizeof processors) != NO_ERROR)
        processors = 1;
    return processors;
}

bool twoCoresAvailable()
{
    return processorCount() > 1;
}

int partsWanted = 0;

int coresForParts()
{
    if (partsWanted > 0) return partsWanted < MAX_PARTS ? partsWanted : MAX_PARTS;
    ULONG processors = processorCount();
    // All cores but one, which the window's thread may want; two of two.
    if (processors <= 2) return (int)processors;
    return processors - 1 < MAX_PARTS ? (int)processors - 1 : MAX_PARTS;
}

// What the threads of a pass run; only one pass runs in parts at a time
// (the worker's, or a direct run's).
static void (*partStep)(void *);
static void *const *partArguments;

static void runPartThere(ULONG k)
{
    partStep(partArguments[k]);
}

void runInParts(void (*step)(void *), void *const *arguments, int count)
{
    partStep = step;
    partArguments = arguments;
    TID tids[MAX_PARTS] = {};
    bool started[MAX_PARTS] = {};
    for (int k = 1; k < count && k < MAX_PARTS; k++)
        started[k] = DosCreateThread(&tids[k], runPartThere, (ULONG)k, 0, 0) == NO_ERROR;
    step(arguments[0]);
    for (int k = 1; k < count && k < MAX_PARTS; k++) {
        if (started[k])
            DosWaitThread(&tids[k], DCWW_WAIT);
        else
            step(arguments[k]);
    }
}
