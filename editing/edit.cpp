// Composite editing: deleting the marked lines, marking and unmarking every
// line, and the composite's edited state.
//
// Editing changes only the composite order: a deleted line is unlinked from
// the composite list and keeps its text, colours and place in the line
// table, so the File A and File B views still show it. Each operation is one
// walk over the composite list; a delete rewrites only the links of the
// neighbours of the lines it removes, and keeps the top line and the cursor
// where the user expects them.
#include "editing/editing.h"

#include "app/startup.h"
#include "engine/linetable.h"
#include "window/client.h"

BOOL compositeEditable(void)
{
    return resultsReady && currentView == VIEW_COMPOSITE;
}

void markCompositeEdited(void)
{
    compositeEdited = TRUE;
    viewTitle[VIEW_COMPOSITE] = compositeEditedLabel;
    showViewTitle();
}

void deleteMarkedLines(void)
{
    // The walk keeps the shown view's top line and cursor on composite
    // lines: in a file view it would move that view's position onto lines
    // of the other file or past its end.
    if (!compositeEditable()) return;
    LONG distance = position.cursorRow - position.topRow;
    LONG survivors = 0;
    for (LONG line = compositeNext[0]; line != 0;) {
        LONG next = compositeNext[line];
        if (markFlag[line]) {
            compositeNext[compositePrev[line]] = next;
            compositePrev[next] = compositePrev[line];
            markFlag[line] = 0;
            // A deleted top line hands its place to the next line; that
            // line is numbered when the walk reaches it.
            if (line == position.topLine) position.topLine = next;
        } else {
            ++survivors;
            if (line == position.topLine) position.topRow = survivors;
        }
        line = next;
    }
    if (position.topLine == 0) {
        // The top line and everything after it went: the last line left
        // (none in an empty composite) comes to the top.
        position.topLine = compositePrev[0];
        position.topRow = survivors;
    }
    position.cursorRow = position.topRow + distance;
    if ((ULONG)position.cursorRow > (ULONG)survivors) position.cursorRow = survivors;
    lineCount[VIEW_COMPOSITE] = survivors;
    markedCount = 0;
    markCompositeEdited();
    WinInvalidateRect(hwndClient, nullptr, TRUE);
}

// Sets every composite line's mark to `value`; lines outside the composite
// keep theirs.
static void setAllMarks(SHORT value, LONG count)
{
    markedCount = count;
    for (LONG line = compositeNext[0]; line != 0; line = compositeNext[line]) markFlag[line] = value;
    RECTL area = {0, scrollBarHeight, layout.textWidth, layout.textTop};
    WinInvalidateRect(hwndClient, &area, TRUE);
}

void markAllLines(void)
{
    if (!compositeEditable()) return;
    setAllMarks(-1, lineCount[VIEW_COMPOSITE]);
}

void unmarkAllLines(void)
{
    if (!compositeEditable()) return;
    setAllMarks(0, 0);
}
