// Running Velk's modal dialogs headless: each test gives a script per
// dialog template; the windowing layer's dialog hook runs it once the
// dialog is up. A script drives the dialog with messages and key presses,
// reads its controls back, and ends it; a dialog still open after its
// script is cancelled.
#pragma once

#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

typedef std::function<void(HWND)> DialogScript;

// Scripts by dialog id; each runs once. A dialog without a script is
// cancelled, and counted in dialogsCancelled.
extern std::map<ULONG, DialogScript> dialogScripts;
extern std::vector<ULONG> dialogsOpened;

void installDialogHook();
// A help instance as start-up makes it, in hwndHelp, so that a dialog's
// Help can be asked for.
void createHelpForTests();
// Runs the dialog `id` with `proc` as WinDlgBox does at start-up.
ULONG runDialog(PFNWP proc, ULONG id);

// Control texts and list contents.
std::string controlText(HWND dialog, ULONG id);
std::vector<std::string> listItems(HWND dialog, ULONG id);
// Selects `item` in list `id` as a click would (LN_SELECT follows); FALSE
// when the list has no such item.
bool selectItem(HWND dialog, ULONG id, const std::string &item);
// A double-click (or Enter) on the selected item of list `id`.
void enterItem(HWND dialog, ULONG id);
// Gives control `id` the focus and presses a key there as the keyboard
// would; posted messages are then handled.
void pressKeyIn(HWND dialog, ULONG id, USHORT vk);
// Cancel, unless the dialog has already ended.
void cancelDialog(HWND dialog);
