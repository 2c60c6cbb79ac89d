// The line table's memory: one reservation for the per-line arrays, one for
// the file text, both kept across runs.
//
// Each array has its fixed place in the arrays' reservation, at its full
// capacity, so its entries never move and pasting can grow it in place. For
// every array (and the text) the number of committed bytes from its start
// is recorded; a run commits only the pages it needs beyond that and
// decommits only the pages it no longer needs, so runs on inputs of about
// the same size cost no system call and no page fault for their tables.
//
// Both reservations ask for 2 MB pages (PAG_LARGE): a commit of a few
// hundred kilobytes or more takes whole 2 MB units, which the system backs
// with 2 MB pages, so large texts and line counts cost a fault per 2 MB
// instead of one per 4 KB; small inputs keep 4 KB pages and commit no more
// than they use.
#include "engine/tablememory.h"

#include <cstring>

#include "engine/linetable.h"
#include "engine/message.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

#define LARGE_PAGE (2u << 20)

// Capacity of each array in bytes, in the order of TableArray.
static const ULONG arrayBytes[TABLE_ARRAYS] = {
    LINE_CAPACITY * sizeof(PCHAR),        // lineStart
    LINE_CAPACITY * sizeof(PCHAR),        // lineEnd
    LINE_CAPACITY * sizeof(ULONG),        // lineHash
    2 * LINE_CAPACITY * sizeof(HashSlot), // hashBucket: twice the lines at most
    LINE_CAPACITY * sizeof(LONG),         // partner
    LINE_CAPACITY * sizeof(LONG),         // compositePrev
    LINE_CAPACITY * sizeof(LONG),         // compositeNext
    LINE_CAPACITY * sizeof(USHORT),       // foreSlot
    LINE_CAPACITY * sizeof(USHORT),       // backSlot
    LINE_CAPACITY * sizeof(SHORT),        // markFlag
};

static char *arrays;                       // the arrays' reservation
static ULONG arrayOffset[TABLE_ARRAYS];    // each array's place in it
static ULONG arrayCommitted[TABLE_ARRAYS]; // committed bytes from its start

static char *text;          // the text's reservation
static ULONG textReserved;  // its size
static ULONG textCommitted; // committed bytes from its start

static ULONG roundUp(ULONG bytes, ULONG unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// Makes exactly the first `wanted` bytes of a region committed, given that
// `*committed` bytes are; FALSE (601) when the system refuses.
static BOOL commitTo(char *region, ULONG *committed, ULONG wanted)
{
    if (wanted > *committed) {
        // A run fills what it takes (the text read into it, each array up
        // to the entries in use), so the pages are made present at once.
        if (DosSetMem(region + *committed, wanted - *committed,
                      PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_PREFAULT) != NO_ERROR) {
            setMessage(IDS_NO_MEMORY, nullptr);
            return FALSE;
        }
    } else if (wanted < *committed) {
        DosSetMem(region + wanted, *committed - wanted, PAG_DECOMMIT);
    }
    *committed = wanted;
    return TRUE;
}

static BOOL reserveArrays()
{
    if (arrays != nullptr) return TRUE;
    ULONG total = 0;
    for (int a = 0; a < TABLE_ARRAYS; a++) {
        arrayOffset[a] = total;
        arrayCommitted[a] = 0;
        total += roundUp(arrayBytes[a], LINE_PAGE);
    }
    PVOID base = nullptr;
    if (DosAllocMem(&base, total, PAG_READ | PAG_WRITE | PAG_LARGE) != NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    arrays = (char *)base;
    return TRUE;
}

PVOID takeArray(int array, ULONG usedBytes, bool zero)
{
    if (!reserveArrays()) return nullptr;
    char *start = arrays + arrayOffset[array];
    ULONG capacity = arrayBytes[array];
    ULONG wanted = (usedBytes / LINE_PAGE + 1) * LINE_PAGE;
    if (wanted > capacity) wanted = capacity;
    ULONG before = arrayCommitted[array];
    if (!commitTo(start, &arrayCommitted[array], wanted)) return nullptr;
    // Pages committed just now are zero already; those kept hold the
    // previous run's entries, also past usedBytes, where pasting later
    // expects fresh (zero) entries.
    if (zero) std::memset(start, 0, wanted < before ? wanted : before);
    return start;
}

void noteCommitted(PVOID array, ULONG committedBytes)
{
    if (arrays == nullptr) return;
    for (int a = 0; a < TABLE_ARRAYS; a++)
        if ((char *)array == arrays + arrayOffset[a]) {
            arrayCommitted[a] = committedBytes < arrayBytes[a] ? committedBytes : arrayBytes[a];
            return;
        }
}

PVOID takeText(ULONG bytes)
{
    ULONG wanted = roundUp(bytes, LINE_PAGE);
    if (wanted < bytes) { // the size wrapped
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (text != nullptr && wanted > textReserved) { // too small: a new one
        DosFreeMem(text);
        text = nullptr;
    }
    if (text == nullptr) {
        // Whole 2 MB units, so that texts up to that size reuse it.
        ULONG reserve = roundUp(wanted, LARGE_PAGE);
        if (reserve < wanted) reserve = wanted;
        PVOID base = nullptr;
        if (DosAllocMem(&base, reserve, PAG_READ | PAG_WRITE | PAG_LARGE) != NO_ERROR) {
            setMessage(IDS_NO_MEMORY, nullptr);
            return nullptr;
        }
        text = (char *)base;
        textReserved = reserve;
        textCommitted = 0;
    }
    if (!commitTo(text, &textCommitted, wanted)) return nullptr;
    return text;
}

void releaseTableMemory()
{
    if (arrays != nullptr) DosFreeMem(arrays);
    arrays = nullptr;
    if (text != nullptr) DosFreeMem(text);
    text = nullptr;
    textReserved = textCommitted = 0;
}
