// Block colouring: every block of matched lines gets the smallest of the
// four matched slots that neither its File A predecessor nor its File B
// neighbours hold. Blocks are coloured in File A order, so a neighbour that
// is coloured later avoids this block's slot in turn; adjacent lines of
// different blocks never share a slot in either file.
#include "engine/linetable.h"
#include "engine/match.h"
#include "engine/settings.h"

static void colourBlock(LONG aStart, LONG aEnd, LONG bStart, LONG bEnd)
{
    LONG nA = lineCount[0], n = totalLines;
    USHORT c = 0;
    for (;; c++) {
        if (aStart > 1 && foreSlot[aStart - 1] == c) continue;
        if (bStart - 1 > nA && foreSlot[bStart - 1] == c) continue;
        if (bEnd < n && foreSlot[bEnd + 1] == c) continue;
        break;
    }
    for (LONG x = aStart; x <= aEnd; x++) foreSlot[x] = c;
    for (LONG x = bStart; x <= bEnd; x++) foreSlot[x] = c;
}

void colourBlocks()
{
    LONG nA = lineCount[0];
    bool open = false;
    LONG aStart = 0, bStart = 0, bEnd = 0;
    for (LONG i = 1; i <= nA; i++) {
        LONG p = partner[i];
        if (open && p == bEnd + 1) {
            bEnd = p;
            continue;
        }
        if (open) colourBlock(aStart, i - 1, bStart, bEnd);
        open = p != 0;
        if (open) aStart = i, bStart = p, bEnd = p;
    }
    if (open) colourBlock(aStart, nA, bStart, bEnd);
}
