/*
 * Runs test scripts inside modal dialogs. Once installDialogHook has registered hook, runDialog
 * blocks in WinDlgBox while hook takes the script queued for that id, runs it and cancels whatever
 * it leaves open. Scripts reach the controls through the helpers below. The script map and the
 * list of opened ids are not cleared here, so leftovers carry over to the next test.
 */
#include "tests/app/dialog_harness.h"

#include "resources/ids.h"
#include "services/services.h"

std::map<ULONG, DialogScript> dialogScripts;
std::vector<ULONG> dialogsOpened;
static bool stillOpen(HWND dialog);

static void hook(HWND dialog, ULONG id)
{
    dialogsOpened.push_back(id);
    auto found = dialogScripts.find(id);
    if (found == dialogScripts.end()) {
        cancelDialog(dialog);
        return;
    }
    // Moved out and erased before the call, so the script may queue another for the same id while
    // it runs.
    DialogScript script = std::move(found->second);
    dialogScripts.erase(found);
    script(dialog);
    pmtestProcessEvents();
    // A dialog the script left open is cancelled, so a test that expected
    // it to end fails instead of waiting for ever.
    cancelDialog(dialog);
}

void installDialogHook()
{
    pmtestSetDialogHook(hook);
}

void createHelpForTests()
{
    static CHAR title[] = "Velk Help Window";
    static CHAR library[] = "velk.hlp";
    HELPINIT init = {};
    init.cb = sizeof init;
    init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
    init.pszHelpWindowTitle = title;
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = library;
    hwndHelp = WinCreateHelpInstance(hab, &init);
}

ULONG runDialog(PFNWP proc, ULONG id)
{
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, proc, NULLHANDLE, id, nullptr);
}

std::string controlText(HWND dialog, ULONG id)
{
    // Zero-filled, so a query that writes nothing gives an empty string; longer texts are cut to
    // fit.
    std::vector<char> buffer(8192, '\0');
    WinQueryDlgItemText(dialog, id, (LONG)buffer.size(), buffer.data());
    return buffer.data();
}

std::vector<std::string> listItems(HWND dialog, ULONG id)
{
    std::vector<std::string> items;
    SHORT count = (SHORT)SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, LM_QUERYITEMCOUNT, 0, 0));
    for (SHORT i = 0; i < count; i++) {
        char text[4096] = "";
        WinSendDlgItemMsg(dialog, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
        items.push_back(text);
    }
    return items;
}

bool selectItem(HWND dialog, ULONG id, const std::string &item)
{
    std::vector<std::string> items = listItems(dialog, id);
    // Whole texts are compared, and the first duplicate wins: asking for "b" in a, b, b selects
    // index 1.
    for (size_t i = 0; i < items.size(); i++) {
        if (items[i] == item) {
            WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
            return true;
        }
    }
    return false;
}

void enterItem(HWND dialog, ULONG id)
{
    WinSendMsg(dialog, WM_CONTROL, MPFROM2SHORT(id, LN_ENTER), MPFROMHWND(WinWindowFromID(dialog, id)));
}

void pressKeyIn(HWND dialog, ULONG id, USHORT vk)
{
    // The focus arrives through the event loop; the key must not go out
    // before it has.
    HWND control = WinWindowFromID(dialog, id);
    // After 50 rounds the key is pressed regardless, so a focus that never arrives cannot hang the
    // test.
    for (int tries = 0; tries < 50 && WinQueryFocus(HWND_DESKTOP) != control; tries++) {
        WinSetFocus(HWND_DESKTOP, control);
        pmtestProcessEvents();
    }
    pmtestPressKey(dialog, vk, 0, 0);
    pmtestProcessEvents();
}

// Whether the dialog is still up (a dismissed dialog is hidden at once).
static bool stillOpen(HWND dialog)
{
    SWP swp;
    // A destroyed dialog fails the query; a hidden one lacks SWP_SHOW.
    return WinQueryWindowPos(dialog, &swp) && (swp.fl & SWP_SHOW);
}

void cancelDialog(HWND dialog)
{
    // A dismissal may still be queued; handling it first keeps an ended dialog from being
    // dismissed twice.
    pmtestProcessEvents();
    if (stillOpen(dialog))
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_DISMISS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
}
