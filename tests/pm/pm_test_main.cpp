// Runs the windowing tests headless: one anchor block for the process.
#include "platform/pm/pm.h"

#include <gtest/gtest.h>

#include <cstdlib>

HAB testHab = 0;

// Qt and fontconfig keep allocations for the life of the process; leaks are
// looked for in the tests of Velk's Qt-free code instead.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    testHab = WinInitialize(0);
    WinCreateMsgQueue(testHab, 0);
    int status = RUN_ALL_TESTS();
    WinTerminate(testHab);
    return status;
}
