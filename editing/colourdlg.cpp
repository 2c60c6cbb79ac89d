// The Colour definition dialog. The user picks a colour role in one list and
// its colour in the other; the fifteen samples show every foreground role on
// every background role in the display font while the user chooses. All
// changes go to a working copy that the dialog fills anew each time it
// opens; Set (or a double click or Enter in either list) copies all eight
// slots into Settings at once, Cancel leaves Settings as they were, and
// Defaults puts the built-in colours into the working copy only.
//
// Sample 124 + k shows foreground slot k / 3 on background slot 5 + k % 3,
// so the samples of one slot are found by arithmetic: a foreground slot f
// owns the row 124 + 3f .. 126 + 3f, a background slot 5 + c the column
// 124 + c, 127 + c, ... 136 + c.
#include "editing/dialogs.h"

#include <cstdio>
#include <cstring>

#include "editing/editing.h"
#include "editing/fonts.h"
#include "engine/settings.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/help.h"
#include "services/services.h"

#define COLOUR_CHOICES    16
#define FOREGROUND_SLOTS  5
#define BACKGROUND_SLOTS  3
#define SAMPLE_COUNT      (FOREGROUND_SLOTS * BACKGROUND_SLOTS)
#define POSITION_OF_WHITE 0
#define POSITION_OF_BLACK 7

// The dialog's working copy of Settings' colour slots.
static LONG colourWorkCopy[COLOUR_SLOTS];

// The colour list is indexed like the colour indices, except that position
// 0 stands for CLR_WHITE and 7 for CLR_BLACK, which is how a stored 0 or 7
// is shown (and stored again once chosen).
static LONG colourAtPosition(SHORT position)
{
    if (position == POSITION_OF_WHITE) return CLR_WHITE;
    if (position == POSITION_OF_BLACK) return CLR_BLACK;
    return position;
}

static SHORT positionOfColour(LONG colour)
{
    if (colour == CLR_WHITE) return POSITION_OF_WHITE;
    if (colour == CLR_BLACK) return POSITION_OF_BLACK;
    return colour >= 0 && colour < COLOUR_CHOICES ? (SHORT)colour : LIT_NONE;
}

