// The Find dialog: a text, Match case, Whole word, Regular expression, Next
// and Previous, Close and Help. It is modeless: made from its template the
// first time Ctrl+F (or Find...) asks for it, then shown and hidden, so that
// its text and check boxes stay
// while the user goes on working in the main window. Enter in the dialog is
// Next (the default button), Shift+Enter in the text is Previous; Escape
// and Close hide it. The searches themselves run in the main window.
#include "window/find.h"

#include <cstdio>
#include <cstring>

#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

HWND hwndFind = NULLHANDLE;
static HWND findClient = NULLHANDLE; // the main window the searches run in
static PFNWP entryFieldProc = nullptr;

// The text field's subclass: Shift+Enter searches backwards.
static MRESULT FINDENTRYPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR) {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT key = SHORT2FROMMP(mp2);
        if ((flags & KC_VIRTUALKEY) && (flags & KC_SHIFT) && (key == VK_ENTER || key == VK_NEWLINE)) {
            if (!(flags & KC_KEYUP))
                WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_COMMAND, MPFROMSHORT(IDC_FIND_PREVIOUS),
                           MPFROM2SHORT(CMDSRC_OTHER, TRUE));
            return MRFROMLONG(TRUE);
        }
    }
    if (entryFieldProc) return entryFieldProc(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static void hideFindDialog(HWND hwnd)
{
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE);
    if (findClient && WinIsWindow(hab, findClient)) {
        WinSetWindowPos(WinQueryWindow(findClient, QW_PARENT), NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, findClient);
    }
}

// The check boxes and the choices they stand for.
static const struct {
    USHORT id;
    BOOL *choice;
} checkBoxes[] = {
    {IDC_FIND_MATCH_CASE, &findMatchCase},
    {IDC_FIND_WHOLE_WORD, &findWholeWord},
    {IDC_FIND_EXPRESSION, &findExpression},
};

static BOOL isChecked(HWND hwnd, USHORT id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, 0, 0)) != 0;
}

// Takes the text and the check boxes from the dialog and searches.
static void searchFromDialog(HWND hwnd, LONG direction)
{
    WinQueryDlgItemText(hwnd, IDC_FIND_TEXT, sizeof findText, findText);
    for (const auto &box : checkBoxes) *box.choice = isChecked(hwnd, box.id);
    if (findClient && WinIsWindow(hab, findClient)) startFind(findClient, direction);
}

MRESULT FINDDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        WinSendDlgItemMsg(hwnd, IDC_FIND_TEXT, EM_SETTEXTLIMIT, MPFROMSHORT(FIND_TEXT_CHARS), 0);
        WinSetDlgItemText(hwnd, IDC_FIND_TEXT, findText);
        for (const auto &box : checkBoxes)
            WinSendDlgItemMsg(hwnd, box.id, BM_SETCHECK, MPFROMSHORT(*box.choice ? 1 : 0), 0);
        PFNWP previous = WinSubclassWindow(WinWindowFromID(hwnd, IDC_FIND_TEXT), FINDENTRYPROC);
        if (previous && previous != FINDENTRYPROC) entryFieldProc = previous;
        return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
        // A check box changes only when its owner changes it.
        if (SHORT2FROMMP(mp1) == BN_CLICKED)
            for (const auto &box : checkBoxes)
                if (SHORT1FROMMP(mp1) == box.id)
                    WinSendDlgItemMsg(hwnd, box.id, BM_SETCHECK, MPFROMSHORT(!isChecked(hwnd, box.id)), 0);
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDC_FIND_NEXT: searchFromDialog(hwnd, 1); return 0;
        case IDC_FIND_PREVIOUS: searchFromDialog(hwnd, -1); return 0;
        case DID_HELPBUTTON:
            if (hwndHelp)
                WinSendMsg(hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(PANEL_FIND), MPFROMSHORT(HM_RESOURCEID));
            return 0;
        case DID_DISMISS: hideFindDialog(hwnd); return 0;
        }
        return 0;
    case WM_CLOSE: hideFindDialog(hwnd); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The dialog first opens at the top right of the main window, clear of the
// middle, where the found line is centred.
static void placeFindDialog(HWND hwndFrame)
{
    SWP frame, dialog;
    if (!WinQueryWindowPos(hwndFrame, &frame) || !WinQueryWindowPos(hwndFind, &dialog)) return;
    LONG margin = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG x = frame.x + frame.cx - dialog.cx - margin;
    LONG y = frame.y + frame.cy - dialog.cy - 2 * margin;
    WinSetWindowPos(hwndFind, NULLHANDLE, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_MOVE);
}

void showFindDialog(HWND hwndClient)
{
    findClient = hwndClient;
    if (!hwndFind) {
        HWND hwndFrame = WinQueryWindow(hwndClient, QW_PARENT);
        hwndFind = WinLoadDlg(HWND_DESKTOP, hwndFrame, FINDDLGPROC, NULLHANDLE, IDD_FIND, nullptr);
        if (!hwndFind) return;
        placeFindDialog(hwndFrame);
    }
    WinSetWindowPos(hwndFind, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndFind, IDC_FIND_TEXT));
}

BOOL findDialogShown(void)
{
    SWP swp;
    return hwndFind && WinQueryWindowPos(hwndFind, &swp) && (swp.fl & SWP_SHOW);
}

void setFindNoteWith(ULONG stringId, PCSZ detail)
{
    if (!hwndFind) return;
    CHAR note[FIND_TEXT_BYTES + 400] = "";
    if (stringId) {
        WinLoadString(hab, NULLHANDLE, stringId, 200, note);
        size_t length = std::strlen(note);
        if (length > 0 && note[length - 1] == ' ')
            std::snprintf(note + length, sizeof note - length, "%s", detail);
    }
    WinSetDlgItemText(hwndFind, IDC_FIND_NOTE, note);
}

void setFindNote(ULONG stringId)
{
    setFindNoteWith(stringId, findText);
}

void destroyFindDialog(void)
{
    if (hwndFind) WinDestroyWindow(hwndFind);
    hwndFind = NULLHANDLE;
    findClient = NULLHANDLE;
}
