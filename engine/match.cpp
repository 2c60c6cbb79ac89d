// Line matching, in three passes. Two lines are equal when their
// normalised texts are (engine/linetext.h); their hashes only filter the
// pairs whose texts are compared.
//
// 1. buildHashTable enters every line into an open-addressing table (linear
//    probing) of twice as many slots as lines, so it is never more than half
//    full and probes stay short whatever the input. A slot holds the newest line of one class of equal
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
//    the chains from their newest lines, File B's in order, and clears the
//    rest in order too: two passes over the lines rather than a sweep of
//    the slots with a jump to the lines of each.
// 3. extendMatches grows every pair forwards and backwards over equal,
//    still unpaired lines, starting with the beginnings of both files (the
//    begin pair 0, nA) and ending with their ends (nA+1, n+1), so common
//    leading and trailing lines match even when they are not unique.
#include <cstdint>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/match.h"
#include "engine/settings.h"

ULONG hashSlotCount(LONG lines)
{
    return lines < 1 ? 2 : 2 * (ULONG)lines;
}

#define NO_SLOT        0xFFFFFFFFu
#define PREFETCH_LINES 16

// The home slot of a key among `slots`: the mixed key's 32 bits scaled.
static inline ULONG homeSlot(ULONG key, ULONG slots)
{
    return (ULONG)(((std::uint64_t)(key * 0x9E3779B1u) * slots) >> 32);
}

static inline ULONG nextSlot(ULONG j, ULONG slots)
{
    return j + 1 == slots ? 0 : j + 1;
}

// The slot of line i's class among the first classes of their hashes (keyed
// by the hash, line numbers positive): that class's slot, the free slot
// where it goes, or NO_SLOT when the hash's first class is another one.
// There are never more classes than lines and at least twice as many
// slots, so a free slot exists.
static ULONG firstClassSlot(LONG i, ULONG hash, ULONG slots)
{
    for (ULONG j = homeSlot(hash, slots);; j = nextSlot(j, slots)) {
        const HashSlot &slot = hashBucket[j];
        if (slot.line == 0) return j;
        if (slot.line > 0 && slot.hash == hash) return sameLineText(slot.line, i) ? j : NO_SLOT;
    }
}

// The slot of line i's class among the further classes (keyed by the mixed
// key, line numbers negated), or the free slot where it goes.
static ULONG furtherClassSlot(LONG i, ULONG key, ULONG slots)
{
    for (ULONG j = homeSlot(key, slots);; j = nextSlot(j, slots)) {
        const HashSlot &slot = hashBucket[j];
        if (slot.line == 0) return j;
        if (slot.line < 0 && slot.hash == key && sameLineText(-slot.line, i)) return j;
    }
}

void buildHashTable()
{
    LONG n = totalLines, nA = lineCount[0];
    ULONG slots = hashSlotCount(n);
    for (ULONG b = 0; b < slots; b++) hashBucket[b] = {0, 0};
    for (LONG i = 1; i <= n; i++) {
        // The slots are reached in random order; asking for the slot of a
        // line some way ahead hides the wait for memory.
        if (i + PREFETCH_LINES <= n)
            __builtin_prefetch(&hashBucket[homeSlot(lineHash[i + PREFETCH_LINES], slots)]);
        backSlot[i] = i <= nA ? SLOT_FILE_A_BACK : SLOT_FILE_B_BACK;
        foreSlot[i] = SLOT_UNMATCHED;
        ULONG h = lineHash[i];
        ULONG j = firstClassSlot(i, h, slots);
        LONG older;
        if (j != NO_SLOT) {
            older = hashBucket[j].line;
            hashBucket[j] = {h, i};
        } else { // another class has this hash
            ULONG key = h ^ (secondLineHash(i) * 0x85EBCA6Bu);
            j = furtherClassSlot(i, key, slots);
            older = -hashBucket[j].line;
            hashBucket[j] = {key, -i};
        }
        partner[i] = older;
        if (older != 0) partner[older] = ~partner[older]; // it is no longer its class's newest
    }
    partner[0] = 0;
}

void pairUniqueLines()
{
    LONG nA = lineCount[0], n = totalLines;
    // A class of exactly two lines: its newest, y in File B, unmarked, links
    // to x in File A, which links to nothing and has a newer line (y).
    for (LONG y = nA + 1; y <= n; y++) {
        LONG x = partner[y];
        if (x > 0 && x <= nA && partner[x] == ~0) partner[x] = y;
    }
    // Every link but a pair's goes: a chain link points to an older line, a
    // pair's File A line to its File B line, later; File A's lines come
    // first, so a File B line finds its pair's File A line kept.
    for (LONG i = 1; i <= nA; i++)
        if (partner[i] < i) partner[i] = 0;
    for (LONG i = nA + 1; i <= n; i++) {
        LONG x = partner[i];
        if (x <= 0 || x > nA || partner[x] != i) partner[i] = 0;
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
