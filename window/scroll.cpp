// Scrolling: the two scroll bars, the wheel, and the two movements the keys
// use too (window/keys.cpp). Vertical movement always moves the
// cursor line and then re-centres the page on it where the view allows;
// horizontal movement shifts the text under the fixed number, mark and
// separator columns. Both move the pixels already on screen and let the
// paint handler draw only what the move exposed, at once, so that a held
// key scrolls smoothly.
//
// The vertical bar carries unsigned 16-bit positions. A view whose last top
// row fits in them is shown row for row; a longer one is scaled onto the
// bar's whole range and back, rounding to the nearest, so the bar's first
// position is the first page and its last position the last page, and a
// drag lands on the proportional row. Line and page steps move by rows, not
// by bar positions, so they move exactly as far in any view.
#include "window/window.h"

#include "engine/linetable.h"
#include "engine/settings.h"

// Moves the pixels of `area` by dx, dy and invalidates what is exposed; a
// move by the whole area or more leaves all of it invalid.
static void scrollArea(HWND hwnd, RECTL area, LONG dx, LONG dy)
{
    LONG width = area.xRight - area.xLeft, height = area.yTop - area.yBottom;
    if (dx >= width || -dx >= width || dy >= height || -dy >= height)
        WinInvalidateRect(hwnd, &area, FALSE);
    else
        WinScrollWindow(hwnd, dx, dy, &area, &area, NULLHANDLE, nullptr, SW_INVALIDATERGN);
}

#define BAR_LAST 65535 // the bar's last position; its first is 1

// The bar position that stands for top row `row` when the last top row is
// `lastTop`.
static LONG barFromRow(LONG row, LONG lastTop)
{
    if (lastTop <= BAR_LAST) return row;
    if (row < 1) row = 1;
    if (row > lastTop) row = lastTop;
    long long span = lastTop - 1;
    return 1 + (LONG)(((long long)(row - 1) * (BAR_LAST - 1) + span / 2) / span);
}

// The top row that bar position `bar` stands for.
static LONG rowFromBar(LONG bar, LONG lastTop)
{
    if (lastTop <= BAR_LAST) return bar;
    if (bar < 1) bar = 1;
    return 1 + (LONG)(((long long)(bar - 1) * (lastTop - 1) + (BAR_LAST - 1) / 2) / (BAR_LAST - 1));
}

// The page's last possible top row in a view of `n` lines (at least 1).
static LONG lastTopRow(LONG n)
{
    LONG last = n + 1 - layout.linesPerPage;
    return last < 1 ? 1 : last;
}

void refreshVerticalBar(LONG n)
{
    LONG lastTop = lastTopRow(n);
    LONG rows = layout.linesPerPage < 1 ? 1 : layout.linesPerPage;
    if (rows > n) rows = n;
    LONG visible = rows, total = n;
    if (lastTop > BAR_LAST) {
        // The thumb keeps its share of the trough: visible of the whole as
        // the page is of the view.
        visible = (LONG)((long long)rows * (BAR_LAST - 1) / (lastTop - 1));
        if (visible < 1) visible = 1;
        total = BAR_LAST;
    }
    WinSendMsg(hwndVScroll, SBM_SETSCROLLBAR, MPFROMSHORT(barFromRow(position.topRow, lastTop)),
               MPFROM2SHORT(1, barFromRow(lastTop, lastTop)));
    WinSendMsg(hwndVScroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(visible, total), 0);
}

// The rows a slider dragged to bar position `bar` moves the cursor by: a
// position that is the top row's own moves nothing, so a scaled bar does not
// shift the page when a drag starts.
static LONG sliderDelta(LONG bar)
{
    LONG lastTop = lastTopRow(lineCount[currentView]);
    if (bar == barFromRow(position.topRow, lastTop)) return 0;
    return rowFromBar(bar, lastTop) - position.topRow;
}

