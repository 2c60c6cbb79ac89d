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
// After the gap matching (engine/gapmatch.cpp) the in-order lines, and only
// they, are on the matched background, the new pairs among them: the walk
// then takes the blocks from there and nothing is chosen again.
//
// The scratch arrays live in the memory of the hash table, which pairing is
// done with by then: ordering allocates nothing of its own. Only one
// ordering runs at a time (the worker's, or a direct run's).
#include <cstdint>

#include "engine/linetable.h"
#include "engine/match.h"
#include "engine/settings.h"
#include "engine/tablememory.h"

static LONG *blockStart; // File A start of block k, in File A order
static LONG *blockLength;
static LONG *byPriority; // block numbers, longest first
static LONG *lengthCount;

// Kept blocks as bits over block numbers, with a level of summary bits
// above, one per word of the level below, up to a level of one word: the
// nearest kept block on either side is found in a few words at any size.
#define MAX_LEVELS 6 // 64^6 bits: more than any count of blocks
static std::uint64_t *keptLevel[MAX_LEVELS];
static LONG levelWords[MAX_LEVELS];
static int levels;

// Lays out the scratch for up to `blocks` blocks from `base` (the four
// arrays, then the levels of bits); returns its bytes. With a null base only
// the size is worked out.
static std::size_t placeScratch(LONG blocks, char *base)
{
    LONG **arrays[4] = {&blockStart, &blockLength, &byPriority, &lengthCount};
    std::size_t used = 0;
    for (LONG **array : arrays) {
        if (base != nullptr) *array = (LONG *)(base + used);
        used += ((std::size_t)blocks + 1) * sizeof(LONG);
    }
    used = (used + 7) / 8 * 8;
    LONG bits = blocks + 1;
    levels = 0;
    do {
        LONG words = (bits + 63) / 64;
        if (base != nullptr) keptLevel[levels] = (std::uint64_t *)(base + used);
        levelWords[levels] = words;
        used += (std::size_t)words * sizeof(std::uint64_t);
        levels++;
        bits = words;
    } while (bits > 1 && levels < MAX_LEVELS);
    return used;
}

// The scratch of an ordering of up to `blocks` blocks; FALSE (message 601)
// when its memory is refused.
static BOOL takeScratch(LONG blocks)
{
    char *base = (char *)borrowArray(ARRAY_HASH_BUCKET, placeScratch(blocks, nullptr));
    if (base == nullptr) return FALSE;
    placeScratch(blocks, base);
    return TRUE;
}

static void clearKept()
{
    for (int l = 0; l < levels; l++)
        for (LONG w = 0; w < levelWords[l]; w++) keptLevel[l][w] = 0;
}

static void keep(LONG k)
{
    for (int l = 0; l < levels; l++, k >>= 6) keptLevel[l][k >> 6] |= (std::uint64_t)1 << (k & 63);
}

static inline int highestBit(std::uint64_t v)
{
    return 63 - __builtin_clzll(v);
}
static inline int lowestBit(std::uint64_t v)
{
    return __builtin_ctzll(v);
}

// The kept block with the highest number below k, or -1: up the levels to
// the first word with a set bit below the position, then down to its
// highest block.
static LONG keptBefore(LONG k)
{
    LONG position = k;
    for (int l = 0; l < levels; l++) {
        LONG w = position >> 6;
        std::uint64_t below = keptLevel[l][w] & (((std::uint64_t)1 << (position & 63)) - 1);
        if (below) {
            position = (w << 6) + highestBit(below);
            for (int d = l - 1; d >= 0; d--) position = (position << 6) + highestBit(keptLevel[d][position]);
            return position;
        }
        position = w;
    }
    return -1;
}

// The kept block with the lowest number above k, or -1.
static LONG keptAfter(LONG k)
{
    LONG position = k;
    for (int l = 0; l < levels; l++) {
        LONG w = position >> 6;
        int bit = position & 63;
        std::uint64_t above = bit == 63 ? 0 : keptLevel[l][w] & ~(((std::uint64_t)2 << bit) - 1);
        if (above) {
            position = (w << 6) + lowestBit(above);
            for (int d = l - 1; d >= 0; d--) position = (position << 6) + lowestBit(keptLevel[d][position]);
            return position;
        }
        position = w;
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
    clearKept();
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

// Finds the blocks and chooses the in-order ones; *first is the first of
// them (-1: none). FALSE (message 601) when the scratch is refused.
static BOOL chooseBlocks(LONG *first)
{
    LONG nA = lineCount[0], n = totalLines;
    // Every block has lines in both files, so there are never more blocks
    // than the smaller file has lines.
    if (!takeScratch(nA < n - nA ? nA : n - nA)) return FALSE;
    LONG longest;
    LONG blocks = findBlocks(&longest);
    sortByPriority(blocks, longest);
    chooseInOrderBlocks(blocks);
    *first = blocks == 0 ? -1 : (keptLevel[0][0] & 1) ? 0 : keptAfter(0);
    return TRUE;
}

bool inOrderBlocksMarked;

BOOL markInOrderBlocks(LONG *largestGap)
{
    LONG first;
    if (!chooseBlocks(&first)) return FALSE;
    LONG nA = lineCount[0], aNext = 1, bNext = nA + 1;
    *largestGap = 0;
    for (LONG k = first;; k = keptAfter(k)) {
        LONG s = k >= 0 ? blockStart[k] : nA + 1, p = k >= 0 ? partner[s] : totalLines + 1;
        if (s > aNext && p > bNext && (s - aNext) + (p - bNext) > *largestGap)
            *largestGap = (s - aNext) + (p - bNext);
        if (k < 0) break;
        for (LONG x = s, end = s + blockLength[k]; x < end; x++)
            backSlot[x] = backSlot[partner[x]] = SLOT_MATCHED_BACK;
        aNext = s + blockLength[k];
        bNext = p + blockLength[k];
    }
    return TRUE;
}

// The walk over in-order blocks taken from the matched background, where
// the gap matching left it on exactly the in-order lines: each run of File
// A lines on it whose partners follow each other is one block.
static void linkMarkedBlocks(bool interleave)
{
    LONG nA = lineCount[0], n = totalLines;
    LONG tail = 0, aNext = 1, bNext = nA + 1;
    for (LONG x = 1; x <= nA;) {
        if (backSlot[x] != SLOT_MATCHED_BACK) {
            x++;
            continue;
        }
        LONG s = x, end = x + 1;
        while (end <= nA && backSlot[end] == SLOT_MATCHED_BACK && partner[end] == partner[end - 1] + 1) end++;
        mergeGap(aNext, s - 1, bNext, partner[s] - 1, interleave, &tail);
        for (LONG y = s; y < end;) appendToComposite(&y, &tail);
        aNext = end;
        bNext = partner[end - 1] + 1;
        x = end;
    }
    mergeGap(aNext, nA, bNext, n, interleave, &tail);
    compositeNext[tail] = 0;
    compositePrev[0] = tail;
}

BOOL orderComposite()
{
    LONG nA = lineCount[0], n = totalLines;
    bool interleave = readSettingsFlag(&settings.interleaveUnmatched) != 0;
    lineCount[2] = 0;
    if (inOrderBlocksMarked) {
        inOrderBlocksMarked = false;
        linkMarkedBlocks(interleave);
        return TRUE;
    }
    LONG first;
    if (!chooseBlocks(&first)) return FALSE;

    LONG tail = 0, aNext = 1, bNext = nA + 1;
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
    return TRUE;
}
