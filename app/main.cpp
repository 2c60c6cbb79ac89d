// Velk's entry point: batch mode when the command line asks for it,
// otherwise the window.
#include "app/batch/batch.h"

#ifdef VELK_WINDOW
#include "app/startup.h"
#endif

#include <cstdio>

static int startWindow(int nameCount, char **names)
{
#ifdef VELK_WINDOW
    return runVelk(nameCount, names);
#else
    (void)nameCount;
    (void)names;
    std::fputs("velk: built without the window; use --composite or --listing\n", stderr);
    return 2;
#endif
}

int main(int argc, char **argv)
{
    int firstName = 1;
    int status = runBatchIfAsked(argc, argv, &firstName);
    if (status >= 0) return status;
    return startWindow(argc - firstName, argv + firstName);
}
