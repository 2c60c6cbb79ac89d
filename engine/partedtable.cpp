// The matching hash table built on several cores. Its result is exactly
// that of the one-core build (engine/match.cpp): every line linked in
// partner to the next older line of its class, the older line marked
// (its link complemented), and the slots left holding each class's newest
// line.
//
// A class's lines share a hash, so the table parts by hash: the first bits
// of a line's mixed hash choose one of `parts` parts (eight a thread), each
// with a range of slots of its own (sized by the lines that fall in it),
// and the thread that takes a part enters its lines, in line order, into
// its range alone. Further classes of a hash are kept in the part of that
// hash too. No two threads touch one slot, and each part's table is never
// fuller than the whole one would be.
//
// A thread must not write the per-line links as it goes: neighbouring
// lines belong to different parts, and threads writing the same cache
// lines would take them from each other at every line. So each part has a
// list of its own: it first holds the part's lines in order, then, as the
// part's thread enters each one, that line's link in its place. The links
// are then set line by line from the lists, every thread over a range of
// lines. The marks are written as the lines are entered (a line that gets
// a newer one of its class is marked in partner, which is set from the
// lists afterwards): they are few a cache line and far apart, and a store
// does not wait. The lists take the memory of foreSlot and backSlot (four
// bytes a line together), which the last step then sets.
//
// Five steps, with a wait for all threads after each but the last:
//   0. by line range: count each range's lines of each part (and the
//      first thread then places the parts' slots and lists);
//   1. by line range: put each line into its part's list, clear its mark;
//   2. by part, each thread its parts: clear the part's slots, enter its
//      lines, list their links, mark their older lines;
//   3. by line range: set each line's link from its part's list,
//      complemented where it is marked;
//   4. by line range: set the lines' slots.
#include "engine/partedtable.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/settings.h"
#include "engine/tableslots.h"
#include "engine/together.h"
#include "platform/system/dos.h"

LONG partedTableLines = 1 << 17;

// A thread takes several parts, chosen so that the threads have about as
// many lines each: a class of many lines (a lone brace, a blank line) makes
// its part large, and its thread then takes few others.
#define PARTS_A_THREAD  8
#define MAX_TABLE_PARTS (PARTS_A_THREAD * MAX_PARTS)

// What one build shares between its threads: set before they start, but
// for the counts, each thread writing its own row.
struct PartedBuild {
    int threads, parts;
    LONG lines;
    ULONG slots;
    LONG rangeStart[MAX_PARTS + 1];           // line ranges, by thread
    LONG counted[MAX_PARTS][MAX_TABLE_PARTS]; // [range][part]: lines of the part in the range
    ULONG regionStart[MAX_TABLE_PARTS + 1];   // each part's slots
    LONG listStart[MAX_TABLE_PARTS + 1];      // each part's list of links
    int owner[MAX_TABLE_PARTS];               // each part's thread
    LONG *lowList, *highList;                 // the lists' memory, in two halves
    LONG lowEntries;                          // entries of the first half
    std::atomic<int> go;                      // the threads' start
    std::atomic<int> arrived, generation;     // the wait between steps
};

static PartedBuild build;

int tablePartsFor(LONG lines)
{
    return lines < partedTableLines ? 1 : coresForParts();
}

// The part of a hash, from the mixed hash's first bits.
static inline int partOf(ULONG hash, int parts)
{
    return (int)(((std::uint64_t)mixedKey(hash) * (ULONG)parts) >> 32);
}

static inline SlotRange slotsOf(int p)
{
    return {build.regionStart[p], build.regionStart[p + 1]};
}

// A key's home slot in part p's range.
static inline ULONG homeIn(ULONG key, int p)
{
    return homeSlotIn(key, (ULONG)build.parts, slotsOf(p));
}

static inline void putLink(LONG k, LONG link)
{
    LONG *at = k < build.lowEntries ? build.lowList + k : build.highList + (k - build.lowEntries);
    std::memcpy(at, &link, sizeof link);
}

static inline LONG linkAt(LONG k)
{
    const LONG *at = k < build.lowEntries ? build.lowList + k : build.highList + (k - build.lowEntries);
    LONG link;
    std::memcpy(&link, at, sizeof link);
    return link;
}

