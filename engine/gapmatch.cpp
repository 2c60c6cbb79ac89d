// Matching repeated lines inside the gaps between in-order blocks.
//
// Matching anchors only on lines unique in both whole files, and a pair
// grows only up to the first difference, so the blank lines, closing
// braces, `return`s and decorators that stand between two changes stay
// unmatched even where both files hold them. Once the in-order blocks are
// chosen, each gap between two of them (or a file's start or end) is
// matched on its own. Its lines are the free lines of File A and of File B
// between the same two in-order blocks; lines of moved blocks inside it are
// passed over, as if they were not there.
//
// 1. Lines that occur once among the gap's File A lines and once among its
//    File B lines are candidate anchors. The longest chain of them that
//    rises in both files (a longest increasing subsequence of their File B
//    lines, taken in File A order) is paired; a crossing pair never is.
//    A line whose hash none of the other file's gap lines has is left out
//    at once, so gaps of lines that differ cost little more than a sweep.
// 2. Each anchor of the chain, in File A order, grows forwards and then
//    backwards over equal free lines of the gap.
// 3. The stretches between the grown anchors are gaps of their own,
//    matched the same way down to three levels, so the work stays a few
//    sweeps over the gap.
// 4. A gap without candidates (or below the third level) pairs its equal
//    first lines and its equal last lines,
// 5. and what is left between them exactly, by a longest common
//    subsequence, when that is small: at most 64 cells a line
//    (|A|·|B| <= 64·(|A|+|B|)), computed 64 cells to a word.
//
// New pairs lie inside their gap and rise with the in-order blocks around
// it, so ordering keeps every block it kept before and every new one, and
// moved blocks stay as they were. The pass puts its pairs on the matched
// background as it makes them, which tells them from the lines of moved
// blocks; ordering gives every in-order block that background anyway.
//
// The scratch is the hash table's memory, which pairing is done with.
#include "engine/gapmatch.h"

#include <cstdint>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/match.h"
#include "engine/settings.h"
#include "engine/tablememory.h"

#define ANCHOR_LEVELS    3
#define CELLS_PER_LINE   64
// Scratch bytes a gap line needs at most, in any step: the hash table's
// memory has room for 16 a line and a quarter more.
#define SCRATCH_PER_LINE 20

struct Range {
    LONG aLo, aHi, bLo, bHi;
};

struct Candidate {
    LONG a, b;
};

// A class of equal File A lines in a gap, with its key: 0 no line, x the
// one line x, -x several lines, the first of them x; the same for File B.
// A class's key is its hash with the lowest bit clear; a further class of
// a key another class already has (lines whose hashes collide but whose
// texts differ) is keyed by both hashes of its text mixed, with the lowest
// bit set, so that thousands of classes of one hash make no long probes.
struct GapSlot {
    ULONG key;
    LONG a, b;
};

static char *scratch;
static GapSlot *slots;
static ULONG slotCount;

static inline bool isFree(LONG x)
{
    return partner[x] == 0;
}

static inline bool pairedHere(LONG x)
{
    return partner[x] != 0 && backSlot[x] == SLOT_MATCHED_BACK;
}

static inline bool sameLine(LONG x, LONG y)
{
    return lineHash[x] == lineHash[y] && sameLineText(x, y);
}

static void pairLines(LONG a, LONG b)
{
    partner[a] = b;
    partner[b] = a;
    backSlot[a] = backSlot[b] = SLOT_MATCHED_BACK;
}

// The gap's next line after x, up to hi (hi + 1 when there is none): lines
// of moved blocks are passed over.
static inline LONG nextInGap(LONG x, LONG hi)
{
    do x++;
    while (x <= hi && partner[x] != 0 && backSlot[x] != SLOT_MATCHED_BACK);
    return x;
}

// The gap's line before x, down to lo (lo - 1 when there is none).
static inline LONG previousInGap(LONG x, LONG lo)
{
    do x--;
    while (x >= lo && partner[x] != 0 && backSlot[x] != SLOT_MATCHED_BACK);
    return x;
}

static LONG freeLines(LONG lo, LONG hi)
{
    LONG count = 0;
    for (LONG x = lo; x <= hi; x++) count += partner[x] == 0;
    return count;
}

static inline ULONG homeSlot(ULONG hash)
{
    return (ULONG)(((std::uint64_t)(hash * 0x9E3779B1u) * slotCount) >> 32);
}

// A large gap's slots are reached in random order: asking for the slot of
// a line some way ahead hides the wait for memory.
#define PREFETCH_LINES 16
static inline void prefetchSlot(LONG x, LONG hi)
{
    if (x <= hi) __builtin_prefetch(&slots[homeSlot(lineHash[x] & ~1u)]);
}

