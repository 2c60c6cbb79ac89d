// Moving through a view by its content: from one difference to the next or
// the previous one, and to the lines under a click on the overview strip.
//
// A difference starts at a line whose background is not the matched
// background when the line before it in the view has that background (or
// there is none), and at the first line of a moved block, which has a
// background of its own file like the unmatched lines around it. Either way
// the cursor goes to that line and the page centres on it, as the cursor
// keys do. Where the differences start is kept by the view index
// (viewindex.cpp).
#include "window/window.h"

#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"

void gotoDifference(HWND hwnd, LONG direction)
{
    if (position.cursorRow < 1) return;
    // The rows at which differences start are kept per view, so the next
    // one is found without walking the lines in between; an empty view has
    // none.
    LONG row = lineCount[currentView] == 0 ? 0 : differenceRow(position.cursorRow, direction);
    if (row != 0)
        moveCursor(hwnd, row - position.cursorRow);
    else
        showTitleNote(hwnd, direction > 0 ? IDS_NO_NEXT_DIFFERENCE : IDS_NO_PREV_DIFFERENCE);
}

// ---------------------------------------------------------------------------
// The overview strip

// The line of File A (column 0) or File B (column 1) drawn at height y.
static LONG stripLine(LONG column, LONG y)
{
    LONG h = layout.clientHeight;
    LONG count = lineCount[column];
    if (h <= 0 || overviewScale <= 0 || count == 0) return 0;
    // Line k covers the heights h - k h / scale .. h - (k - 1) h / scale - 1.
    LONG k = (LONG)(((long long)(h - 1 - y) * overviewScale) / h) + 1;
    if (k < 1) k = 1;
    if (k > count) k = count;
    return column == 0 ? k : lineCount[0] + k;
}

// The position in the current view that shows `target` or, failing that,
// its partner; else the one showing the nearest line of the same file
// before it (itself or as partner); 1 when there is none.
static LONG positionShowing(LONG target)
{
    bool inA = target <= lineCount[0];
    LONG first = inA ? 1 : lineCount[0] + 1;
    LONG bestKey = 0, bestRow = 1;
    LONG n = lineCount[currentView];
    LONG line = currentView == VIEW_FILE_A   ? 1
                : currentView == VIEW_FILE_B ? lineCount[0] + 1
                                             : compositeNext[0];
    for (LONG row = 1; row <= n && line != 0; ++row, line = stepLine(line, 1)) {
        LONG candidates[2] = {line, line <= totalLines ? partner[line] : 0};
        for (LONG c : candidates) {
            if (c < first || c > target) continue;
            if (c == target) return row;
            if (c > bestKey) bestKey = c, bestRow = row;
        }
    }
    return bestRow;
}

BOOL overviewClick(HWND hwnd, LONG x, LONG y)
{
    LONG w = scrollBarWidth;
    LONG left = layout.clientWidth - 6 * w;
    if (!resultsReady || x < left || x >= layout.clientWidth) return FALSE;
    if (lineCount[currentView] == 0) return TRUE;
    // The File A half of the strip ends in the middle of the connectors.
    LONG column = x < layout.clientWidth - 3 * w ? 0 : 1;
    LONG target = stripLine(column, y);
    if (target == 0) target = stripLine(1 - column, y);
    if (target == 0) return TRUE;
    moveCursor(hwnd, positionShowing(target) - position.cursorRow);
    return TRUE;
}
