// The two dialogs of the Options menu that change how the text looks: the
// Set Font Used dialog (template 140) and the Colour definition dialog
// (template 120). Each is run modally by the window's command handling
// (setFontUsed, defineColours in editing.h) with the frame as owner.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// Set Font Used: the display fonts of fontList, a sample of the highlighted
// one and its Bold switch. Ends with 1 after Set (currentFont is then the
// highlighted entry), 0 after Cancel. Switching Bold changes the entry at
// once; Cancel does not undo it.
MRESULT FONTSDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Colour definition: the eight colour roles, the sixteen colours and fifteen
// samples of every foreground on every background. Works on a copy of the
// colours; Set (or a double click or Enter in a list) stores all eight at
// once and ends with 1, Cancel ends with 0 and stores nothing.
MRESULT SETCOLOURSPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