#define NO_SLOT 0xFFFFFFFFu

// The slot of line x's class under `key`, or the empty slot where it goes;
// NO_SLOT when the key's first class is another one. Only File A lines
// enter classes, so a used slot always names a File A line.
static ULONG probeSlot(LONG x, ULONG key, bool further)
{
    for (ULONG j = homeSlot(key);; j = j + 1 == slotCount ? 0 : j + 1) {
        const GapSlot &slot = slots[j];
        if (slot.a == 0) return j;
        if (slot.key != key) continue;
        LONG line = slot.a < 0 ? -slot.a : slot.a;
        if (line == x || sameLineText(line, x)) return j;
        if (!further) return NO_SLOT;
    }
}

// The slot of line x's class, or the empty slot where it goes, and its key.
static ULONG findSlot(LONG x, ULONG *key)
{
    *key = lineHash[x] & ~1u;
    ULONG j = probeSlot(x, *key, false);
    if (j != NO_SLOT) return j;
    *key = (lineHash[x] ^ (secondLineHash(x) * 0x85EBCA6Bu)) | 1u;
    return probeSlot(x, *key, true);
}

// The lines unique among the gap's File A lines and among its File B lines
// that both hold, in File A order (*found, in the scratch); returns their
// number. The classes' table takes half as many slots again as the gap has
// File A lines that may pair.
static LONG findCandidates(const Range &r, LONG linesA, LONG linesB, Candidate **found)
{
    // Lines whose hash the other file's lines of the gap do not have
    // cannot pair: a bit for each hash, a side, leaves them out (equal
    // lines have equal hashes, so a class is left out whole or not at all).
    int shift = 32 - 6;
    while (shift > 8 && ((ULONG)1 << (32 - shift)) < 4 * (ULONG)(linesA + linesB)) shift--;
    ULONG words = (ULONG)1 << (32 - shift - 6);
    std::uint64_t *hashesA = (std::uint64_t *)scratch, *hashesB = hashesA + words;
    for (ULONG w = 0; w < 2 * words; w++) hashesA[w] = 0;
    auto bit = [shift](LONG x) { return (lineHash[x] * 0x9E3779B1u) >> shift; };
    for (LONG x = r.aLo; x <= r.aHi; x++)
        if (isFree(x)) hashesA[bit(x) >> 6] |= (std::uint64_t)1 << (bit(x) & 63);
    for (LONG y = r.bLo; y <= r.bHi; y++)
        if (isFree(y)) hashesB[bit(y) >> 6] |= (std::uint64_t)1 << (bit(y) & 63);
    auto inB = [&](LONG x) { return isFree(x) && (hashesB[bit(x) >> 6] >> (bit(x) & 63) & 1) != 0; };
    auto inA = [&](LONG y) { return isFree(y) && (hashesA[bit(y) >> 6] >> (bit(y) & 63) & 1) != 0; };
    LONG sharedA = 0;
    for (LONG x = r.aLo; x <= r.aHi; x++) sharedA += inB(x);
    if (sharedA == 0) return 0;

    Candidate *candidates = (Candidate *)(hashesB + words);
    slots = (GapSlot *)(candidates + (linesA < linesB ? linesA : linesB));
    slotCount = (ULONG)(sharedA + sharedA / 2 + 1);
    for (ULONG j = 0; j < slotCount; j++) slots[j] = {0, 0, 0};
    for (LONG x = r.aLo; x <= r.aHi; x++) {
        prefetchSlot(x + PREFETCH_LINES, r.aHi);
        if (!inB(x)) continue;
        ULONG key;
        GapSlot &slot = slots[findSlot(x, &key)];
        slot.key = key;
        slot.a = slot.a == 0 ? x : slot.a > 0 ? -slot.a : slot.a;
    }
    for (LONG y = r.bLo; y <= r.bHi; y++) {
        prefetchSlot(y + PREFETCH_LINES, r.bHi);
        if (!inA(y)) continue;
        ULONG key;
        GapSlot &slot = slots[findSlot(y, &key)];
        if (slot.a == 0) continue; // not in File A: no candidate
        slot.b = slot.b == 0 ? y : slot.b > 0 ? -slot.b : slot.b;
    }
    LONG count = 0;
    for (LONG x = r.aLo; x <= r.aHi; x++) {
        prefetchSlot(x + PREFETCH_LINES, r.aHi);
        if (!inB(x)) continue;
        ULONG key;
        const GapSlot &slot = slots[findSlot(x, &key)];
        if (slot.a == x && slot.b > 0) candidates[count++] = {x, slot.b};
    }
    *found = candidates;
    return count;
}

