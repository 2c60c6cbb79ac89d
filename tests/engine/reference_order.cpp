/*
 * Builds the composite order as a doubly linked list in compositeNext and compositePrev, with
 * entry 0 as its head and end. orderRange is handed two ranges of lines and the list entries
 * before and after them, keeps one run of partnered lines as an anchor, and calls itself on what
 * lies on either side; ranges without such a run are merged through append. Each call links its
 * part to both given neighbours, which is what joins the pieces.
 */
#include "reference_order.h"

#include "engine/linetable.h"
#include "engine/settings.h"

static void append(LONG *cursor, LONG *tail)
{
    compositePrev[*cursor] = *tail;
    compositeNext[*tail] = *cursor;
    *tail = *cursor;
    *cursor += 1;
    lineCount[2]++;
}

static bool inRange(LONG x, LONG bLo, LONG bHi)
{
    // A partner of 0, no partner, falls outside because bLo is at least 1.
    return partner[x] >= bLo && partner[x] <= bHi;
}

static void orderRange(LONG aLo, LONG aHi, LONG bLo, LONG bHi, LONG tail, LONG successor)
{
    // 1. The longest run of in-range lines of one slot; the first wins ties.
    LONG bestStart = 0, bestLength = 0, runStart = 0, runLength = 0;
    for (LONG x = aLo; x <= aHi; x++) {
        if (!inRange(x, bLo, bHi)) continue;
        if (x == aLo || foreSlot[x] != foreSlot[x - 1]) {
            runStart = x;
            runLength = 1;
        } else {
            runLength++;
        }
        if (runLength > bestLength) {
            bestStart = runStart;
            bestLength = runLength;
        }
    }
    // 2. Keep it and order both sides.
    if (bestLength > 0) {
        LONG s = bestStart, e = bestStart + bestLength - 1;
        for (LONG x = s; x <= e; x++) {
            if (x != s) compositePrev[x] = x - 1;
            if (x != e) compositeNext[x] = x + 1;
            backSlot[partner[x]] = 7;
            backSlot[x] = 7;
            lineCount[2]++;
        }
        orderRange(aLo, s - 1, bLo, partner[s] - 1, tail, s);
        orderRange(e + 1, aHi, partner[e] + 1, bHi, e, successor);
        return;
    }
    // 3. Merge what is left.
    LONG a = aLo, b = bLo;
    while (a <= aHi || b <= bHi) {
        if (settings.interleaveUnmatched)
            while (a <= aHi && b <= bHi && partner[a] == 0 && partner[b] == 0) {
                append(&a, &tail);
                append(&b, &tail);
            }
        while (a <= aHi && partner[a] == 0) append(&a, &tail);
        while (b <= bHi && partner[b] == 0) append(&b, &tail);
        if (a <= aHi) {
            USHORT c = foreSlot[a];
            append(&a, &tail);
            while (a <= aHi && foreSlot[a] == c) append(&a, &tail);
        }
        if (b <= bHi) {
            USHORT c = foreSlot[b];
            append(&b, &tail);
            while (b <= bHi && foreSlot[b] == c) append(&b, &tail);
        }
    }
    compositeNext[tail] = successor;
    compositePrev[successor] = tail;
}

void referenceOrderComposite()
{
    lineCount[2] = 0;
    orderRange(1, lineCount[0], lineCount[0] + 1, totalLines, 0, 0);
}
