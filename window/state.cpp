// The main window's process-wide state, defined in one place.
#include "window/window.h"

WindowLayout layout;
ViewPosition position;
ViewPosition savedPosition[3];

// Subscripts lineCount and the three view indexes directly, so it must be a valid view number
// before any row lookup.
USHORT currentView = VIEW_COMPOSITE;
PSZ viewTitle[3] = {nullptr, nullptr, compositeLabel};
BOOL resultsReady;
LONG overviewScale;

HWND hwndMenu, hwndVScroll, hwndHScroll, hwndTitle;
HPOINTER waitPointer, arrowPointer;
CHAR compositeLabel[201], compositeEditedLabel[201];
LONG scrollBarWidth, scrollBarHeight, titleHeight, scrollRate;

// Holds one row: 512 characters of up to 4 bytes give 2048. paintChangedRow expects formatLine's
// text for that same line still here.
CHAR lineBuffer[LINE_BUFFER_BYTES];
OverviewMarkers markers;
