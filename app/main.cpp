// Velk's entry point: batch mode when the command line asks for it,
// otherwise the window.
#include "app/batch/batch.h"

#include <cstdio>

static int startWindow(int nameCount, char **names)
{
    (void)nameCount;
    (void)names;
    std::fputs("velk: the window is not available yet; use --composite or --listing\n", stderr);
    return 2;
}

int main(int argc, char **argv)
{
    int firstName = 1;
    int status = runBatchIfAsked(argc, argv, &firstName);
    if (status >= 0)
        return status;
    return startWindow(argc - firstName, argv + firstName);
}