// Waits until every thread has come here.
static void waitForAll()
{
    int generation = build.generation.load(std::memory_order_acquire);
    if (build.arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == build.threads) {
        build.arrived.store(0, std::memory_order_relaxed);
        build.generation.fetch_add(1, std::memory_order_release);
        build.generation.notify_all();
        return;
    }
    while (build.generation.load(std::memory_order_acquire) == generation)
        build.generation.wait(generation, std::memory_order_acquire);
}

// Counted here and then stored: the rows of neighbouring ranges share
// cache lines.
static void countRange(int r)
{
    LONG counts[MAX_TABLE_PARTS] = {};
    for (LONG i = build.rangeStart[r]; i < build.rangeStart[r + 1]; i++)
        counts[partOf(lineHash[i], build.parts)]++;
    for (int p = 0; p < build.parts; p++) build.counted[r][p] = counts[p];
}

// Each part's slots and list, from the counts: a part's range has slots
// for its lines and its share of the rest, so it is never fuller than the
// table, and there is always a free slot for a new class.
static void placeParts()
{
    int parts = build.parts;
    LONG inPart[MAX_TABLE_PARTS] = {};
    for (int r = 0; r < build.threads; r++)
        for (int p = 0; p < parts; p++) inPart[p] += build.counted[r][p];
    std::uint64_t spare = build.slots - (ULONG)build.lines;
    build.regionStart[0] = 0;
    build.listStart[0] = 0;
    for (int p = 0; p < parts; p++) {
        ULONG size =
            (ULONG)inPart[p] + (ULONG)(spare * (std::uint64_t)inPart[p] / (std::uint64_t)build.lines);
        build.regionStart[p + 1] = p + 1 == parts ? build.slots : build.regionStart[p] + size;
        build.listStart[p + 1] = build.listStart[p] + inPart[p];
    }
    // The largest part not yet given to the thread with the fewest lines.
    LONG load[MAX_PARTS] = {};
    bool given[MAX_TABLE_PARTS] = {};
    for (int k = 0; k < parts; k++) {
        int largest = -1, least = 0;
        for (int p = 0; p < parts; p++)
            if (!given[p] && (largest < 0 || inPart[p] > inPart[largest])) largest = p;
        for (int t = 1; t < build.threads; t++)
            if (load[t] < load[least]) least = t;
        given[largest] = true;
        build.owner[largest] = least;
        load[least] += inPart[largest];
    }
}

// Where range r's lines of each part lie in the parts' lists: after those
// of the ranges before it.
static void rangeStartsInLists(int r, LONG *next)
{
    for (int p = 0; p < build.parts; p++) {
        next[p] = build.listStart[p];
        for (int q = 0; q < r; q++) next[p] += build.counted[q][p];
    }
}

// Each part's list first holds its lines, in order: every thread puts the
// lines of its range into their parts' lists, at the places the counts of
// the ranges before it leave.
static void listRange(int r)
{
    LONG next[MAX_TABLE_PARTS];
    rangeStartsInLists(r, next);
    for (LONG i = build.rangeStart[r]; i < build.rangeStart[r + 1]; i++) {
        putLink(next[partOf(lineHash[i], build.parts)]++, i);
        partner[i] = 0;
    }
}

// As in the one-core build, none of a line's reads waits for memory; a
// part's lines are far apart, so even their own hash, offset and bytes
// must be asked for: its hash and offset 2 * AHEAD lines of its part before
// it is entered; its home slot AHEAD lines before; halfway, its bytes and
// the offset of the line in that slot (its class's newest, when the slot
// holds its hash); a quarter before, that line's bytes.
#define AHEAD 32

// The newest line of the class in line x's home slot, if it has x's hash;
// else 0.
static inline LONG classLineOf(LONG x, int p)
{
    ULONG hash = lineHash[x];
    return classLineAt(homeIn(hash, p), hash);
}

