// Help as every Velk window and dialog gives it: the Help push button shows
// the extended help of the panel in force, and the help window's colour
// information link (HM_INFORM) opens the Colour information dialog.
#include "services/help.h"

#include "resources/ids.h"
#include "services/services.h"

void showExtendedHelp()
{
    // Without a help instance (no help library found) Help does nothing.
    if (hwndHelp) WinSendMsg(hwndHelp, HM_EXT_HELP, 0, 0);
}

void showColourInformation()
{
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, COLOURINFODLGPROC, NULLHANDLE, IDD_COLOUR_INFO, nullptr);
}
