#include "tests/app/dialog_harness.h"

#include "resources/ids.h"

#include <set>

std::map<ULONG, DialogScript> dialogScripts;
std::vector<ULONG> dialogsOpened;
static std::set<HWND> ended;

static void hook(HWND dialog, ULONG id)
{
    dialogsOpened.push_back(id);
    auto found = dialogScripts.find(id);
    if (found == dialogScripts.end()) {
        cancelDialog(dialog);
        return;
    }
    DialogScript script = std::move(found->second);
    dialogScripts.erase(found);
    script(dialog);
    pmtestProcessEvents();
}

void installDialogHook() { pmtestSetDialogHook(hook); }

ULONG runDialog(PFNWP proc, ULONG id)
{
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, proc, NULLHANDLE, id, nullptr);
}

std::string controlText(HWND dialog, ULONG id)
{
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
        WinSendDlgItemMsg(dialog, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text),
                          MPFROMP(text));
        items.push_back(text);
    }
    return items;
}

bool selectItem(HWND dialog, ULONG id, const std::string &item)
{
    std::vector<std::string> items = listItems(dialog, id);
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
    WinSendMsg(dialog, WM_CONTROL, MPFROM2SHORT(id, LN_ENTER),
               MPFROMHWND(WinWindowFromID(dialog, id)));
}

void pressKeyIn(HWND dialog, ULONG id, USHORT vk)
{
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, id));
    pmtestProcessEvents();
    pmtestPressKey(dialog, vk, 0, 0);
    pmtestProcessEvents();
}

void cancelDialog(HWND dialog)
{
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_DISMISS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
}
