// The dialog tests run on the window thread of a headless windowing layer.
#include "tests/app/dialog_harness.h"

#include "services/services.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    installDialogHook();
    createHelpForTests();
    int status = RUN_ALL_TESTS();
    WinTerminate(hab);
    return status;
}
