// The composite editing, clipboard and save commands the main window
// dispatches to. They come with the editing work of later changes; until
// then each one leaves the composite, the clipboard and the files as they
// are. The colour and font dialogs are in colourdlg.cpp and fontdlg.cpp.
#include "editing/editing.h"

#include "window/client.h"

void markCompositeEdited(void)
{
    compositeEdited = TRUE;
    viewTitle[VIEW_COMPOSITE] = compositeEditedLabel;
    showViewTitle();
}

void deleteMarkedLines(void) {}

void markAllLines(void) {}

void unmarkAllLines(void) {}

void cutMarkedLines(void) {}

void copyMarkedLines(void) {}

void pasteClipboardText(LONG after)
{
    (void)after;
}

void saveComposite(void) {}