static SHORT selectedPosition(HWND hwnd, ULONG list)
{
    return (SHORT)SHORT1FROMMR(WinSendDlgItemMsg(hwnd, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
}

static void fillList(HWND hwnd, ULONG list, ULONG firstString, int count)
{
    for (int i = 0; i < count; ++i) {
        CHAR text[200];
        WinLoadString(hab, NULLHANDLE, firstString + i, sizeof text, text);
        WinSendDlgItemMsg(hwnd, list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
    }
}

// Shows the colour of `slot` in the colour list. A value the list has no
// position for (a damaged profile) leaves the list without a selection.
static void showColourOf(HWND hwnd, int slot)
{
    SHORT position = positionOfColour(colourWorkCopy[slot]);
    if (position == LIT_NONE)
        WinSendDlgItemMsg(hwnd, IDC_COLOUR_CHOICES, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
    else
        WinSendDlgItemMsg(hwnd, IDC_COLOUR_CHOICES, LM_SELECTITEM, MPFROMSHORT(position), MPFROMSHORT(TRUE));
}

static HWND sample(HWND hwnd, int k)
{
    return WinWindowFromID(hwnd, IDC_COLOUR_SAMPLE_FIRST + k);
}

// A sample shows a slot as the views paint it: a value that is none of the
// sixteen colours in the slot's default colour.
static void setForeground(HWND hwnd, int k)
{
    int slot = k / BACKGROUND_SLOTS;
    LONG colour = paintColour(colourWorkCopy[slot], slot);
    WinSetPresParam(sample(hwnd, k), PP_FOREGROUNDCOLORINDEX, sizeof(LONG), &colour);
}

static void setBackground(HWND hwnd, int k)
{
    int slot = SLOT_FILE_A_BACK + k % BACKGROUND_SLOTS;
    LONG colour = paintColour(colourWorkCopy[slot], slot);
    WinSetPresParam(sample(hwnd, k), PP_BACKGROUNDCOLORINDEX, sizeof(LONG), &colour);
}

static void colourAllSamples(HWND hwnd)
{
    for (int k = 0; k < SAMPLE_COUNT; ++k) {
        setForeground(hwnd, k);
        setBackground(hwnd, k);
    }
}

// The samples are drawn in the display font; without one they keep the
// template's font.
static void setSampleFont(HWND hwnd)
{
    if (!currentFont) return;
    CHAR nameSize[60];
    std::snprintf(nameSize, sizeof nameSize, "%u.%s", (unsigned)currentFont->pointSize,
                  currentFont->attrs.szFacename);
    for (int k = 0; k < SAMPLE_COUNT; ++k)
        WinSetPresParam(sample(hwnd, k), PP_FONTNAMESIZE, sizeof nameSize, nameSize);
}

// Only the samples that show `slot` change.
static void recolourSamplesOf(HWND hwnd, int slot)
{
    if (slot < FOREGROUND_SLOTS) {
        for (int k = BACKGROUND_SLOTS * slot; k < BACKGROUND_SLOTS * (slot + 1); ++k) setForeground(hwnd, k);
    } else {
        for (int k = slot - SLOT_FILE_A_BACK; k < SAMPLE_COUNT; k += BACKGROUND_SLOTS) setBackground(hwnd, k);
    }
}

static void roleChosen(HWND hwnd)
{
    SHORT slot = selectedPosition(hwnd, IDC_COLOUR_SLOTS);
    if (slot >= 0 && slot < COLOUR_SLOTS) showColourOf(hwnd, slot);
}

static void colourChosen(HWND hwnd)
{
    SHORT slot = selectedPosition(hwnd, IDC_COLOUR_SLOTS);
    SHORT position = selectedPosition(hwnd, IDC_COLOUR_CHOICES);
    if (slot < 0 || slot >= COLOUR_SLOTS || position < 0 || position >= COLOUR_CHOICES) return;
    colourWorkCopy[slot] = colourAtPosition(position);
    recolourSamplesOf(hwnd, slot);
}

static void setColours(HWND hwnd)
{
    std::memcpy(settings.colour, colourWorkCopy, sizeof colourWorkCopy);
    WinDismissDlg(hwnd, 1);
}

static void restoreDefaults(HWND hwnd)
{
    std::memcpy(colourWorkCopy, defaultColour, sizeof colourWorkCopy);
    roleChosen(hwnd);
    colourAllSamples(hwnd);
}

MRESULT SETCOLOURSPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        if (hwndHelp) WinAssociateHelpInstance(hwndHelp, hwnd);
        std::memcpy(colourWorkCopy, settings.colour, sizeof colourWorkCopy);
        fillList(hwnd, IDC_COLOUR_SLOTS, IDS_SLOT_NAME_FIRST, COLOUR_SLOTS);
        // The colour list is still empty here: selecting the role finds no
        // colour to select yet.
        WinSendDlgItemMsg(hwnd, IDC_COLOUR_SLOTS, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        fillList(hwnd, IDC_COLOUR_CHOICES, IDS_COLOUR_NAME_FIRST, COLOUR_CHOICES);
        showColourOf(hwnd, 0);
        colourAllSamples(hwnd);
        setSampleFont(hwnd);
        return 0;
    case WM_CONTROL:
        switch (SHORT2FROMMP(mp1)) {
        case LN_SELECT:
            if (SHORT1FROMMP(mp1) == IDC_COLOUR_SLOTS) roleChosen(hwnd);
            if (SHORT1FROMMP(mp1) == IDC_COLOUR_CHOICES) colourChosen(hwnd);
            break;
        case LN_ENTER: setColours(hwnd); break;
        }
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_ACCEPT: setColours(hwnd); break;
        case DID_DISMISS: WinDismissDlg(hwnd, 0); break;
        case IDC_COLOUR_DEFAULTS: restoreDefaults(hwnd); break;
        case DID_HELPBUTTON: showExtendedHelp(); break;
        }
        return 0;
    case HM_INFORM: showColourInformation(); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG defineColours(HWND frame)
{
    return WinDlgBox(HWND_DESKTOP, frame, SETCOLOURSPROC, NULLHANDLE, IDD_COLOURS, nullptr);
}