// The longest chain of candidates rising in File B, by patience: ends[k]
// is the latest candidate that ends a chain of k + 1 with the lowest File B
// line, before[i] the candidate that chain continues. Leaves the chain's
// candidates in File A order in ends and returns its length.
static LONG longestChain(const Candidate *candidates, LONG count, LONG *ends, LONG *before)
{
    LONG length = 0;
    for (LONG i = 0; i < count; i++) {
        LONG b = candidates[i].b, lo = 0, hi = length;
        while (lo < hi) {
            LONG middle = (lo + hi) / 2;
            if (candidates[ends[middle]].b < b)
                lo = middle + 1;
            else
                hi = middle;
        }
        before[i] = lo > 0 ? ends[lo - 1] : -1;
        ends[lo] = i;
        if (lo == length) length++;
    }
    for (LONG k = length - 1, i = length > 0 ? ends[length - 1] : -1; k >= 0; k--, i = before[i]) ends[k] = i;
    return length;
}

// Grows the pair a, b forwards, then backwards, over equal free lines of
// the gap r.
static void growPair(LONG a, LONG b, const Range &r)
{
    for (LONG x = nextInGap(a, r.aHi), y = nextInGap(b, r.bHi);
         x <= r.aHi && y <= r.bHi && isFree(x) && isFree(y) && sameLine(x, y);
         x = nextInGap(x, r.aHi), y = nextInGap(y, r.bHi))
        pairLines(x, y);
    for (LONG x = previousInGap(a, r.aLo), y = previousInGap(b, r.bLo);
         x >= r.aLo && y >= r.bLo && isFree(x) && isFree(y) && sameLine(x, y);
         x = previousInGap(x, r.aLo), y = previousInGap(y, r.bLo))
        pairLines(x, y);
}

// Pairs the equal first lines and then the equal last lines of the gap,
// and narrows it to what lies between them; returns the pairs made.
static LONG pairEnds(Range *r)
{
    LONG pairs = 0;
    LONG x = nextInGap(r->aLo - 1, r->aHi), y = nextInGap(r->bLo - 1, r->bHi);
    while (x <= r->aHi && y <= r->bHi && isFree(x) && isFree(y) && sameLine(x, y)) {
        pairLines(x, y);
        pairs++;
        x = nextInGap(x, r->aHi), y = nextInGap(y, r->bHi);
    }
    LONG u = previousInGap(r->aHi + 1, x), v = previousInGap(r->bHi + 1, y);
    while (u >= x && v >= y && isFree(u) && isFree(v) && sameLine(u, v)) {
        pairLines(u, v);
        pairs++;
        u = previousInGap(u, x), v = previousInGap(v, y);
    }
    *r = {x, u, y, v};
    return pairs;
}

// The cells of a bit row that grow the common length, 0..j-1: a cell whose
// bit is clear lies one more than the cell before it.
static LONG growthBefore(const std::uint64_t *row, LONG j)
{
    LONG count = 0, w = 0;
    for (; (w + 1) * 64 <= j; w++) count += __builtin_popcountll(~row[w]);
    if (j % 64 != 0) count += __builtin_popcountll(~row[w] & (((std::uint64_t)1 << (j % 64)) - 1));
    return count;
}

