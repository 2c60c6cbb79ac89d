// The line table's memory: one reservation for the per-line arrays, one
// for the text, both kept across runs.
//
// Each array has its place in the arrays' reservation, with room for as many
// entries as the run that made the reservation asked for and a quarter more,
// so its entries do not move while it grows within that room. For every
// array (and the text) the number of committed bytes from its start is
// recorded; a run commits only the pages it needs beyond that and decommits
// only the pages it no longer needs, so runs on inputs of about the same
// size cost no system call and no page fault for their tables.
//
// A run with more lines than the room takes a larger reservation (nothing
// of the old one is kept: the run rebuilds every array). Pasting past the
// room moves all the arrays into a reservation twice as large, contents and
// all, and sets the table's array addresses to their new places.
//
// Reservations of up to 256 MB ask for 2 MB pages (PAG_LARGE): a commit of
// a few hundred kilobytes or more takes whole 2 MB units, which the system
// backs with 2 MB pages, so large texts and line counts cost a fault per
// 2 MB instead of one per 4 KB. The arrays lie side by side, so the arrays
// of a small table share their units. Larger reservations (some 4 million
// lines and more) take 4 KB pages: the system must find hundreds of free
// 2 MB pages for them, and after another process has used and freed much
// memory it often first compacts memory to have them, which made a run at
// 10 million lines take from 1 to 2.3 times as long; with 4 KB pages, within
// 1.1, at a few tenths of a second more at best.
//
// A small reservation (at most SMALL_TABLE_BYTES, one 2 MB page: some
// 50,000 entries) is made committed whole with one system call: committing
// and decommitting its arrays then only moves their marks, and a run on
// small files makes no further call for its table (each array a call of
// its own cost more than the rest of a small run's table). From
// LARGE_TABLE_BYTES on it asks for a 2 MB page, which the first touch
// brings in whole: the passes over the table then stay within one TLB
// entry, where 4 KB pages cost a fault each and many TLB misses (a pair of
// 15,000-line files ran in 0.9 of the time with it). Below, 4 KB pages cost
// less than clearing 2 MB. Untouched pages cost nothing; what an earlier
// run wrote beyond an array's mark is cleared when the mark moves over it
// again, so committed bytes still come as zeros.
#include "engine/tablememory.h"

#include <cstring>

#include "engine/linetable.h"
#include "engine/message.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

#define LARGE_PAGE  ((std::size_t)2 << 20)
#define LINE_PAGE_Z ((std::size_t)LINE_PAGE)

// Bytes of each array for one entry, in the order of TableArray; the hash
// table has two slots an entry.
static const std::size_t entryBytes[TABLE_ARRAYS] = {
    sizeof(ULONG),        // lineStart
    sizeof(ULONG),        // lineHash
    2 * sizeof(HashSlot), // hashBucket
    sizeof(LONG),         // partner
    sizeof(LONG),         // compositePrev
    sizeof(LONG),         // compositeNext
    sizeof(USHORT),       // foreSlot
    sizeof(USHORT),       // backSlot
    sizeof(SHORT),        // markFlag
};

// The table's own addresses of the arrays, set again when they move.
static PVOID *const holders[TABLE_ARRAYS] = {
    (PVOID *)&lineStart, (PVOID *)&lineHash,      (PVOID *)&hashBucket,
    (PVOID *)&partner,   (PVOID *)&compositePrev, (PVOID *)&compositeNext,
    (PVOID *)&foreSlot,  (PVOID *)&backSlot,      (PVOID *)&markFlag,
};

// Room beyond the entries, for the few slots and offsets an array has more
// than entries (the hash table's parts, the offset after the last line).
#define ARRAY_EXTRA_BYTES 256

struct Arrays {
    char *base;
    std::size_t reserved;
    std::size_t entries;                 // the room of every array
    std::size_t offset[TABLE_ARRAYS];    // each array's place
    std::size_t capacity[TABLE_ARRAYS];  // each array's bytes of room
    std::size_t committed[TABLE_ARRAYS]; // committed bytes from its start
    bool whole;                          // committed whole when made (small)
    std::size_t written[TABLE_ARRAYS];   // whole: bytes from its start ever committed
};

