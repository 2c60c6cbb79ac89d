// Clipboard transfer: Copy puts the marked composite lines on the desktop
// clipboard, Cut copies and then deletes them, Paste inserts the clipboard's
// text as new lines after a given composite line.
//
// Pasted lines become line table entries of their own after the lines of
// both files, their text a copy of the clipboard's after the files' texts,
// so they take part in marking, deleting, copying and saving like any other
// line. The per-line arrays grow as one step before anything is linked, so
// a paste that memory refuses changes nothing; it makes no allocation per
// line, and its size is bounded by memory alone. Each paste is a step of
// the undo history: its lines are consecutive entries after one line.
#include "editing/editing.h"

#include <cstring>

#include "editing/compose.h"
#include "editing/composite_view.h"
#include "editing/undo.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/pastedtext.h"
#include "engine/settings.h"
#include "engine/tablememory.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

static void showStringProblem(ULONG id)
{
    CHAR text[256];
    WinLoadString(hab, NULLHANDLE, id, sizeof text, text);
    showProblem(text);
}

void copyMarkedLines(void)
{
    if (!compositeEditable()) return;
    std::size_t capacity = composeBound();
    PVOID block = nullptr;
    if (DosAllocMem(&block, capacity + 1, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        showStringProblem(IDS_CLIPBOARD_NO_MEMORY);
        return;
    }
    std::ptrdiff_t length = composeLines((PCHAR)block, capacity, TRUE);
    // textSize did not cover the lines, or the text is past what the
    // clipboard takes (4 GB): nothing sensible to give.
    if (length < 0 || (unsigned long long)length > 0xFFFFFFFFull) {
        DosFreeMem(block);
        showStringProblem(IDS_CLIPBOARD_NO_MEMORY);
        return;
    }
    // Given with its length: a line may hold NUL bytes, and the clipboard
    // keeps them rather than ending the text at the first one.
    if (WinOpenClipbrd(hab)) {
        pmSetClipbrdText(hab, (PCCH)block, (ULONG)length);
        WinCloseClipbrd(hab);
    }
    DosFreeMem(block);
}

void cutMarkedLines(void)
{
    if (!compositeEditable()) return;
    copyMarkedLines();
    deleteMarkedLines();
}

// Makes room for the clipboard's text and its lines: the text appended to
// fileText at *offset, the arrays grown for the entries. FALSE when there is
// no text, or no memory (which says so); the table is then as it was.
static BOOL takeClipboardText(std::size_t *offset, std::size_t *length)
{
    if (!WinOpenClipbrd(hab)) return FALSE;
    ULONG size = 0;
    const CHAR *text = pmQueryClipbrdText(hab, &size);
    if (!text) {
        WinCloseClipbrd(hab);
        return FALSE;
    }
    std::size_t lines = countTextLines(text, text + size);
    BOOL room = (std::size_t)entryCount + lines <= MAX_TABLE_ENTRIES &&
                memoryAllows(textUsed + size, (std::size_t)entryCount + lines) &&
                growEntries(entryCount + (LONG)lines) && appendPastedText(text, size, offset);
    WinCloseClipbrd(hab);
    if (!room) {
        trimEntries(entryCount);
        showStringProblem(IDS_NO_MEMORY);
        return FALSE;
    }
    *length = size;
    return TRUE;
}

void pasteClipboardText(LONG after)
{
    // `after` is a composite line only while the composite is shown.
    if (!compositeEditable()) return;
    if (!undoReserve(0)) return;
    std::size_t start = 0, length = 0;
    if (!takeClipboardText(&start, &length)) return;
    undoBeginEdit(UNDO_PASTE, after, entryCount);
    LONG first = entryCount;
    LONG successor = compositeNext[after];
    LONG previous = after;
    std::size_t end = start + length;
    for (std::size_t p = start; p < end;) {
        const CHAR *feed = (const CHAR *)std::memchr(fileText + p, LINE_FEED, end - p);
        std::size_t next = feed ? (std::size_t)(feed - fileText) + 1 : end;
        LONG entry = entryCount;
        setLineOffset(entry, p);
        backSlot[entry] = SLOT_MATCHED_BACK;
        foreSlot[entry] = SLOT_UNMATCHED;
        markFlag[entry] = 0;
        compositeNext[entry] = successor;
        compositeNext[previous] = entry;
        compositePrev[entry] = previous;
        compositePrev[successor] = entry;
        previous = entry;
        ++lineCount[VIEW_COMPOSITE];
        ++entryCount;
        p = next;
    }
    // The last pasted line ends where the next entry would start.
    setLineOffset(entryCount, end);
    markCompositeEdited();
    if (position.topLine == 0) {
        position.topLine = compositeNext[0];
        position.topRow = position.cursorRow = 1;
    }
    undoEndEdit(entryCount - first);
    WinInvalidateRect(hwndClient, nullptr, TRUE);
}
