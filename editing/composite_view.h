// The main window's state as composite editing sees it: which view is
// shown, where it stands and what its title says, and the two messages by
// which editing tells the window that the title or the marks it shows have
// changed. The window's own header builds on this one; editing includes
// nothing of the window beyond it.
//
// Everything here belongs to the window thread.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// View numbers (currentView, savedPosition, viewTitle, lineCount).
#define VIEW_FILE_A    0
#define VIEW_FILE_B    1
#define VIEW_COMPOSITE 2

// Sent to the client window (hwndClient) by editing, and handled there.
#define WMU_TITLE_CHANGED 0x1060 // viewTitle[currentView] is shown again
#define WMU_MARKS_CHANGED 0x1061 // the text area is painted again

// Scroll state of one view; `position` is the live state of the current
// view, savedPosition[v] keeps each view's state while another is shown.
struct ViewPosition {
    LONG topLine;    // line table index on the first row (0: none)
    LONG topRow;     // position of topLine in the view, from 1
    LONG cursorRow;  // position of the cursor line, from 1
    LONG leftColumn; // first text column shown, from 1
};
extern ViewPosition position;

extern USHORT currentView; // VIEW_FILE_A, VIEW_FILE_B or VIEW_COMPOSITE
extern PSZ viewTitle[3];   // File A path, File B path, composite label
extern BOOL resultsReady;  // a comparison result is shown
extern CHAR compositeLabel[201], compositeEditedLabel[201];

// Counts changes of the composite list; the window's indexes of the
// composite hold the count they were built at.
extern ULONG compositeGeneration;

// The composite list was changed (an edit, an undo or redo, a new result):
// the window's indexes of the composite are built again when next needed.
void compositeChanged(void);
