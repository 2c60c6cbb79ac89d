// The line table's memory scheme and the composite list's link operations.
//
// The arrays are reservations sized from the input of which only the pages
// that hold entries in use stay committed (engine/tablememory.h); pasting
// grows them, moving an array whose reservation is too small.
#include "engine/linetable.h"
#include "engine/message.h"
#include "engine/tablememory.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

PVOID allocCommitted(std::size_t bytes)
{
    PVOID block = nullptr;
    if (DosAllocMem(&block, bytes, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    return block;
}

void trimArray(PVOID address, std::size_t usedBytes, std::size_t capacityBytes)
{
    std::size_t from = (usedBytes / LINE_PAGE + 1) * LINE_PAGE;
    if (address == nullptr || from >= capacityBytes) return;
    DosSetMem((char *)address + from, capacityBytes - from, PAG_DECOMMIT);
    noteCommitted(address, from);
}

PVOID reserveArray(std::size_t capacityBytes, std::size_t usedBytes)
{
    PVOID block = allocCommitted(capacityBytes);
    if (block != nullptr) trimArray(block, usedBytes, capacityBytes);
    return block;
}

BOOL growArray(PVOID address, std::size_t usedBytes, std::size_t capacityBytes)
{
    std::size_t from = usedBytes / LINE_PAGE * LINE_PAGE;
    if (address == nullptr) return FALSE;
    if (from >= capacityBytes) return TRUE;
    if (DosSetMem((char *)address + from, capacityBytes - from, PAG_COMMIT | PAG_READ | PAG_WRITE) !=
        NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    noteCommitted(address, capacityBytes);
    return TRUE;
}

void releaseBlock(PVOID *address)
{
    if (*address == nullptr) return;
    DosFreeMem(*address);
    *address = nullptr;
}

// The arrays that pasting extends, where they are kept, and their element
// sizes; lineStart also holds the offset after the last entry.
struct EntryArray {
    int array;
    PVOID *address;
    std::size_t elementSize;
    LONG extra;
};

static const EntryArray entryArrays[] = {
    {ARRAY_LINE_START, (PVOID *)&lineStart, sizeof *lineStart, 1},
    {ARRAY_COMPOSITE_PREV, (PVOID *)&compositePrev, sizeof *compositePrev, 0},
    {ARRAY_COMPOSITE_NEXT, (PVOID *)&compositeNext, sizeof *compositeNext, 0},
    {ARRAY_FORE_SLOT, (PVOID *)&foreSlot, sizeof *foreSlot, 0},
    {ARRAY_BACK_SLOT, (PVOID *)&backSlot, sizeof *backSlot, 0},
    {ARRAY_MARK_FLAG, (PVOID *)&markFlag, sizeof *markFlag, 0},
};

BOOL growEntries(LONG entries)
{
    if (entries < 0 || entries > MAX_TABLE_ENTRIES) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    for (const EntryArray &a : entryArrays) {
        PVOID grown = growTableArray(a.array, ((std::size_t)entries + a.extra) * a.elementSize);
        if (grown == nullptr) return FALSE;
        *a.address = grown;
    }
    return TRUE;
}

void trimEntries(LONG entries)
{
    for (const EntryArray &a : entryArrays)
        trimTableArray(a.array, ((std::size_t)entries + a.extra) * a.elementSize);
}

void unlinkEntry(LONG x)
{
    compositeNext[compositePrev[x]] = compositeNext[x];
    compositePrev[compositeNext[x]] = compositePrev[x];
}

void insertEntryAfter(LONG x, LONG t)
{
    LONG successor = compositeNext[t];
    compositePrev[x] = t;
    compositeNext[x] = successor;
    compositePrev[successor] = x;
    compositeNext[t] = x;
}
