// CLIENTWNDPROC: the main window's procedure. Each message goes to the file
// that handles it; what the window does not handle goes to the default
// window procedure.
#include "window/window.h"
#include "window/find.h"
#include "window/folders.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/help.h"

// Routes each window message to its handler by a single switch. A case that returns ends the
// message there with the handler's result, while a case that breaks, like an unlisted message,
// goes on to WinDefWindowProc, so the choice between the two decides whether default processing
// still happens.
MRESULT CLIENTWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: return createClient(hwnd);
    case WM_SIZE: return sizeClient(hwnd, mp2);
    case WM_PAINT: return paintClient(hwnd);
    case WM_VSCROLL: return verticalScroll(hwnd, mp2);
    case WM_HSCROLL: return horizontalScroll(hwnd, mp2);
    case WM_CHAR: return keyPressed(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        // Taken out before doCommand, which gets every other command id with the message
        // unchanged.
        if (SHORT1FROMMP(mp1) == CMD_FOLDER_LIST) {
            backToFolderList(hwnd);
            return 0;
        }
        return doCommand(hwnd, msg, mp1, mp2);
    case WM_INITMENU: return initMenu(hwnd, mp1);
    case WM_CLOSE: return closeClient(hwnd, msg, mp1, mp2);
    case WM_SAVEAPPLICATION: return saveApplication(hwnd, msg, mp1, mp2);
    case WMU_COMPARE_FAILED: return compareFailed(hwnd, mp1);
    case WMU_COMPARE_DONE: return compareDone(hwnd, mp1);
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(PANEL_KEYS);
    case HM_INFORM: showColourInformation(); return 0;
    case WM_WHEEL: return wheelScroll(hwnd, mp2);
    case WMU_FIND_STEP: return findStep(hwnd, mp1);
    case WMU_TITLE_CHANGED: showViewTitle(); return 0;
    // Only the text area is marked invalid; the drawing itself comes with a later WM_PAINT.
    case WMU_MARKS_CHANGED: {
        RECTL area = textAreaRect();
        WinInvalidateRect(hwnd, &area, TRUE);
        return 0;
    }
    case WM_DESTROY: destroyFindDialog(); break;
    case WM_BUTTON1DOWN:
        // The casts restore the sign: a coordinate of -1 is unpacked as 65535. A click the
        // overview takes never reaches the marking code.
        if (overviewClick(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1))) return MRFROMSHORT(1);
        if (markingButtonDown(hwnd, mp1)) return MRFROMSHORT(1);
        break;
    case WM_MOUSEMOVE:
        // Returning without the default procedure matters, as that would set the arrow again over
        // the wait pointer.
        WinSetPointer(HWND_DESKTOP, resultsReady ? arrowPointer : waitPointer);
        return MRFROMSHORT(markingMouseMove(hwnd, mp1) ? 1 : 0);
    case WM_BUTTON1UP:
        if (markingButtonUp(hwnd)) return MRFROMSHORT(1);
        break;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == TIMER_AUTOSCROLL) {
            markingTimer(hwnd);
            return 0;
        }
        if (SHORT1FROMMP(mp1) == TIMER_TITLE_NOTE) {
            endTitleNote();
            return 0;
        }
        // Other timer ids pass to the default procedure.
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
