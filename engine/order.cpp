// Composite ordering without recursion, in time linear in the lines.
//
// The composite keeps a chain of in-order blocks, increasing in both files,
// and merges what lies between two of them. The chain is the one that this
// rule builds: take the longest block that lies wholly inside the range
// left around the blocks already kept (the first in File A among blocks of
// equal length), keep it, split the range around it, and repeat on both
// sides. Processed range by range this nests once per kept block and scans
// every range again, lines times depth in all.
//
// A block ends up kept exactly when it agrees (lies on the same side in
// both files) with every kept block that is longer, or as long and earlier
// in File A. So the blocks are visited once, in that priority order, and a
// block is kept when it fits between its nearest kept neighbours in File A:
// since the kept blocks form an increasing chain, agreeing with those two
// means agreeing with all. The order comes from a counting sort by length;
// the neighbours from a two-level bitmap over the blocks' File A order.
//
// Then one walk over the kept blocks in File A order links the list: before
// each kept block, and after the last, the lines of the gap are merged in
// the fixed order (unmatched File A lines, unmatched File B lines, the next
// moved block of File A, the next moved block of File B, again), then the
// block's File A lines follow on the matched background.
//
// The scratch arrays are static: ordering allocates nothing and cannot fail.
// Only one ordering runs at a time (the worker's, or a direct run's).
#include <cstdint>

#include "engine/linetable.h"
#include "engine/match.h"
#include "engine/settings.h"

static LONG blockStart[LINE_CAPACITY]; // File A start of block k, in File A order
static LONG blockLength[LINE_CAPACITY];
static LONG byPriority[LINE_CAPACITY]; // block numbers, longest first
static LONG lengthCount[LINE_CAPACITY + 1];

// Kept blocks as bits over block numbers, with a summary bit per word.
#define WORDS (LINE_CAPACITY / 64)
static std::uint64_t keptBits[WORDS];
static std::uint64_t keptSummary[WORDS / 64];

static void clearKept(LONG blocks)
{
    for (LONG w = 0; w <= (blocks - 1) / 64; w++) keptBits[w] = 0;
    for (LONG s = 0; s < WORDS / 64; s++) keptSummary[s] = 0;
}

static void keep(LONG k)
{
    keptBits[k >> 6] |= (std::uint64_t)1 << (k & 63);
    keptSummary[k >> 12] |= (std::uint64_t)1 << ((k >> 6) & 63);
}

static inline int highestBit(std::uint64_t v)
{
    return 63 - __builtin_clzll(v);
}
static inline int lowestBit(std::uint64_t v)
{
    return __builtin_ctzll(v);
}

// The kept block with the highest number below k, or -1.
static LONG keptBefore(LONG k)
{
    LONG w = k >> 6;
    std::uint64_t below = keptBits[w] & (((std::uint64_t)1 << (k & 63)) - 1);
    if (below) return (w << 6) + highestBit(below);
    for (LONG s = w >> 6; s >= 0; s--) {
        std::uint64_t words = keptSummary[s];
        if (s == w >> 6) words &= ((std::uint64_t)1 << (w & 63)) - 1;
        if (words) {
            LONG word = (s << 6) + highestBit(words);
            return (word << 6) + highestBit(keptBits[word]);
        }
    }
    return -1;
}

// The kept block with the lowest number above k, or -1.
static LONG keptAfter(LONG k)
{
    LONG w = k >> 6;
    std::uint64_t above = (k & 63) == 63 ? 0 : keptBits[w] & ~(((std::uint64_t)2 << (k & 63)) - 1);
    if (above) return (w << 6) + lowestBit(above);
    for (LONG s = w >> 6; s < WORDS / 64; s++) {
        std::uint64_t words = keptSummary[s];
        if (s == w >> 6) words &= (w & 63) == 63 ? 0 : ~(((std::uint64_t)2 << (w & 63)) - 1);
        if (words) {
            LONG word = (s << 6) + lowestBit(words);
            return (word << 6) + lowestBit(keptBits[word]);
        }
    }
    return -1;
}