// Part p's lines enter its slots in line order, each line's entry in the
// list taking its link in place of its number.
static void enterPart(int p)
{
    for (ULONG j = build.regionStart[p]; j < build.regionStart[p + 1]; j++) hashBucket[j] = {0, 0};
    LONG end = build.listStart[p + 1];
    for (LONG k = build.listStart[p]; k < end; k++) {
        if (k + 2 * AHEAD < end) {
            LONG x = linkAt(k + 2 * AHEAD);
            prefetchLine(&lineHash[x]);
            prefetchLine(&lineStart[x]);
        }
        if (k + AHEAD < end) prefetchLine(&hashBucket[homeIn(lineHash[linkAt(k + AHEAD)], p)]);
        if (k + AHEAD / 2 < end) {
            LONG x = linkAt(k + AHEAD / 2), older = classLineOf(x, p);
            prefetchLine(lineBytes(x));
            if (older != 0) prefetchLine(&lineStart[older]);
        }
        if (k + AHEAD / 4 < end) {
            LONG older = classLineOf(linkAt(k + AHEAD / 4), p);
            if (older != 0) prefetchLine(lineBytes(older));
        }
        LONG i = linkAt(k);
        ULONG hash = lineHash[i];
        LONG older = enterClass(i, hash, homeIn(hash, p), (ULONG)build.parts, slotsOf(p));
        putLink(k, older);
        if (older != 0) partner[older] = 1; // it has a newer line
    }
}

// Every line of range r gets its link, complemented when the entering
// marked the line as having a newer one.
static void linkRange(int r)
{
    LONG next[MAX_TABLE_PARTS];
    rangeStartsInLists(r, next);
    for (LONG i = build.rangeStart[r]; i < build.rangeStart[r + 1]; i++) {
        LONG link = linkAt(next[partOf(lineHash[i], build.parts)]++);
        partner[i] = partner[i] != 0 ? ~link : link;
    }
}

// Once no list is read any more, the lines' slots take their memory back.
static void setSlotsOfRange(int r)
{
    LONG nA = lineCount[0];
    for (LONG i = build.rangeStart[r]; i < build.rangeStart[r + 1]; i++) {
        backSlot[i] = i <= nA ? SLOT_FILE_A_BACK : SLOT_FILE_B_BACK;
        foreSlot[i] = SLOT_UNMATCHED;
    }
}

// The line ranges of `threads` threads, and the parts they share.
static void setThreads(int threads)
{
    LONG n = totalLines;
    build.threads = threads;
    build.parts = PARTS_A_THREAD * threads;
    build.lines = n;
    build.slots = hashSlotCount(n);
    for (int r = 0; r <= threads; r++) build.rangeStart[r] = 1 + (LONG)((std::int64_t)n * r / threads);
}

static void runPart(ULONG t)
{
    int k = (int)t;
    if (k != 0)
        while (build.go.load(std::memory_order_acquire) == 0) build.go.wait(0, std::memory_order_acquire);
    countRange(k);
    waitForAll();
    if (k == 0) placeParts();
    waitForAll();
    listRange(k);
    waitForAll();
    for (int p = 0; p < build.parts; p++)
        if (build.owner[p] == k) enterPart(p);
    waitForAll();
    linkRange(k);
    waitForAll();
    setSlotsOfRange(k);
}

BOOL buildHashTableInParts(int parts)
{
    if (parts < 2 || totalLines < 1) return FALSE;
    if (parts > MAX_PARTS) parts = MAX_PARTS;
    // foreSlot and backSlot hold two bytes for each of entryCount entries:
    // half as many four-byte links each, so n links between them.
    build.lowList = (LONG *)(void *)foreSlot;
    build.highList = (LONG *)(void *)backSlot;
    build.lowEntries = (LONG)(((std::size_t)totalLines + 1) / 2);
    build.arrived.store(0, std::memory_order_relaxed);
    build.generation.store(0, std::memory_order_relaxed);
    build.go.store(0, std::memory_order_relaxed);
    // The threads wait for each other between the steps, so they must know
    // how many they are before the first: each waits at the start until
    // every thread that could be had is running and the parts are set.
    TID tids[MAX_PARTS] = {};
    int started = 1;
    for (; started < parts; started++)
        if (DosCreateThread(&tids[started], runPart, (ULONG)started, 0, 0) != NO_ERROR) break;
    setThreads(started);
    build.go.store(1, std::memory_order_release);
    build.go.notify_all();
    if (started == 1) return FALSE;
    runPart(0);
    for (int t = 1; t < started; t++) DosWaitThread(&tids[t], DCWW_WAIT);
    partner[0] = 0;
    return TRUE;
}
