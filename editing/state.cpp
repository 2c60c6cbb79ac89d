// Editing's process-wide state, defined in one place, with the part of the
// main window's state that editing works on (editing/composite_view.h).
#include "editing/composite_view.h"
#include "editing/editing.h"
#include "editing/fonts.h"

ViewPosition position;
USHORT currentView = VIEW_COMPOSITE;
PSZ viewTitle[3] = {nullptr, nullptr, compositeLabel};
BOOL resultsReady;
CHAR compositeLabel[201], compositeEditedLabel[201];
ULONG compositeGeneration = 1;

void compositeChanged(void)
{
    ++compositeGeneration;
}

BOOL compositeEdited;
FontChoice *fontList;
FontChoice *currentFont;
