// The dialog tests run on the window thread of a headless windowing layer.
#include "tests/app/dialog_harness.h"

#include "app/startup.h"
#include "resources/ids.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    installDialogHook();
    // A help instance as start-up makes it, so that Help can be asked for.
    static CHAR title[] = "Velk Help Window";
    static CHAR library[] = "velk.hlp";
    HELPINIT init = {};
    init.cb = sizeof init;
    init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
    init.pszHelpWindowTitle = title;
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = library;
    hwndHelp = WinCreateHelpInstance(hab, &init);
    int status = RUN_ALL_TESTS();
    WinTerminate(hab);
    return status;
}
