// The plain keys of the main window (WM_CHAR): the cursor keys move through
// the view, Home and End sideways or, with Ctrl, to the view's ends, Space
// marks the cursor line, and Shift with the vertical cursor keys extends the
// marks in the composite. Keys that send a command (Alt or Ctrl with most
// keys, F-keys, Delete) never come here: the frame's accelerators turn them
// into commands first.
#include "window/window.h"

#include "engine/linetable.h"

// Shift with Up, Down, Page Up or Page Down: the cursor moves by `delta`
// and, in the composite, the marks follow it as a drag's would.
static MRESULT shiftMove(HWND hwnd, LONG delta)
{
    if (currentView == VIEW_COMPOSITE)
        extendMarks(hwnd, delta);
    else
        moveCursor(hwnd, delta);
    return MRFROMSHORT(1);
}

// A cursor move without Shift: the next Shift and cursor key starts a new
// extension from the line the cursor reaches.
static MRESULT plainMove(HWND hwnd, LONG delta)
{
    endMarkExtension();
    moveCursor(hwnd, delta);
    return MRFROMSHORT(1);
}

static MRESULT sideways(HWND hwnd, LONG delta)
{
    scrollColumns(hwnd, delta);
    return MRFROMSHORT(1);
}

// An extension goes on across every key that moves neither the cursor line
// nor a mark: Shift itself, released and pressed again between the cursor
// keys, the other modifiers, the sideways keys and the keys Velk does not
// use. Only a cursor move without Shift, or a change of the marks, ends it.
MRESULT keyPressed(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT flags = SHORT1FROMMP(mp1);
    if ((flags & KC_KEYUP) || !resultsReady) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    endTitleNote(); // a note in the title line gives way to the next key
    LONG page = layout.linesPerPage;
    USHORT vk = SHORT2FROMMP(mp2);
    BOOL shift = (flags & KC_SHIFT) != 0, ctrl = (flags & KC_CTRL) != 0;
    if (shift && !ctrl && !(flags & KC_ALT)) {
        switch (vk) {
        case VK_UP: return shiftMove(hwnd, -1);
        case VK_DOWN: return shiftMove(hwnd, 1);
        case VK_PAGEUP: return shiftMove(hwnd, 1 - page);
        case VK_PAGEDOWN: return shiftMove(hwnd, page - 1);
        }
    }
    // The whole view's length is more than any move can go: the cursor
    // stops at the first or the last line.
    LONG n = lineCount[currentView];
    switch (vk) {
    case VK_UP: return plainMove(hwnd, -1);
    case VK_DOWN: return plainMove(hwnd, 1);
    case VK_PAGEUP: return plainMove(hwnd, 1 - page);
    case VK_PAGEDOWN: return plainMove(hwnd, page - 1);
    case VK_LEFT: return sideways(hwnd, -1);
    case VK_RIGHT: return sideways(hwnd, 1);
    // Ctrl+Home and Ctrl+End go to the view's first and last line; Home
    // and End to the start and the end of the lines sideways.
    case VK_HOME: return ctrl ? plainMove(hwnd, -n) : sideways(hwnd, -widestLine());
    case VK_END: return ctrl ? plainMove(hwnd, n) : sideways(hwnd, widestLine());
    case VK_SPACE:
        // The mark of the cursor line changes: the extension ends there.
        if (currentView == VIEW_COMPOSITE) {
            toggleCursorMark(hwnd);
            return MRFROMSHORT(1);
        }
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
