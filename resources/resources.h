// Velk's resource tables other than strings: the menu bar, the accelerator
// table, the dialog templates, the help table and the icon, as plain data
// under their resource identifiers. The windowing layer builds its menus,
// dialogs and help from them.
#pragma once

#include "platform/pm/pm.h"

// Each returns nullptr when there is no resource of that identifier.
const MENUDEF *findMenuResource(ULONG id);
const ACCELTABLE *findAccelResource(ULONG id);
const DLGTEMPLATEDEF *findDialogResource(ULONG id);
const HELPTABLE *findHelpTableResource(ULONG id); // ended by idAppWindow 0
const ICONDEF *findIconResource(ULONG id);
