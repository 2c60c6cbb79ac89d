// Marking composite lines with the mouse, the Space key, and Shift with the
// cursor keys.
//
// A press of button 1 on a composite line gives that line the inverse of its
// mark and starts a drag that applies the same value to every line the
// pointer passes. Moving back toward the anchor gives the lines the pointer
// leaves the inverse value again, line by line; the anchor itself stays.
// When the pointer leaves the text area above or below, the page scrolls one
// line per tick of the auto-scroll timer: each tick posts a pointer move, the
// move scrolls one line and the change follows the line that came into view.
// Real pointer moves are ignored between a step and the next tick, so the
// speed is the timer's alone.
//
// Shift with Up, Down, Page Up or Page Down extends the marks from the
// cursor line as a drag from it would: the first such key gives the cursor
// line the inverse of its mark and makes it the anchor, and the cursor's
// moves then mark toward and unmark back as the pointer's do. The extension
// keeps its anchor across keys that move neither the cursor line nor a mark
// (Shift released and pressed again among them), as an editor's selection
// does; a cursor move without Shift, a press, or a command that may change
// the marks ends it.
//
// A press that only activates the window (a click on an inactive window)
// marks nothing: the windowing layer tells which press that was.
#include "window/window.h"

#include "engine/linetable.h"
#include "engine/worker.h"
#include "services/services.h"

namespace {

BOOL dragging;
BOOL autoScrollPending;
LONG dragAnchorRow; // view position of the line the drag began on
LONG dragRow;       // view position the drag has reached
LONG dragLine;      // line table index at dragRow
SHORT dragMarkValue;
ULONG dragRequest; // the comparison request whose result the drag works on

// The extension of the marks by the keyboard: its anchor, the row and line
// it has reached (the cursor's), and its mark value.
struct KeyExtension {
    BOOL active;
    LONG anchorRow, row, line;
    SHORT markValue;
    ULONG request;
};
KeyExtension keyExtension;

// Marking needs a shown result (the line table is the window's) and the
// composite on screen.
bool markingPossible()
{
    return resultsReady && currentView == VIEW_COMPOSITE;
}

// A drag belongs to the result it started on: once another comparison was
// requested its rows and lines mean nothing in the new table.
bool dragStillValid()
{
    return markingPossible() && compareRequest.load() == dragRequest;
}

void stopDrag(HWND hwnd)
{
    if (!dragging) return;
    dragging = FALSE;
    autoScrollPending = FALSE;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinStopTimer(hab, hwnd, TIMER_AUTOSCROLL);
}

} // namespace

// Makes the mark of `line` equal to `value` and invalidates its row, `row`
// rows below the top row (which may lie outside the text area).
static void setLineMark(HWND hwnd, LONG line, LONG row, SHORT value)
{
    if (line == 0 || markFlag[line] == value) return;
    if (value == 0) {
        markFlag[line] = 0;
        --markedCount;
    } else {
        markFlag[line] = -1;
        ++markedCount;
    }
    RECTL rect;
    rect.xLeft = 0;
    rect.xRight = layout.textWidth;
    rect.yTop = layout.textTop - row * layout.lineHeight;
    rect.yBottom = rect.yTop - layout.lineHeight;
    WinInvalidateRect(hwnd, &rect, TRUE);
}

// Carries a drag from `*row` (showing `*line`) to `target`, with the drag's
// anchor at `anchorRow` and its mark value `value`; on return `*row` is
// `target` and `*line` the line there.
static void applyDragRule(HWND hwnd, LONG anchorRow, LONG *row, LONG *line, LONG target, SHORT value)
{
    if (target == *row) return;
    LONG dir = target > *row ? 1 : -1;
    bool away = (dir > 0 && target > anchorRow) || (dir < 0 && target < anchorRow);
    if (away) {
        // A jump across the anchor in one move leaves the lines on the near
        // side as they are and extends the change from the drag's row.
        while (*row != target) {
            *row += dir;
            *line = stepLine(*line, dir);
            setLineMark(hwnd, *line, *row - position.topRow, value);
        }
    } else {
        // Back toward the anchor: the lines the pointer leaves get the
        // inverse of the drag's value; the anchor line is never undone.
        while (*row != target) {
            setLineMark(hwnd, *line, *row - position.topRow, (SHORT)~value);
            *row += dir;
            *line = stepLine(*line, dir);
        }
    }
}

BOOL markingButtonDown(HWND hwnd, MPARAM mp1)
{
    if (!markingPossible() || pmPressActivatesWindow(hwnd)) return FALSE;
    if (WinQueryFocus(HWND_DESKTOP) != hwnd) return FALSE;
    ULONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
    if (x >= (ULONG)layout.textWidth || layout.lineHeight <= 0) return FALSE;
    if (y >= (ULONG)layout.textTop || (LONG)y < scrollBarHeight) return FALSE;
    LONG r = ((layout.textTop - 1) - (LONG)y) / layout.lineHeight;
    if (r < 0 || r > lineCount[VIEW_COMPOSITE] - position.topRow) return FALSE;

    endMarkExtension();
    dragAnchorRow = dragRow = position.topRow + r;
    dragLine = stepLine(position.topLine, r);
    if (dragLine == 0) return FALSE;
    dragMarkValue = (SHORT)~markFlag[dragLine];
    setLineMark(hwnd, dragLine, r, dragMarkValue);
    dragging = TRUE;
    autoScrollPending = FALSE;
    dragRequest = compareRequest.load();
    WinSetCapture(HWND_DESKTOP, hwnd);
    return TRUE;
}

