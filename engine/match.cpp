// Line matching, in three passes. Two lines are equal when their
// normalised texts are (engine/linetext.h); their hashes only filter the
// pairs whose texts are compared.
//
// 1. buildHashTable enters every line into an open-addressing table (linear
//    probing) of 1.75 slots a line, so it is never more than 57% full and
//    probes stay short whatever the input. A slot holds the newest line of one class of equal
//    lines with its hash, and partner chains each line to the next older one
//    of its class. Lines whose hashes collide but whose texts differ get
//    slots of their own: the first class of a hash is found from the hash;
//    every further class of that hash is kept under a key mixed from the
//    hash and a second hash of its text (computed only for such lines), so
//    that even thousands of classes with one hash never make long probes.
//    Slots are chosen from the keys by a multiplicative mix, since the
//    hash's low bits alone spread badly, scaled onto the slots by a multiply
//    (any count of slots, no power of two, so no more memory than that).
//    A line that gets a newer one of its class is marked (its link stored
//    complemented), so a class's newest line is known without its slot.
// 2. pairUniqueLines keeps only the chains of exactly two lines, one in each
//    file: those lines are unique in both files and become pairs. It reads
//    the chains from their newest lines, File B's in order, clearing File
//    B's other links as it goes, then File A's other links in order: one
//    pass over the lines rather than a sweep of the slots with a jump to
//    the lines of each.
// 3. extendMatches grows every pair forwards and backwards over equal,
//    still unpaired lines, starting with the beginnings of both files (the
//    begin pair 0, nA) and ending with their ends (nA+1, n+1), so common
//    leading and trailing lines match even when they are not unique.
#include <cstdint>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/match.h"
#include "engine/partedtable.h"
#include "engine/tableslots.h"
#include "engine/settings.h"
#include "engine/together.h"

ULONG hashSlotCount(LONG lines)
{
    return lines < 1 ? 2 : 2 * (ULONG)lines - (ULONG)lines / 4;
}

#define PREFETCH_LINES   32   // how far ahead a line's home slot is asked for
#define PREFETCH_NEAR    16   // its class's newest line's offset and link
#define PREFETCH_NEAREST 8    // that line's bytes
#define RECENT_LINES     4096 // a class line this near is still in the cache
#define STREAM_GAP       64   // class lines this close to the one before come in a stream

void buildHashTable()
{
    int parts = tablePartsFor(totalLines);
    if (parts > 1 && buildHashTableInParts(parts)) return;
    LONG n = totalLines, nA = lineCount[0];
    ULONG slots = hashSlotCount(n);
    SlotRange table = {0, slots};
    for (ULONG b = 0; b < slots; b++) hashBucket[b] = {0, 0};
    // The slots and the lines of their classes are reached in random order.
    // Each line asks for its home slot PREFETCH_LINES lines ahead; once the
    // slot has come in, for the offset and link of its class's newest line;
    // once the offset has, for that line's bytes. So none of the three reads
    // waits for memory; a line whose class is not in its home slot (a probe
    // further on, or a slot taken meanwhile) only goes without the help.
    // The home slots of the lines ahead are kept by line number modulo
    // PREFETCH_LINES. The two later steps are taken only while more than
    // one line in 16 so far has joined a class whose newest line lies far
    // back and away from the class line of the join before (not in the
    // cache, nor in a stream the processor fetches ahead by itself): with
    // unique lines, repeated braces or File B's lines following File A's
    // they only cost time, 5 to 9% of a run.
    ULONG home[PREFETCH_LINES];
    LONG scattered = 0, streamLine = 0;
    for (LONG x = 1; x <= n && x <= PREFETCH_LINES; x++)
        home[x % PREFETCH_LINES] = homeSlotIn(lineHash[x], 1, table);
    for (LONG i = 1; i <= n; i++) {
        ULONG h = lineHash[i];
        ULONG first = home[i % PREFETCH_LINES];
        if (i + PREFETCH_LINES <= n) {
            ULONG ahead = homeSlotIn(lineHash[i + PREFETCH_LINES], 1, table);
            home[i % PREFETCH_LINES] = ahead;
            prefetchLine(&hashBucket[ahead]);
        }
        bool repeating = scattered > i / 16;
        if (repeating && i + PREFETCH_NEAR <= n) {
            LONG x = i + PREFETCH_NEAR, older = classLineAt(home[x % PREFETCH_LINES], lineHash[x]);
            if (older != 0 && x - older > RECENT_LINES) {
                prefetchLine(&lineStart[older]);
                prefetchLine(&partner[older]);
            }
        }
        if (repeating && i + PREFETCH_NEAREST <= n) {
            LONG x = i + PREFETCH_NEAREST, older = classLineAt(home[x % PREFETCH_LINES], lineHash[x]);
            if (older != 0 && x - older > RECENT_LINES) {
                const UCHAR *bytes = lineBytes(older);
                prefetchLine(bytes);
                prefetchLine(bytes + 31); // a short line may still cross into the next cache line
            }
        }
        backSlot[i] = i <= nA ? SLOT_FILE_A_BACK : SLOT_FILE_B_BACK;
        foreSlot[i] = SLOT_UNMATCHED;
        LONG older = enterClass(i, h, first, 1, table);
        partner[i] = older;
        if (older != 0) {
            partner[older] = ~partner[older]; // it is no longer its class's newest
            if (i - older > RECENT_LINES && (older < streamLine || older - streamLine > STREAM_GAP))
                scattered++;
            if (i - older > RECENT_LINES) streamLine = older;
        }
    }
    partner[0] = 0;
}

