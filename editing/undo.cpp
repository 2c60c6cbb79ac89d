// Undo and redo of the composite's edits.
//
// The history is a list of steps, one small record per Delete, Cut or
// Paste, and one growable array of the entries the deletes unlinked, each
// with the entry that preceded it in the composite when it went. `done`
// steps are applied; the ones after it were undone and can be redone until
// the next edit forgets them.
//
// Undo and redo only relink: the history is strictly last in, first out, so
// the composite an undo works on is exactly the one its step left behind.
// A delete unlinks its entries in composite order, each after the nearest
// line that stays; linking them back in reverse order, each after that
// line, rebuilds runs of deleted neighbours in their old order. A paste's
// lines are consecutive entries after one line; they leave by unlinking and
// come back by linking them after that line again. Each step also keeps the
// view position before and after its edit, which is valid again whenever
// the composite is back in that state.
//
// The step counter of the composite last saved or compared makes the
// question on close (and before a new comparison) depend on what is shown,
// not on what was done: undoing every edit asks nothing, and the title line
// reads "Composite" again.
#include "editing/undo.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "editing/composite_view.h"
#include "editing/editing.h"
#include "engine/linetable.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

BOOL undoRefuseMemory;

namespace {

struct UndoPosition {
    LONG topLine, topRow, cursorRow;
};

struct UndoStep {
    USHORT kind;
    LONG after;           // paste: the line its lines follow
    LONG first;           // paste: its first entry
    LONG count;           // entries unlinked (delete) or pasted
    size_t firstUnlinked; // delete: its first entry in unlinked
    UndoPosition before, afterEdit;
};

struct UnlinkedEntry {
    LONG entry, predecessor;
};

struct UndoHistory {
    std::vector<UndoStep> steps;
    std::vector<UnlinkedEntry> unlinked;
    size_t done;  // steps applied
    size_t saved; // steps applied in the composite last saved or compared; SIZE_MAX: gone
};

UndoHistory history;

UndoPosition currentPosition()
{
    return {position.topLine, position.topRow, position.cursorRow};
}

void restorePosition(const UndoPosition &at)
{
    position.topLine = at.topLine;
    position.topRow = at.topRow;
    position.cursorRow = at.cursorRow;
}

// Capacity for `need` elements, doubling so that a long run of edits grows
// the arrays rarely. FALSE when the memory is refused.
template <typename T> bool reserveFor(std::vector<T> &array, size_t need)
{
    if (array.capacity() >= need) return true;
    if (undoRefuseMemory) return false;
    size_t grown = array.capacity() * 2 > need ? array.capacity() * 2 : need;
    try {
        array.reserve(grown);
    } catch (const std::bad_alloc &) {
        try {
            array.reserve(need);
        } catch (const std::bad_alloc &) {
            return false;
        } catch (const std::length_error &) {
            return false;
        }
    } catch (const std::length_error &) {
        return false;
    }
    return true;
}

// Where the unlinked entries of the steps still to be kept end: a new edit
// forgets those of the steps that were undone.
size_t keptUnlinked()
{
    return history.done < history.steps.size() ? history.steps[history.done].firstUnlinked
                                               : history.unlinked.size();
}

// The composite is now the one after `done` steps: whether it differs from
// the one saved or compared (the title line says so too), and what the menu
// offers.
void afterHistoryMove()
{
    compositeChanged();
    showCompositeEdited(history.done != history.saved);
    showUndoItems();
    WinInvalidateRect(hwndClient, nullptr, TRUE);
}

} // namespace