#define SMALL_TABLE_BYTES ((std::size_t)2 << 20)
#define LARGE_TABLE_BYTES ((std::size_t)256 << 10)

static Arrays arrays;

static char *text;                // the text's reservation
static std::size_t textReserved;  // its size
static std::size_t textCommitted; // committed bytes from its start

static std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

#define LARGE_PAGES_MAX ((std::size_t)256 << 20)

// The flags of a reservation of `bytes`: 2 MB pages where they pay.
static ULONG reservationFlags(std::size_t bytes)
{
    return PAG_READ | PAG_WRITE | (bytes <= LARGE_PAGES_MAX ? PAG_LARGE : 0);
}

// The committed bytes that hold the first usedBytes: whole pages, and the
// page holding byte usedBytes too (the rule of trimArray).
static std::size_t pagesFor(std::size_t usedBytes)
{
    return (usedBytes / LINE_PAGE_Z + 1) * LINE_PAGE_Z;
}

// Makes exactly the first `wanted` bytes of a region committed, given that
// `*committed` bytes are; FALSE (601) when the system refuses. A run fills
// what it takes (the text read into it, each array up to the entries in
// use), so the pages are made present at once, unless `later`: then the
// threads that fill the array fault them in, on several cores.
static BOOL commitTo(char *region, std::size_t *committed, std::size_t wanted, bool later = false)
{
    if (wanted > *committed) {
        if (DosSetMem(region + *committed, wanted - *committed,
                      PAG_COMMIT | PAG_READ | PAG_WRITE | (later ? 0 : PAG_PREFAULT)) != NO_ERROR) {
            setMessage(IDS_NO_MEMORY, nullptr);
            return FALSE;
        }
    } else if (wanted < *committed) {
        DosSetMem(region + wanted, *committed - wanted, PAG_DECOMMIT);
    }
    *committed = wanted;
    return TRUE;
}

// Moves array k's mark in a reservation committed whole: bytes that come
// under the mark again are cleared (an earlier run may have written them);
// no system call.
static void moveMark(Arrays *a, int k, std::size_t wanted)
{
    std::size_t dirty = a->written[k] < wanted ? a->written[k] : wanted;
    if (dirty > a->committed[k])
        std::memset(a->base + a->offset[k] + a->committed[k], 0, dirty - a->committed[k]);
    if (wanted > a->written[k]) a->written[k] = wanted;
    a->committed[k] = wanted;
}

// Makes exactly the first `wanted` bytes of array k committed (`later` as
// for commitTo).
static BOOL commitArray(Arrays *a, int k, std::size_t wanted, bool later = false)
{
    if (a->whole) {
        moveMark(a, k, wanted);
        return TRUE;
    }
    return commitTo(a->base + a->offset[k], &a->committed[k], wanted, later);
}

// A reservation of arrays with room for `entries` entries each; FALSE
// (601) when the system refuses or the size cannot be had.
static BOOL reserveArrays(Arrays *a, std::size_t entries)
{
    *a = Arrays{};
    std::size_t total = 0;
    for (int k = 0; k < TABLE_ARRAYS; k++) {
        if (entries > (SIZE_MAX / 4) / entryBytes[k]) {
            setMessage(IDS_NO_MEMORY, nullptr);
            return FALSE;
        }
        a->offset[k] = total;
        a->capacity[k] = roundUp(entries * entryBytes[k] + ARRAY_EXTRA_BYTES, LINE_PAGE_Z);
        total += a->capacity[k];
    }
    PVOID base = nullptr;
    bool whole = total <= SMALL_TABLE_BYTES;
    ULONG flags = !whole                      ? reservationFlags(total)
                  : total < LARGE_TABLE_BYTES ? PAG_COMMIT | PAG_READ | PAG_WRITE
                                              : PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_LARGE;
    if (DosAllocMem(&base, total, flags) != NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        *a = Arrays{};
        return FALSE;
    }
    a->whole = whole;
    a->base = (char *)base;
    a->reserved = total;
    a->entries = entries;
    return TRUE;
}

