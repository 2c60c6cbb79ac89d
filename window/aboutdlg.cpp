// The About dialog: Velk's name and four lines about it, all in the
// template.
#include "window/dialogs.h"

#include "resources/ids.h"

MRESULT ABOUTDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_ACCEPT) {
        WinDismissDlg(hwnd, 1);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
