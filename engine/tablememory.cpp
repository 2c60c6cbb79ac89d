// The line table's memory: a reservation for each per-line array and one
// for the text, all kept across runs.
//
// For every reservation the number of committed bytes from its start is
// recorded; a run commits only the pages it needs beyond that and decommits
// only the pages it no longer needs, so runs on inputs of about the same
// size cost no system call and no page fault for their tables. A
// reservation is made with room to spare (a quarter more than asked), so
// that pasting and inputs that grow a little fit without a new one; the
// room costs address space only.
//
// A reservation of a few megabytes or more asks for 2 MB pages (PAG_LARGE):
// its commits take whole 2 MB units, which the system backs with 2 MB pages,
// so large texts and line counts cost a fault per 2 MB instead of one per
// 4 KB. Smaller ones keep 4 KB pages, so that they commit (and the system
// clears) no more than they use.
#include "engine/tablememory.h"

#include <cstring>

#include "engine/linetable.h"
#include "engine/message.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

#define LARGE_PAGE  ((std::size_t)2 << 20)
#define LARGE_FROM  ((std::size_t)4 << 20) // reservations asked for at least this take 2 MB pages
#define LINE_PAGE_Z ((std::size_t)LINE_PAGE)

struct Reservation {
    char *base;
    std::size_t reserved;  // bytes of address space
    std::size_t committed; // committed bytes from its start
};

static Reservation arrays[TABLE_ARRAYS];
static Reservation text;

static std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// The committed bytes that hold the first usedBytes: whole pages, and the
// page holding byte usedBytes too (the rule of trimArray).
static std::size_t pagesFor(std::size_t usedBytes)
{
    return (usedBytes / LINE_PAGE_Z + 1) * LINE_PAGE_Z;
}

// Makes exactly the first `wanted` bytes of a reservation committed; FALSE
// (601) when the system refuses.
static BOOL commitTo(Reservation *r, std::size_t wanted)
{
    if (wanted > r->reserved) wanted = r->reserved;
    if (wanted > r->committed) {
        // A run fills what it takes (the text read into it, each array up
        // to the entries in use), so the pages are made present at once.
        if (DosSetMem(r->base + r->committed, wanted - r->committed,
                      PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_PREFAULT) != NO_ERROR) {
            setMessage(IDS_NO_MEMORY, nullptr);
            return FALSE;
        }
    } else if (wanted < r->committed) {
        DosSetMem(r->base + wanted, r->committed - wanted, PAG_DECOMMIT);
    }
    r->committed = wanted;
    return TRUE;
}

// A new reservation of at least `bytes`, with a quarter more as room;
// FALSE (601) when the system refuses or the size cannot be had.
static BOOL reserve(Reservation *r, std::size_t bytes)
{
    std::size_t room = bytes / 4;
    std::size_t wanted = bytes + room;
    if (wanted < bytes || wanted > SIZE_MAX / 2) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    wanted = roundUp(wanted < LINE_PAGE_Z ? LINE_PAGE_Z : wanted, LINE_PAGE_Z);
    bool large = bytes >= LARGE_FROM;
    PVOID base = nullptr;
    if (DosAllocMem(&base, wanted, PAG_READ | PAG_WRITE | (large ? PAG_LARGE : 0)) != NO_ERROR) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    *r = Reservation{(char *)base, large ? roundUp(wanted, LARGE_PAGE) : wanted, 0};
    return TRUE;
}

static void giveBack(Reservation *r)
{
    if (r->base != nullptr) DosFreeMem(r->base);
    *r = Reservation{};
}

// Moves a reservation's first keptBytes into a new one of at least `bytes`
// committed bytes; the old one is given back. FALSE (601) leaves it as it was.
static BOOL moveTo(Reservation *r, std::size_t bytes, std::size_t keptBytes)
{
    Reservation larger;
    std::size_t doubled = r->reserved * 2;
    if (!reserve(&larger, bytes > doubled ? bytes : doubled)) return FALSE;
    if (!commitTo(&larger, bytes)) {
        giveBack(&larger);
        return FALSE;
    }
    if (keptBytes > 0) std::memcpy(larger.base, r->base, keptBytes);
    giveBack(r);
    *r = larger;
    return TRUE;
}

PVOID takeArray(int array, std::size_t usedBytes, std::size_t capacityBytes, bool zero)
{
    Reservation *r = &arrays[array];
    if (capacityBytes < usedBytes) capacityBytes = usedBytes;
    std::size_t wanted = pagesFor(usedBytes);
    if (wanted < usedBytes) { // the size wrapped
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (r->base != nullptr && r->reserved < (wanted > capacityBytes ? wanted : capacityBytes)) giveBack(r);
    if (r->base == nullptr && !reserve(r, wanted > capacityBytes ? wanted : capacityBytes)) return nullptr;
    std::size_t before = r->committed;
    if (!commitTo(r, wanted)) return nullptr;
    // Pages committed just now are zero already; those kept hold the
    // previous run's entries, also past usedBytes, where pasting later
    // expects fresh (zero) entries.
    if (zero) std::memset(r->base, 0, r->committed < before ? r->committed : before);
    return r->base;
}

PVOID growTableArray(int array, std::size_t usedBytes)
{
    Reservation *r = &arrays[array];
    std::size_t wanted = pagesFor(usedBytes);
    if (r->base == nullptr || wanted < usedBytes) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (wanted <= r->committed) return r->base;
    if (wanted <= r->reserved) return commitTo(r, wanted) ? r->base : nullptr;
    return moveTo(r, wanted, r->committed) ? r->base : nullptr;
}

PVOID borrowArray(int array, std::size_t usedBytes)
{
    Reservation *r = &arrays[array];
    std::size_t wanted = pagesFor(usedBytes);
    if (wanted < usedBytes) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (r->base != nullptr && r->reserved < wanted) giveBack(r);
    if (r->base == nullptr && !reserve(r, wanted)) return nullptr;
    if (wanted > r->committed && !commitTo(r, wanted)) return nullptr;
    return r->base;
}

void trimTableArray(int array, std::size_t usedBytes)
{
    Reservation *r = &arrays[array];
    if (r->base != nullptr && pagesFor(usedBytes) < r->committed) commitTo(r, pagesFor(usedBytes));
}

void noteCommitted(PVOID array, std::size_t committedBytes)
{
    for (Reservation &r : arrays)
        if (r.base != nullptr && (char *)array == r.base) {
            r.committed = committedBytes < r.reserved ? committedBytes : r.reserved;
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
    if (text.base != nullptr && wanted > text.reserved) giveBack(&text); // too small: a new one
    if (text.base == nullptr && !reserve(&text, wanted)) return nullptr;
    if (!commitTo(&text, wanted)) return nullptr;
    return text.base;
}

PVOID growText(std::size_t bytes, std::size_t keptBytes)
{
    std::size_t wanted = roundUp(bytes, LINE_PAGE_Z);
    if (text.base == nullptr || wanted < bytes) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (wanted <= text.committed) return text.base;
    if (wanted <= text.reserved) return commitTo(&text, wanted) ? text.base : nullptr;
    return moveTo(&text, wanted, keptBytes) ? text.base : nullptr;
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
    for (Reservation &r : arrays) giveBack(&r);
    giveBack(&text);
}
