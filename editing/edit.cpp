// Composite editing: deleting the marked lines, marking and unmarking every
// line, and the composite's edited state.
//
// Editing changes only the composite order: a deleted line is unlinked from
// the composite list and keeps its text, colours and place in the line
// table, so the File A and File B views still show it. Each operation is one
// walk over the composite list; a delete rewrites only the links of the
// neighbours of the lines it removes, and keeps the top line and the cursor
// where the user expects them. Each delete is a step of the undo history:
// the entries it unlinked, in order, with the line each followed.
#include "editing/editing.h"

#include "editing/composite_view.h"
#include "editing/undo.h"
#include "engine/linetable.h"
#include "services/services.h"

BOOL compositeEditable(void)
{
    return resultsReady && currentView == VIEW_COMPOSITE;
}

void showCompositeEdited(BOOL edited)
{
    compositeEdited = edited;
    viewTitle[VIEW_COMPOSITE] = edited ? compositeEditedLabel : compositeLabel;
    WinSendMsg(hwndClient, WMU_TITLE_CHANGED, 0, 0);
}

void markCompositeEdited(void)
{
    compositeChanged();
    showCompositeEdited(TRUE);
}

// The marked lines of the composite: the entries a delete will unlink.
static LONG countMarkedLines(void)
{
    LONG marked = 0;
    for (LONG line = compositeNext[0]; line != 0; line = compositeNext[line])
        if (markFlag[line]) ++marked;
    return marked;
}

void deleteMarkedLines(void)
{
    // The walk keeps the shown view's top line and cursor on composite
    // lines: in a file view it would move that view's position onto lines
    // of the other file or past its end.
    if (!compositeEditable()) return;
    // The history's room is taken first, so that a delete either happens
    // whole and can be undone or does not happen at all.
    if (!undoReserve(countMarkedLines())) return;
    undoBeginEdit(UNDO_DELETE, 0, 0);
    LONG distance = position.cursorRow - position.topRow;
    LONG survivors = 0;
    for (LONG line = compositeNext[0]; line != 0;) {
        LONG next = compositeNext[line];
        if (markFlag[line]) {
            undoRecordUnlinked(line, compositePrev[line]);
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
    undoEndEdit(0);
    WinInvalidateRect(hwndClient, nullptr, TRUE);
}

// Sets every composite line's mark to `value`; lines outside the composite
// keep theirs.
static void setAllMarks(SHORT value, LONG count)
{
    markedCount = count;
    for (LONG line = compositeNext[0]; line != 0; line = compositeNext[line]) markFlag[line] = value;
    WinSendMsg(hwndClient, WMU_MARKS_CHANGED, 0, 0);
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