// Makes `newTop` the page's first row: the text on screen moves with it,
// the text cursor goes to the cursor row, and what the move exposed is
// drawn at once.
static void showFromRow(HWND hwnd, LONG newTop)
{
    LONG d = newTop - position.topRow;
    if (d != 0) {
        // A long way is found through the view index, not link by link.
        position.topLine = lineAtRow(newTop);
        position.topRow = newTop;
        scrollArea(hwnd, textAreaRect(), 0, d * layout.lineHeight);
    }
    WinCreateCursor(hwnd, cursorX(), cursorY(), 0, 0, CURSOR_SETPOS, nullptr);
    if (d != 0) WinUpdateWindow(hwnd);
}

void moveCursor(HWND hwnd, LONG delta)
{
    LONG n = lineCount[currentView];
    LONG page = layout.linesPerPage;
    position.cursorRow += delta;
    if (position.cursorRow > n) position.cursorRow = n;
    if (position.cursorRow < 1) position.cursorRow = 1;

    LONG newTop = position.cursorRow - page / 2;
    if (newTop > n - page + 1) newTop = n - page + 1;
    if (newTop < 1) newTop = 1;

    showFromRow(hwnd, newTop);
}

void scrollColumns(HWND hwnd, LONG delta)
{
    LONG high = widestLine() + 1 - layout.columnsPerPage - position.leftColumn;
    LONG low = 1 - position.leftColumn;
    LONG d = delta < high ? delta : high;
    if (d < low) d = low;
    if (d == 0) return;
    position.leftColumn += d;

    RECTL area = textAreaRect();
    area.xLeft = fixedColumns() * layout.charWidth;
    scrollArea(hwnd, area, -d * layout.charWidth, 0);
    WinUpdateWindow(hwnd);
}

void scrollRows(HWND hwnd, LONG delta)
{
    LONG n = lineCount[currentView];
    LONG page = layout.linesPerPage;
    LONG lastTop = n - page + 1;
    LONG newTop = position.topRow + delta;
    if (newTop > lastTop) newTop = lastTop;
    if (newTop < 1) newTop = 1;

    LONG lastRow = newTop + page - 1; // the page's last whole row
    if (position.cursorRow > lastRow) position.cursorRow = lastRow;
    if (position.cursorRow > n) position.cursorRow = n;
    if (position.cursorRow < newTop) position.cursorRow = newTop;

    showFromRow(hwnd, newTop);
}

#define WHEEL_STEP 3 // rows or columns per notch

MRESULT wheelScroll(HWND hwnd, MPARAM mp2)
{
    if (!resultsReady) return 0;
    // A notch away from the user goes towards the start (up, or left).
    LONG notches = (SHORT)SHORT1FROMMP(mp2);
    if (SHORT2FROMMP(mp2) == WHEEL_HORIZONTAL)
        scrollColumns(hwnd, -notches * WHEEL_STEP);
    else
        scrollRows(hwnd, -notches * WHEEL_STEP);
    return 0;
}

MRESULT verticalScroll(HWND hwnd, MPARAM mp2)
{
    if (!resultsReady) return 0;
    LONG page = layout.linesPerPage;
    LONG delta = 0;
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = 1 - page; break;
    case SB_PAGEDOWN: delta = page - 1; break;
    case SB_SLIDERTRACK: delta = sliderDelta((LONG)(USHORT)SHORT1FROMMP(mp2)); break;
    }
    moveCursor(hwnd, delta);
    return 0;
}

MRESULT horizontalScroll(HWND hwnd, MPARAM mp2)
{
    if (!resultsReady) return 0;
    LONG half = layout.columnsPerPage / 2;
    LONG delta = 0;
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT: delta = -1; break;
    case SB_LINERIGHT: delta = 1; break;
    case SB_PAGELEFT: delta = -half; break;
    case SB_PAGERIGHT: delta = half; break;
    case SB_SLIDERTRACK: delta = (LONG)(USHORT)SHORT1FROMMP(mp2) - position.leftColumn; break;
    }
    scrollColumns(hwnd, delta);
    return 0;
}