BOOL undoReserve(LONG entries)
{
    size_t need = keptUnlinked() + (size_t)(entries > 0 ? entries : 0);
    if (reserveFor(history.steps, history.done + 1) && reserveFor(history.unlinked, need)) return TRUE;
    CHAR text[256];
    WinLoadString(hab, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
    showProblem(text);
    return FALSE;
}

void undoBeginEdit(USHORT kind, LONG after, LONG firstEntry)
{
    history.unlinked.resize(keptUnlinked());
    history.steps.resize(history.done);
    // The composite saved was reached by steps now forgotten: no step
    // leads back to it.
    if (history.saved != SIZE_MAX && history.saved > history.done) history.saved = SIZE_MAX;
    UndoStep step = {};
    step.kind = kind;
    step.after = after;
    step.first = firstEntry;
    step.firstUnlinked = history.unlinked.size();
    step.before = currentPosition();
    history.steps.push_back(step); // reserved by undoReserve: cannot fail
}

void undoRecordUnlinked(LONG entry, LONG predecessor)
{
    history.unlinked.push_back({entry, predecessor}); // reserved by undoReserve
}

void undoEndEdit(LONG pasted)
{
    UndoStep &step = history.steps.back();
    step.count = step.kind == UNDO_PASTE ? pasted : (LONG)(history.unlinked.size() - step.firstUnlinked);
    step.afterEdit = currentPosition();
    history.done = history.steps.size();
    showUndoItems();
}

BOOL canUndo(void)
{
    return history.done > 0;
}

BOOL canRedo(void)
{
    return history.done < history.steps.size();
}

void undoLastEdit(void)
{
    if (!canUndo()) return;
    const UndoStep &step = history.steps[--history.done];
    if (step.kind == UNDO_DELETE) {
        // Last unlinked first: each goes back after the line that preceded
        // it, in front of the ones of its run already back.
        for (size_t i = step.firstUnlinked + (size_t)step.count; i-- > step.firstUnlinked;) {
            const UnlinkedEntry &gone = history.unlinked[i];
            insertEntryAfter(gone.entry, gone.predecessor);
            // A delete takes only marked lines; they come back marked.
            if (!markFlag[gone.entry]) ++markedCount;
            markFlag[gone.entry] = -1;
        }
        lineCount[VIEW_COMPOSITE] += step.count;
    } else {
        for (LONG k = 0; k < step.count; ++k) {
            LONG entry = step.first + k;
            if (markFlag[entry]) --markedCount;
            markFlag[entry] = 0;
            unlinkEntry(entry);
        }
        lineCount[VIEW_COMPOSITE] -= step.count;
    }
    restorePosition(step.before);
    afterHistoryMove();
}

void redoNextEdit(void)
{
    if (!canRedo()) return;
    const UndoStep &step = history.steps[history.done++];
    if (step.kind == UNDO_DELETE) {
        for (size_t i = step.firstUnlinked; i < step.firstUnlinked + (size_t)step.count; ++i) {
            LONG entry = history.unlinked[i].entry;
            unlinkEntry(entry);
            if (markFlag[entry]) --markedCount;
            markFlag[entry] = 0;
        }
        lineCount[VIEW_COMPOSITE] -= step.count;
    } else {
        LONG previous = step.after;
        for (LONG k = 0; k < step.count; ++k) {
            insertEntryAfter(step.first + k, previous);
            previous = step.first + k;
        }
        lineCount[VIEW_COMPOSITE] += step.count;
    }
    restorePosition(step.afterEdit);
    afterHistoryMove();
}

void resetUndoHistory(void)
{
    // The memory goes back too: a long history of a large composite need
    // not outlive it.
    std::vector<UndoStep>().swap(history.steps);
    std::vector<UnlinkedEntry>().swap(history.unlinked);
    history.done = history.saved = 0;
    showUndoItems();
}

void markUndoSaved(void)
{
    history.saved = history.done;
}

void showUndoItems(void)
{
    // The history belongs to the composite: nothing to offer while another
    // view is shown or a run is pending.
    BOOL offered = resultsReady && currentView == VIEW_COMPOSITE;
    setMenuItemAttr(CMD_UNDO, MIA_DISABLED, !(offered && canUndo()));
    setMenuItemAttr(CMD_REDO, MIA_DISABLED, !(offered && canRedo()));
}
