// The colour information dialog: for each colour slot the default colour
// (fixed text in the template) beside the colour now in force, as they
// stand when the dialog opens.
#include "services/help.h"

#include "engine/settings.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

// The colour names are indexed 0 to 15; white and black, which Velk keeps
// as the negative indices, are shown under the names of 0 and 7.
static LONG colourNameIndex(LONG colour)
{
    if (colour == CLR_WHITE) return 0;
    if (colour == CLR_BLACK) return 7;
    return colour;
}

MRESULT COLOURINFODLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        for (int slot = 0; slot < COLOUR_SLOTS; slot++) {
            CHAR name[200] = "";
            LONG index = colourNameIndex(settings.colour[slot]);
            // A value no colour has (a damaged profile) shows no name.
            if (index >= 0 && index <= 15)
                WinLoadString(hab, NULLHANDLE, IDS_COLOUR_NAME_FIRST + index, sizeof name, name);
            WinSetDlgItemText(hwnd, IDC_COLOUR_INFO_FIRST + slot, name);
        }
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_ACCEPT) {
            WinDismissDlg(hwnd, 1);
            return 0;
        }
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