// Moves the pixels of the text area up by `rows` rows (down when negative);
// what comes into view is invalidated.
static void scrollTextArea(HWND hwnd, LONG rows)
{
    RECTL area = textAreaRect();
    LONG dy = rows * layout.lineHeight;
    if (dy >= area.yTop - area.yBottom || -dy >= area.yTop - area.yBottom)
        WinInvalidateRect(hwnd, &area, FALSE);
    else
        WinScrollWindow(hwnd, 0, dy, &area, &area, NULLHANDLE, nullptr, SW_INVALIDATERGN);
}

BOOL markingMouseMove(HWND hwnd, MPARAM mp1)
{
    if (!dragging || autoScrollPending) return FALSE;
    // A run requested during the drag (or a view switch) takes the line
    // table away from marking: the drag ends there.
    if (!dragStillValid() || layout.lineHeight <= 0) {
        stopDrag(hwnd);
        return FALSE;
    }
    LONG y = (SHORT)SHORT2FROMMP(mp1);
    LONG r;
    bool autoScroll = true;
    if (y > layout.textTop - 1) {
        r = -1;
    } else if (y <= scrollBarHeight) {
        r = layout.linesPerPage;
    } else {
        r = ((layout.textTop - 1) - y) / layout.lineHeight;
        autoScroll = false;
    }
    LONG n = lineCount[VIEW_COMPOSITE];
    LONG target = position.topRow + r;
    if (target == dragRow || target < 1 || target > n) return FALSE;
    LONG dir = target > dragRow ? 1 : -1;

    if (autoScroll) {
        // The page moves by one line and the cursor with it, so the cursor
        // keeps its place on the screen.
        position.topRow += dir;
        position.cursorRow += dir;
        position.topLine = stepLine(position.topLine, dir);
        autoScrollPending = TRUE;
    }
    applyDragRule(hwnd, dragAnchorRow, &dragRow, &dragLine, target, dragMarkValue);

    if (autoScroll) {
        scrollTextArea(hwnd, dir);
        WinStartTimer(hab, hwnd, TIMER_AUTOSCROLL, (ULONG)scrollRate);
        WinUpdateWindow(hwnd);
    } else {
        WinStopTimer(hab, hwnd, TIMER_AUTOSCROLL);
    }
    dragRow = target;
    return TRUE;
}

BOOL markingButtonUp(HWND hwnd)
{
    if (!dragging) return FALSE;
    stopDrag(hwnd);
    return TRUE;
}

BOOL markingTimer(HWND hwnd)
{
    autoScrollPending = FALSE;
    if (!dragging) {
        WinStopTimer(hab, hwnd, TIMER_AUTOSCROLL);
        return FALSE;
    }
    // The pointer's place, from the desktop into client coordinates, as
    // the next pointer move.
    POINTL pointer;
    SWP client, frame;
    WinQueryPointerPos(HWND_DESKTOP, &pointer);
    WinQueryWindowPos(hwnd, &client);
    WinQueryWindowPos(WinQueryWindow(hwnd, QW_PARENT), &frame);
    LONG x = pointer.x - client.x - frame.x;
    LONG y = pointer.y - client.y - frame.y;
    WinPostMsg(hwnd, WM_MOUSEMOVE, MPFROM2SHORT((SHORT)x, (SHORT)y), 0);
    return TRUE;
}

void toggleCursorMark(HWND hwnd)
{
    endMarkExtension();
    if (!markingPossible()) return;
    LONG r = position.cursorRow - position.topRow;
    LONG line = stepLine(position.topLine, r);
    if (line == 0) return;
    setLineMark(hwnd, line, r, (SHORT)~markFlag[line]);
}

void endMarkExtension(void)
{
    keyExtension.active = FALSE;
}

// The extension goes on from where the cursor is only when nothing has
// moved the cursor, changed the result or the view since its last key.
static bool extensionGoesOn(LONG cursorLine)
{
    const KeyExtension &k = keyExtension;
    return k.active && k.request == compareRequest.load() && k.row == position.cursorRow &&
           k.line == cursorLine;
}

void extendMarks(HWND hwnd, LONG delta)
{
    if (!markingPossible()) return;
    LONG r = position.cursorRow - position.topRow;
    LONG line = stepLine(position.topLine, r);
    if (line == 0) return;
    KeyExtension &k = keyExtension;
    bool fresh = !extensionGoesOn(line);
    if (fresh) {
        // As a press on the cursor line: it takes the inverse of its mark.
        k.active = TRUE;
        k.anchorRow = k.row = position.cursorRow;
        k.line = line;
        k.markValue = (SHORT)~markFlag[line];
        k.request = compareRequest.load();
    }
    // The page moves first, so that the rows whose marks change are
    // invalidated where they are drawn after the move.
    moveCursor(hwnd, delta);
    if (fresh) setLineMark(hwnd, line, k.anchorRow - position.topRow, k.markValue);
    applyDragRule(hwnd, k.anchorRow, &k.row, &k.line, position.cursorRow, k.markValue);
}
