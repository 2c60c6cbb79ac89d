// Clipboard transfer: Copy puts the marked composite lines on the desktop
// clipboard, Cut copies and then deletes them, Paste inserts the clipboard's
// text as new lines after a given composite line.
//
// Pasted lines become line table entries of their own after the lines of
// both files, pointing into one block that holds a copy of the clipboard
// text, so they take part in marking, deleting, copying and saving like any
// other line. The per-line arrays grow within their reservations, so no
// entry moves; a paste makes no allocation per line.
#include "editing/editing.h"

#include <cstring>

#include "app/startup.h"
#include "editing/compose.h"
#include "engine/linetable.h"
#include "engine/pastedtext.h"
#include "engine/settings.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "window/client.h"

static void showStringProblem(ULONG id)
{
    CHAR text[256];
    WinLoadString(hab, NULLHANDLE, id, sizeof text, text);
    showProblem(text);
}

void copyMarkedLines(void)
{
    if (!compositeEditable()) return;
    ULONG capacity = composeBound();
    PVOID block = nullptr;
    if (DosAllocMem(&block, capacity + 1, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        showStringProblem(IDS_CLIPBOARD_NO_MEMORY);
        return;
    }
    LONG length = composeLines((PCHAR)block, capacity, TRUE);
    if (length < 0) { // textSize did not cover the lines: nothing sensible to give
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

// The lines a text of `length` bytes splits into: one after each line
// feed, and the rest after the last one when there is any.
static LONG countLines(const CHAR *text, ULONG length)
{
    LONG lines = 0;
    const CHAR *end = text + length;
    for (const CHAR *p = text; p < end;) {
        const CHAR *feed = (const CHAR *)std::memchr(p, LINE_FEED, (size_t)(end - p));
        ++lines;
        p = feed ? feed + 1 : end;
    }
    return lines;
}

// The per-line arrays a paste extends, with their element sizes.
struct GrowableArray {
    PVOID *address;
    ULONG elementSize;
};

static const GrowableArray growable[] = {
    {(PVOID *)&lineStart, sizeof(PCHAR)},    {(PVOID *)&lineEnd, sizeof(PCHAR)},
    {(PVOID *)&compositePrev, sizeof(LONG)}, {(PVOID *)&compositeNext, sizeof(LONG)},
    {(PVOID *)&foreSlot, sizeof(USHORT)},    {(PVOID *)&backSlot, sizeof(USHORT)},
    {(PVOID *)&markFlag, sizeof(SHORT)},
};

static void trimGrowable(void)
{
    for (const GrowableArray &array : growable)
        trimArray(*array.address, (ULONG)entryCount * array.elementSize, LINE_CAPACITY * array.elementSize);
}

static BOOL growGrowable(void)
{
    for (const GrowableArray &array : growable)
        if (!growArray(*array.address, (ULONG)entryCount * array.elementSize,
                       LINE_CAPACITY * array.elementSize))
            return FALSE;
    return TRUE;
}

// Takes a copy of the clipboard's text: the block and the text's length
// (the block has room for one byte more, so that an empty text gets one
// too). FALSE when there is no text or no memory, or when its lines would
// not fit the line table (that one says so).
static BOOL takeClipboardText(PCHAR *block, ULONG *length)
{
    if (!WinOpenClipbrd(hab)) return FALSE;
    ULONG size = 0;
    const CHAR *text = pmQueryClipbrdText(hab, &size);
    if (!text) {
        WinCloseClipbrd(hab);
        return FALSE;
    }
    if (entryCount + countLines(text, size) > LINE_CAPACITY) {
        WinCloseClipbrd(hab);
        showStringProblem(IDS_PASTE_TOO_MANY);
        return FALSE;
    }
    PCHAR copy = allocPastedText(size + 1);
    if (copy == nullptr) {
        WinCloseClipbrd(hab);
        return FALSE;
    }
    std::memcpy(copy, text, size);
    WinCloseClipbrd(hab);
    *block = copy;
    *length = size;
    return TRUE;
}

void pasteClipboardText(LONG after)
{
    // `after` is a composite line only while the composite is shown.
    if (!compositeEditable()) return;
    PCHAR block = nullptr;
    ULONG length = 0;
    if (!takeClipboardText(&block, &length)) return;
    if (!growGrowable()) {
        // Nothing was linked yet: the table stays as it was.
        trimGrowable();
        freePastedText(block);
        return;
    }
    LONG successor = compositeNext[after];
    LONG previous = after;
    PCHAR end = block + length;
    for (PCHAR p = block; p < end;) {
        PCHAR feed = (PCHAR)std::memchr(p, LINE_FEED, (size_t)(end - p));
        PCHAR next = feed ? feed + 1 : end;
        LONG entry = entryCount;
        setLineBytes(entry, p, next);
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
    trimGrowable();
    // Every line ends at its lineEnd, so nothing is stored after the text.
    // The byte more counted keeps composeBound's room for the line feed a
    // copy or save writes after the paste's last line when it has none.
    keepPastedText(block, length + 1);
    markCompositeEdited();
    if (position.topLine == 0) {
        position.topLine = compositeNext[0];
        position.topRow = position.cursorRow = 1;
    }
    WinInvalidateRect(hwndClient, nullptr, TRUE);
}
