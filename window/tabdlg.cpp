// The Tab setting dialog: how many blanks a tab character stands for on
// screen, 0 to 511. OK stores the spin button's value when it is valid;
// Cancel and Escape change nothing.
#include "window/dialogs.h"

#include "engine/settings.h"
#include "resources/ids.h"
#include "services/help.h"

#define TAB_WIDTH_MIN 0
#define TAB_WIDTH_MAX 511

MRESULT TABDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinSendDlgItemMsg(hwnd, IDC_TAB_WIDTH, SPBM_SETLIMITS, MPFROMLONG(TAB_WIDTH_MAX),
                          MPFROMLONG(TAB_WIDTH_MIN));
        WinSendDlgItemMsg(hwnd, IDC_TAB_WIDTH, SPBM_SETCURRENTVALUE, MPFROMLONG(settings.tabWidth), 0);
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_ACCEPT: {
            // Typed text that is no valid value within the limits is not
            // taken: the spin button keeps its last valid value.
            LONG value = settings.tabWidth;
            WinSendDlgItemMsg(hwnd, IDC_TAB_WIDTH, SPBM_QUERYVALUE, MPFROMP(&value),
                              MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
            if (value >= TAB_WIDTH_MIN && value <= TAB_WIDTH_MAX) settings.tabWidth = value;
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        case DID_HELPBUTTON: showExtendedHelp(); return 0;
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
