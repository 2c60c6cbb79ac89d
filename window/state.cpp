// The main window's process-wide state, defined in one place.
#include "window/window.h"

WindowLayout layout;
ViewPosition savedPosition[3];

LONG overviewScale;

HWND hwndVScroll, hwndHScroll, hwndTitle;
HPOINTER waitPointer, arrowPointer;
LONG scrollBarWidth, scrollBarHeight, titleHeight, scrollRate;

// Holds one row: 512 characters of up to 4 bytes give 2048. paintChangedRow expects formatLine's
// text for that same line still here.
CHAR lineBuffer[LINE_BUFFER_BYTES];
OverviewMarkers markers;