// The blocks in File A order; returns their number and the longest length.
static LONG findBlocks(LONG *longest)
{
    LONG nA = lineCount[0], blocks = 0;
    *longest = 0;
    for (LONG i = 1; i <= nA; i++) {
        LONG p = partner[i];
        if (p == 0) continue;
        if (blocks > 0 && blockStart[blocks - 1] + blockLength[blocks - 1] == i && partner[i - 1] + 1 == p) {
            blockLength[blocks - 1]++;
        } else {
            blockStart[blocks] = i;
            blockLength[blocks] = 1;
            blocks++;
        }
        if (blockLength[blocks - 1] > *longest) *longest = blockLength[blocks - 1];
    }
    return blocks;
}

// Counting sort: longest first, and in File A order within one length.
static void sortByPriority(LONG blocks, LONG longest)
{
    for (LONG length = 0; length <= longest; length++) lengthCount[length] = 0;
    for (LONG k = 0; k < blocks; k++) lengthCount[blockLength[k]]++;
    LONG position = 0;
    for (LONG length = longest; length >= 1; length--) {
        LONG count = lengthCount[length];
        lengthCount[length] = position;
        position += count;
    }
    for (LONG k = 0; k < blocks; k++) byPriority[lengthCount[blockLength[k]]++] = k;
}

static void chooseInOrderBlocks(LONG blocks)
{
    clearKept(blocks);
    for (LONG r = 0; r < blocks; r++) {
        LONG k = byPriority[r];
        LONG bFirst = partner[blockStart[k]], bLast = bFirst + blockLength[k] - 1;
        LONG before = keptBefore(k), after = keptAfter(k);
        if (before >= 0 && partner[blockStart[before]] + blockLength[before] > bFirst) continue;
        if (after >= 0 && partner[blockStart[after]] <= bLast) continue;
        keep(k);
    }
}

void appendToComposite(LONG *cursor, LONG *tail)
{
    compositePrev[*cursor] = *tail;
    compositeNext[*tail] = *cursor;
    *tail = *cursor;
    *cursor += 1;
    lineCount[2]++;
}

// Merges the lines of a gap between in-order blocks after *tail.
static void mergeGap(LONG aLo, LONG aHi, LONG bLo, LONG bHi, bool interleave, LONG *tail)
{
    LONG a = aLo, b = bLo;
    while (a <= aHi || b <= bHi) {
        if (interleave)
            while (a <= aHi && b <= bHi && partner[a] == 0 && partner[b] == 0) {
                appendToComposite(&a, tail);
                appendToComposite(&b, tail);
            }
        while (a <= aHi && partner[a] == 0) appendToComposite(&a, tail);
        while (b <= bHi && partner[b] == 0) appendToComposite(&b, tail);
        if (a <= aHi) { // a moved block of File A
            USHORT c = foreSlot[a];
            do appendToComposite(&a, tail);
            while (a <= aHi && foreSlot[a] == c);
        }
        if (b <= bHi) { // a moved block of File B
            USHORT c = foreSlot[b];
            do appendToComposite(&b, tail);
            while (b <= bHi && foreSlot[b] == c);
        }
    }
}

static void appendInOrderBlock(LONG k, LONG *tail)
{
    LONG x = blockStart[k], end = x + blockLength[k];
    while (x < end) {
        backSlot[x] = SLOT_MATCHED_BACK;
        backSlot[partner[x]] = SLOT_MATCHED_BACK;
        appendToComposite(&x, tail);
    }
}

void orderComposite()
{
    LONG nA = lineCount[0], n = totalLines;
    bool interleave = readSettingsFlag(&settings.interleaveUnmatched) != 0;
    lineCount[2] = 0;
    LONG longest;
    LONG blocks = findBlocks(&longest);
    sortByPriority(blocks, longest);
    chooseInOrderBlocks(blocks);

    LONG tail = 0, aNext = 1, bNext = nA + 1;
    LONG first = blocks == 0 ? -1 : (keptBits[0] & 1) ? 0 : keptAfter(0);
    for (LONG k = first; k >= 0; k = keptAfter(k)) {
        LONG s = blockStart[k];
        mergeGap(aNext, s - 1, bNext, partner[s] - 1, interleave, &tail);
        appendInOrderBlock(k, &tail);
        aNext = s + blockLength[k];
        bNext = partner[s] + blockLength[k];
    }
    mergeGap(aNext, nA, bNext, n, interleave, &tail);
    compositeNext[tail] = 0;
    compositePrev[0] = tail;
}
