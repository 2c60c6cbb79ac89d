// The colour definition and Set Font Used commands the main window
// dispatches to. Their dialogs come with a later change; until then each
// leaves the colours and the font as they are.
#include "editing/editing.h"

ULONG defineColours(HWND frame)
{
    (void)frame;
    return 0;
}

ULONG setFontUsed(HWND frame)
{
    (void)frame;
    return 0;
}
