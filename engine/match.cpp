// Line matching, in three passes. Two lines are equal when their
// normalised texts are (engine/linetext.h); their hashes only filter the
// pairs whose texts are compared.
//
// 1. buildHashTable enters every line into an open-addressing table of
//    exactly one bucket per line (linear probing); a bucket holds the newest
//    line of one class of equal lines, and partner chains each line to the
//    next older one of its class. Lines whose hashes collide but whose texts
//    differ get buckets of their own.
// 2. pairUniqueLines keeps only the chains of exactly two lines, one in each
//    file: those lines are unique in both files and become pairs.
// 3. extendMatches grows every pair forwards and backwards over equal,
//    still unpaired lines, starting with the beginnings of both files (the
//    begin pair 0, nA) and ending with their ends (nA+1, n+1), so common
//    leading and trailing lines match even when they are not unique.
#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/match.h"
#include "engine/settings.h"

void buildHashTable()
{
    LONG n = totalLines, nA = lineCount[0];
    for (LONG b = 0; b < n; b++) hashBucket[b] = 0;
    for (LONG i = 1; i <= n; i++) {
        backSlot[i] = i <= nA ? SLOT_FILE_A_BACK : SLOT_FILE_B_BACK;
        foreSlot[i] = SLOT_UNMATCHED;
        ULONG h = lineHash[i];
        ULONG j = h % (ULONG)n;
        // There are never more classes than lines, so a free bucket exists.
        while (hashBucket[j] != 0 && (lineHash[hashBucket[j]] != h || !sameLineText(hashBucket[j], i)))
            j = j + 1 == (ULONG)n ? 0 : j + 1;
        partner[i] = hashBucket[j];
        hashBucket[j] = i;
    }
    partner[0] = 0;
}

void pairUniqueLines()
{
    LONG n = totalLines, nA = lineCount[0];
    for (LONG b = 0; b < n; b++) {
        LONG e = hashBucket[b];
        if (e == 0) continue;
        LONG p = partner[e];
        if (p != 0 && partner[p] == 0 && e > nA && p <= nA) {
            partner[p] = e;
            continue;
        }
        for (LONG x = e; x != 0;) {
            LONG older = partner[x];
            partner[x] = 0;
            x = older;
        }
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