static void giveBackArrays(Arrays *a)
{
    if (a->base != nullptr) DosFreeMem(a->base);
    *a = Arrays{};
}

// Room and a quarter more.
static std::size_t withRoom(std::size_t entries)
{
    return entries + entries / 4 + 1024;
}

BOOL reserveTable(std::size_t entries)
{
    if (arrays.base != nullptr && arrays.entries >= entries) return TRUE;
    // The old arrays are rebuilt by the run: their addresses are forgotten.
    for (PVOID *holder : holders) *holder = nullptr;
    giveBackArrays(&arrays);
    return reserveArrays(&arrays, withRoom(entries));
}

static char *arrayBase(int array)
{
    return arrays.base + arrays.offset[array];
}

PVOID takeArray(int array, std::size_t usedBytes, bool zero, bool filledInParts)
{
    if (arrays.base == nullptr && !reserveArrays(&arrays, withRoom(usedBytes / entryBytes[array] + 1)))
        return nullptr;
    std::size_t wanted = pagesFor(usedBytes);
    if (wanted > arrays.capacity[array]) wanted = arrays.capacity[array];
    if (usedBytes > arrays.capacity[array]) { // more than the table was reserved for
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    std::size_t before = arrays.committed[array];
    if (!commitArray(&arrays, array, wanted, filledInParts)) return nullptr;
    // Pages committed just now are zero already; those kept hold the
    // previous run's entries, also past usedBytes, where pasting later
    // expects fresh (zero) entries.
    if (zero) std::memset(arrayBase(array), 0, wanted < before ? wanted : before);
    return arrayBase(array);
}

// Moves every array into a reservation with room for `entries` entries,
// contents and all, and sets the table's addresses. FALSE (601) leaves the
// arrays where they were.
static BOOL moveArrays(std::size_t entries)
{
    Arrays larger;
    if (!reserveArrays(&larger, entries)) return FALSE;
    for (int k = 0; k < TABLE_ARRAYS; k++) {
        if (arrays.committed[k] == 0) continue;
        if (!commitArray(&larger, k, arrays.committed[k])) {
            giveBackArrays(&larger);
            return FALSE;
        }
        std::memcpy(larger.base + larger.offset[k], arrayBase(k), arrays.committed[k]);
    }
    for (int k = 0; k < TABLE_ARRAYS; k++)
        if (*holders[k] == arrayBase(k)) *holders[k] = larger.base + larger.offset[k];
    giveBackArrays(&arrays);
    arrays = larger;
    return TRUE;
}

PVOID growTableArray(int array, std::size_t usedBytes)
{
    std::size_t wanted = pagesFor(usedBytes);
    if (arrays.base == nullptr || wanted < usedBytes) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (usedBytes > arrays.capacity[array]) {
        std::size_t entries = usedBytes / entryBytes[array] + 1;
        if (!moveArrays(entries > 2 * arrays.entries ? withRoom(entries) : 2 * arrays.entries))
            return nullptr;
    }
    if (wanted > arrays.capacity[array]) wanted = arrays.capacity[array];
    if (wanted > arrays.committed[array] && !commitArray(&arrays, array, wanted)) return nullptr;
    return arrayBase(array);
}

PVOID borrowArray(int array, std::size_t usedBytes)
{
    std::size_t entries = withRoom(usedBytes / entryBytes[array] + 1);
    if (arrays.base == nullptr && !reserveArrays(&arrays, entries)) return nullptr;
    // Too little room (a table made outside a run, as tests make them):
    // the arrays move, whatever of them is in use with them.
    if (usedBytes > arrays.capacity[array] && !moveArrays(entries)) return nullptr;
    std::size_t wanted = pagesFor(usedBytes);
    if (wanted > arrays.capacity[array]) wanted = arrays.capacity[array];
    if (wanted > arrays.committed[array] && !commitArray(&arrays, array, wanted)) return nullptr;
    return arrayBase(array);
}

void trimTableArray(int array, std::size_t usedBytes)
{
    if (arrays.base != nullptr && pagesFor(usedBytes) < arrays.committed[array])
        commitArray(&arrays, array, pagesFor(usedBytes));
}

std::size_t tableArrayCommitted(int array)
{
    return arrays.base != nullptr ? arrays.committed[array] : 0;
}

void noteCommitted(PVOID array, std::size_t committedBytes)
{
    if (arrays.base == nullptr) return;
    for (int k = 0; k < TABLE_ARRAYS; k++)
        if ((char *)array == arrayBase(k)) {
            arrays.committed[k] = committedBytes < arrays.capacity[k] ? committedBytes : arrays.capacity[k];
            // A reservation committed whole stays so beyond the mark: its
            // marks move without a system call.
            if (arrays.whole && arrays.committed[k] < arrays.capacity[k])
                DosSetMem(arrayBase(k) + arrays.committed[k], arrays.capacity[k] - arrays.committed[k],
                          PAG_COMMIT | PAG_READ | PAG_WRITE);
            if (arrays.committed[k] > arrays.written[k]) arrays.written[k] = arrays.committed[k];
            return;
        }
}

PVOID takeText(std::size_t bytes)
{
    std::size_t wanted = roundUp(bytes, LINE_PAGE_Z);
    if (wanted < bytes) { // the size wrapped
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (text != nullptr && wanted > textReserved) { // too small: a new one
        DosFreeMem(text);
        text = nullptr;
    }
    if (text == nullptr) {
        // Whole 2 MB units, and a quarter more, so that texts up to that
        // size (and pastes) reuse it.
        std::size_t reserve = roundUp(wanted + wanted / 4, LARGE_PAGE);
        PVOID base = nullptr;
        if (reserve < wanted || DosAllocMem(&base, reserve, reservationFlags(reserve)) != NO_ERROR) {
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

PVOID growText(std::size_t bytes, std::size_t keptBytes)
{
    std::size_t wanted = roundUp(bytes, LINE_PAGE_Z);
    if (text == nullptr || wanted < bytes) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (wanted <= textCommitted) return text;
    if (wanted <= textReserved) return commitTo(text, &textCommitted, wanted) ? text : nullptr;
    // Moved to a reservation twice as large (at least), its text with it.
    std::size_t reserve = roundUp(wanted > 2 * textReserved ? wanted : 2 * textReserved, LARGE_PAGE);
    PVOID base = nullptr;
    if (DosAllocMem(&base, reserve, reservationFlags(reserve)) != NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    std::size_t committed = 0;
    if (!commitTo((char *)base, &committed, wanted)) {
        DosFreeMem(base);
        return nullptr;
    }
    if (keptBytes > 0) std::memcpy(base, text, keptBytes);
    DosFreeMem(text);
    text = (char *)base;
    textReserved = reserve;
    textCommitted = committed;
    return text;
}

std::size_t tableMemoryLimit;

BOOL memoryAllows(std::size_t textBytes, std::size_t lines)
{
    static std::size_t systemLimit = 0;
    if (systemLimit == 0) {
        ULONG megabytes = 0;
        if (DosQuerySysInfo(QSV_MEMORY_MB, QSV_MEMORY_MB, &megabytes, sizeof megabytes) != NO_ERROR)
            megabytes = 0xFFFFFFFFu;
        systemLimit = (std::size_t)megabytes << 20;
    }
    std::size_t limit = tableMemoryLimit != 0 ? tableMemoryLimit : systemLimit;
    if (lines > (SIZE_MAX - textBytes) / TABLE_BYTES_PER_LINE) return FALSE;
    return textBytes + lines * TABLE_BYTES_PER_LINE <= limit;
}

void releaseTableMemory()
{
    giveBackArrays(&arrays);
    if (text != nullptr) DosFreeMem(text);
    text = nullptr;
    textReserved = textCommitted = 0;
}
