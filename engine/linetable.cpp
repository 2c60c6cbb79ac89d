// The line table's memory scheme and the composite list's link operations.
//
// The growable arrays are reserved at their full capacity and only the pages
// that hold entries in use stay committed; entries therefore never move.
#include "engine/linetable.h"
#include "engine/message.h"
#include "engine/tablememory.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

PVOID allocCommitted(ULONG bytes)
{
    PVOID block = nullptr;
    if (DosAllocMem(&block, bytes, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    return block;
}

void trimArray(PVOID address, ULONG usedBytes, ULONG capacityBytes)
{
    ULONG from = (usedBytes / LINE_PAGE + 1) * LINE_PAGE;
    if (address == nullptr || from >= capacityBytes) return;
    DosSetMem((char *)address + from, capacityBytes - from, PAG_DECOMMIT);
    noteCommitted(address, from);
}

PVOID reserveArray(ULONG capacityBytes, ULONG usedBytes)
{
    PVOID block = allocCommitted(capacityBytes);
    if (block != nullptr) trimArray(block, usedBytes, capacityBytes);
    return block;
}

BOOL growArray(PVOID address, ULONG usedBytes, ULONG capacityBytes)
{
    ULONG from = usedBytes / LINE_PAGE * LINE_PAGE;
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
