// Help as every Velk window and dialog gives it: the extended help of the
// panel in force, and the Colour information dialog the help window links to.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// The Help push button of a dialog: the extended help of the active panel,
// when there is a help instance.
void showExtendedHelp();

// HM_INFORM from the help window: the Colour information dialog, modal.
void showColourInformation();

// Colour information (template 150): the default and the current colour of
// each colour slot. Run on HM_INFORM by every window that can be the active
// help window.
MRESULT COLOURINFODLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
