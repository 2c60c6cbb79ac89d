// Composite editing, clipboard, saving and the colour and font dialogs: the
// commands the main window dispatches to. Everything runs on the window
// thread while a comparison result is shown.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// The composite was changed (delete, cut, paste) since the last result or
// save.
extern BOOL compositeEdited;

// Sets compositeEdited and shows the "Composite (EDITED)" label.
void markCompositeEdited(void);
// The composite is (TRUE) or is not (FALSE) different from the one last
// saved or compared: compositeEdited, and the composite's label with it,
// "Composite (EDITED)" or "Composite", so that the title line says what the
// close question will ask.
void showCompositeEdited(BOOL edited);

// Whether the composite may be edited now: a comparison result is shown
// (the line table is the window's) and the composite is the current view.
// Every editing operation below does nothing otherwise.
BOOL compositeEditable(void);

void deleteMarkedLines(void);        // command 44
void markAllLines(void);             // command 45
void unmarkAllLines(void);           // command 46
void cutMarkedLines(void);           // command 41
void copyMarkedLines(void);          // command 42
void pasteClipboardText(LONG after); // command 43, after line table index `after`
// Command 11. TRUE when the composite was written; FALSE when the user
// cancelled or the save failed (and said why).
BOOL saveComposite(void);

// Runs the colour definition dialog (command 36) / the Set Font Used
// dialog (command 37) owned by `frame`; 1 when the user set new values.
ULONG defineColours(HWND frame);
ULONG setFontUsed(HWND frame);