// A class of exactly two lines: its newest, y in File B, unmarked, links
// to x in File A, which links to nothing and has a newer line (y). Every
// other File B line's link goes at once: what it was (a mark, a link) is
// read by no other File B line, which asks only about its File A line.
static void pairFileBLines(LONG from, LONG to)
{
    LONG nA = lineCount[0];
    for (LONG y = from; y < to; y++) {
        LONG x = partner[y];
        if (x > 0 && x <= nA && partner[x] == ~0)
            partner[x] = y;
        else
            partner[y] = 0;
    }
}

// Every File A link but a pair's goes: a chain link points to an older
// line, a pair's File A line to its File B line, later.
static void dropFileALinks(LONG from, LONG to)
{
    for (LONG i = from; i < to; i++)
        if (partner[i] < i) partner[i] = 0;
}

// Pairing in parts: File B's lines in ranges, then File A's. A File A line
// is read and written only by the range of the one File B line that links
// to it (a line has one newer line in its class), so the ranges share
// nothing but the cache lines at their ends.
struct PairingRange {
    LONG from, to;
};

static void pairFileBRange(void *range)
{
    PairingRange *r = (PairingRange *)range;
    pairFileBLines(r->from, r->to);
}

static void dropFileARange(void *range)
{
    PairingRange *r = (PairingRange *)range;
    dropFileALinks(r->from, r->to);
}

static void inParts(void (*step)(void *), LONG from, LONG to, int parts)
{
    PairingRange ranges[MAX_PARTS];
    void *arguments[MAX_PARTS];
    for (int k = 0; k < parts; k++) {
        ranges[k] = {from + (LONG)((std::int64_t)(to - from) * k / parts),
                     from + (LONG)((std::int64_t)(to - from) * (k + 1) / parts)};
        arguments[k] = &ranges[k];
    }
    runInParts(step, arguments, parts);
}

void pairUniqueLines()
{
    LONG nA = lineCount[0], n = totalLines;
    int parts = tablePartsFor(n);
    if (parts > 1) {
        inParts(pairFileBRange, nA + 1, n + 1, parts);
        inParts(dropFileARange, 1, nA + 1, parts);
    } else {
        pairFileBLines(nA + 1, n + 1);
        dropFileALinks(1, nA + 1);
    }
}

static inline bool freeAndEqual(LONG a, LONG b)
{
    return lineHash[a] == lineHash[b] && partner[a] == 0 && partner[b] == 0 && sameLineText(a, b);
}

void extendMatches()
{
    LONG n = totalLines, nA = lineCount[0];
    for (LONG i = 0; i <= nA + 1; i++) {
        LONG k = i == 0 ? nA : i == nA + 1 ? n + 1 : partner[i];
        if (k == 0) continue;
        for (LONG j = 1; k + j <= n && i + j <= nA && freeAndEqual(i + j, k + j); j++) {
            partner[i + j] = k + j;
            partner[k + j] = i + j;
        }
        for (LONG j = -1; k + j > nA && i + j > 0 && freeAndEqual(i + j, k + j); j--) {
            partner[i + j] = k + j;
            partner[k + j] = i + j;
        }
    }
}
