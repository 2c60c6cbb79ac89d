// Velk's main window: the client window procedure and the window state that
// the window's own files and start-up share. The part of it that editing
// works on is in editing/composite_view.h.
//
// The client shows one of three views (File A, File B, Composite) in a text
// area with its own scroll bars and a one-line title, and keeps the overview
// strip at its right edge. Everything here runs on the window thread.
#pragma once

#include "editing/composite_view.h"
#include "platform/base.h"
#include "platform/pm/pm.h"
#include "services/services.h"

// Class name under which start-up registers CLIENTWNDPROC.
#define CLIENT_CLASS_NAME "Velk"

// Child window ids of the client.
#define ID_VSCROLL 1
#define ID_HSCROLL 2
#define ID_TITLE   3

MRESULT CLIENTWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Requests a comparison run at `stage` (STAGE_ORDER .. STAGE_QUIT): while
// an earlier request is unanswered the stage only rises; the request number
// goes up by one, the window stops reading the line table, and the worker
// is woken.
void startComparison(USHORT stage);

// Puts viewTitle[currentView] into the title line. The file names are read
// under fileNameLock: a run at STAGE_LOAD may be completing File B's name in
// its buffer at that moment.
void showViewTitle(void);

// Geometry of the client in device pixels, origin bottom left, y up. All
// zero until the first WM_SIZE.
struct WindowLayout {
    LONG clientWidth, clientHeight;
    LONG textWidth;             // cx - 7 w
    LONG fileALeft, fileARight; // overview columns: cx - 5w .. cx - 4w
    LONG fileBLeft, fileBRight; //                   cx - 2w .. cx - w
    LONG textTop;               // cy - titleHeight
    LONG charWidth, lineHeight, ascent;
    LONG linesPerPage, columnsPerPage;
};
extern WindowLayout layout;

// Each view's scroll state while another is shown (the current view's is
// `position`).
extern ViewPosition savedPosition[3];

extern LONG overviewScale; // larger of nA and nB, set with each result

// Window resources, fixed once the client is created.
extern HWND hwndVScroll, hwndHScroll, hwndTitle;
extern HPOINTER waitPointer, arrowPointer;
extern LONG scrollBarWidth, scrollBarHeight, titleHeight, scrollRate;

// The line table index `n` positions after (n > 0) or before (n < 0) `line`
// in the current view; in the composite 0 once the list ends.
LONG stepLine(LONG line, LONG n);
