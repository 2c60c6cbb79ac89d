/*
 * Lookups for menus, accelerators, dialogs, help tables and icons that find nothing, whatever
 * identifier is given.
 */
#include "resources/resources.h"
const MENUDEF *findMenuResource(ULONG) { return nullptr; }
const ACCELTABLE *findAccelResource(ULONG) { return nullptr; }
const DLGTEMPLATEDEF *findDialogResource(ULONG) { return nullptr; }
const HELPTABLE *findHelpTableResource(ULONG) { return nullptr; }
const ICONDEF *findIconResource(ULONG) { return nullptr; }