// The longest common subsequence of the gap's free lines (linesA and
// linesB of them), when the gap has at most CELLS_PER_LINE cells a line. Rows over File A, bits over
// File B: bit j of row i is clear where the common length of A's first i
// lines and B's first j + 1 is one more than with B's first j, so a row
// follows from the one before by one addition a word (Hyyro's recurrence).
// The pairs are read back from the last cell: a File B line is left out
// while that keeps the length, then a File A line, else the two pair.
static void pairCommonLines(const Range &r, LONG linesA, LONG linesB)
{
    if (linesA == 0 || linesB == 0) return;
    if ((std::uint64_t)linesA * (std::uint64_t)linesB >
        (std::uint64_t)CELLS_PER_LINE * (std::uint64_t)(linesA + linesB))
        return;
    LONG words = (linesB + 63) / 64;
    ULONG *hashB = (ULONG *)scratch;
    LONG *lineB = (LONG *)(hashB + linesB);
    std::uint64_t *rows = (std::uint64_t *)(scratch + ((std::size_t)linesB * 8 + 7) / 8 * 8);
    LONG j = 0;
    for (LONG y = r.bLo; y <= r.bHi; y++)
        if (isFree(y)) lineB[j] = y, hashB[j] = lineHash[y], j++;

    std::uint64_t *row = rows;
    for (LONG x = r.aLo; x <= r.aHi; x++) {
        if (!isFree(x)) continue;
        const std::uint64_t *above = row == rows ? nullptr : row - words;
        ULONG hash = lineHash[x];
        unsigned carry = 0;
        for (LONG w = 0; w < words; w++) {
            std::uint64_t match = 0;
            LONG last = (w + 1) * 64 < linesB ? (w + 1) * 64 : linesB;
            for (LONG k = w * 64; k < last; k++)
                if (hashB[k] == hash && sameLineText(x, lineB[k])) match |= (std::uint64_t)1 << (k - w * 64);
            std::uint64_t v = above ? above[w] : ~(std::uint64_t)0, u = v & match;
            std::uint64_t sum = v + u;
            unsigned overflow = sum < v;
            sum += carry;
            overflow |= sum < (std::uint64_t)carry;
            carry = overflow;
            row[w] = sum | (v & ~match);
        }
        row += words;
    }

    LONG i = linesA, length = growthBefore(rows + (std::size_t)(linesA - 1) * words, linesB);
    j = linesB;
    LONG a = previousInGap(r.aHi + 1, r.aLo);
    while (i > 0 && j > 0 && length > 0) {
        const std::uint64_t *current = rows + (std::size_t)(i - 1) * words;
        if ((current[(j - 1) / 64] >> ((j - 1) % 64) & 1) != 0) { // no growth at j: B's line j is left out
            j--;
            continue;
        }
        LONG aboveLength = i == 1 ? 0 : growthBefore(current - words, j);
        if (aboveLength != length) { // A's line i and B's line j pair
            pairLines(a, lineB[j - 1]);
            length--;
            j--;
        }
        i--;
        a = previousInGap(a, r.aLo);
    }
}

static void matchGap(Range r, int level);

// Matches each stretch between the pairs of gap r as a gap of its own.
static void matchBetweenPairs(const Range &r, int level)
{
    LONG prevA = r.aLo - 1, prevB = r.bLo - 1;
    for (LONG x = r.aLo; x <= r.aHi; x++) {
        if (!pairedHere(x)) continue;
        if (x - 1 > prevA && partner[x] - 1 > prevB)
            matchGap({prevA + 1, x - 1, prevB + 1, partner[x] - 1}, level);
        prevA = x;
        prevB = partner[x];
    }
    if (r.aHi > prevA && r.bHi > prevB) matchGap({prevA + 1, r.aHi, prevB + 1, r.bHi}, level);
}

static void matchGap(Range r, int level)
{
    LONG linesA = freeLines(r.aLo, r.aHi), linesB = freeLines(r.bLo, r.bHi);
    if (linesA == 0 || linesB == 0) return;
    if (level <= ANCHOR_LEVELS) {
        Candidate *candidates;
        LONG count = findCandidates(r, linesA, linesB, &candidates);
        if (count > 0) {
            LONG *chain = (LONG *)slots, *before = chain + count;
            LONG length = longestChain(candidates, count, chain, before);
            for (LONG k = 0; k < length; k++) pairLines(candidates[chain[k]].a, candidates[chain[k]].b);
            for (LONG k = 0; k < length; k++) growPair(candidates[chain[k]].a, candidates[chain[k]].b, r);
            matchBetweenPairs(r, level + 1);
            return;
        }
    }
    LONG pairs = pairEnds(&r);
    pairCommonLines(r, linesA - pairs, linesB - pairs);
}

// Calls visit on every gap between in-order blocks (the lines on the
// matched background) that has lines in both files. The visit may pair
// lines of its own gap only.
template <class Visit> static void forEachGap(Visit visit)
{
    LONG nA = lineCount[0], n = totalLines, prevA = 0, prevB = nA;
    for (LONG x = 1; x <= nA + 1; x++) {
        LONG y = n + 1;
        if (x <= nA) {
            if (backSlot[x] != SLOT_MATCHED_BACK) continue;
            y = partner[x];
        }
        if (x - 1 > prevA && y - 1 > prevB) visit(Range{prevA + 1, x - 1, prevB + 1, y - 1});
        prevA = x;
        prevB = y;
    }
}

BOOL matchGaps()
{
    LONG largest;
    if (!markInOrderBlocks(&largest)) return FALSE;
    if (largest > 0) {
        scratch = (char *)borrowArray(ARRAY_HASH_BUCKET, (std::size_t)largest * SCRATCH_PER_LINE + 64);
        if (scratch == nullptr) return FALSE;
        forEachGap([](const Range &r) { matchGap(r, 1); });
    }
    // Every in-order line, and no other, is now on the matched background.
    inOrderBlocksMarked = true;
    return TRUE;
}
