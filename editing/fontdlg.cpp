// The Set Font Used dialog. The list shows every entry of fontList as "face
// size", in the list's own order, with currentFont highlighted. Highlighting
// an entry shows the word "Sample" in its face and size and sets the Bold
// switch from the entry's own selection flags; switching Bold changes the
// entry at once, so the flag stays with the entry whether the dialog ends
// with Set or Cancel (the current font's text turns bold at the next
// repaint). Set makes the highlighted entry the current font.
#include "editing/dialogs.h"

#include <cstdio>

#include "editing/editing.h"
#include "editing/fonts.h"
#include "resources/ids.h"
#include "services/help.h"
#include "services/services.h"

// The entry highlighted while the dialog is open, or nullptr (empty list).
static FontChoice *highlightedFont;

// The entry `steps` along the list from its first, or nullptr.
static FontChoice *entryAt(LONG steps)
{
    FontChoice *entry = fontList;
    while (entry && steps-- > 0) entry = entry->next;
    return entry;
}

static void fillList(HWND hwnd)
{
    CHAR text[FACESIZE + 16];
    for (FontChoice *entry = fontList; entry; entry = entry->next) {
        std::snprintf(text, sizeof text, "%s %u", entry->attrs.szFacename, (unsigned)entry->pointSize);
        WinSendDlgItemMsg(hwnd, IDC_FONT_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
    }
}

static SHORT positionOf(const FontChoice *wanted)
{
    SHORT position = 0;
    for (FontChoice *entry = fontList; entry; entry = entry->next, ++position)
        if (entry == wanted) return position;
    return 0;
}

static void showHighlighted(HWND hwnd)
{
    SHORT selected = (SHORT)SHORT1FROMMR(
        WinSendDlgItemMsg(hwnd, IDC_FONT_LIST, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
    if (selected == LIT_NONE) return;
    highlightedFont = entryAt(selected);
    if (!highlightedFont) return;
    BOOL bold = (highlightedFont->attrs.fsSelection & FATTR_SEL_BOLD) != 0;
    WinSendDlgItemMsg(hwnd, IDC_FONT_BOLD, BM_SETCHECK, MPFROMSHORT(bold), 0);
    CHAR nameSize[60];
    std::snprintf(nameSize, sizeof nameSize, "%u.%s", (unsigned)highlightedFont->pointSize,
                  highlightedFont->attrs.szFacename);
    WinSetPresParam(WinWindowFromID(hwnd, IDC_FONT_SAMPLE), PP_FONTNAMESIZE, sizeof nameSize, nameSize);
}

// The Bold check box is a plain one: its state changes here only, together
// with the entry's flag, so the two always agree.
static void switchBold(HWND hwnd)
{
    if (!highlightedFont) return;
    highlightedFont->attrs.fsSelection ^= FATTR_SEL_BOLD;
    BOOL checked = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_FONT_BOLD, BM_QUERYCHECK, 0, 0));
    WinSendDlgItemMsg(hwnd, IDC_FONT_BOLD, BM_SETCHECK, MPFROMSHORT(!checked), 0);
}

static void setFont(HWND hwnd)
{
    currentFont = highlightedFont;
    WinDismissDlg(hwnd, 1);
}

MRESULT FONTSDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        if (hwndHelp) WinAssociateHelpInstance(hwndHelp, hwnd);
        highlightedFont = nullptr;
        fillList(hwnd);
        WinSendDlgItemMsg(hwnd, IDC_FONT_LIST, LM_SELECTITEM, MPFROMSHORT(positionOf(currentFont)),
                          MPFROMSHORT(TRUE));
        highlightedFont = currentFont;
        return 0;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDC_FONT_LIST) {
            if (SHORT2FROMMP(mp1) == LN_SELECT) showHighlighted(hwnd);
            // A double click or Enter on a font chooses it, as in the
            // colour dialog's lists.
            if (SHORT2FROMMP(mp1) == LN_ENTER) setFont(hwnd);
        } else if (SHORT2FROMMP(mp1) == BN_CLICKED) {
            switchBold(hwnd);
        }
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_ACCEPT: setFont(hwnd); break;
        case DID_DISMISS: WinDismissDlg(hwnd, 0); break;
        case DID_HELPBUTTON: showExtendedHelp(); break;
        }
        return 0;
    case HM_INFORM: showColourInformation(); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG setFontUsed(HWND frame)
{
    return WinDlgBox(HWND_DESKTOP, frame, FONTSDLGPROC, NULLHANDLE, IDD_FONT, nullptr);
}
