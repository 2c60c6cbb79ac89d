/*
 * Walks the global line table after a run and reports the first broken rule as a gtest failure
 * that carries the offending values. Lines of both files share one numbering: File A has 1..nA,
 * File B goes on from nA + 1 to totalLines, and entry 0 is the head of the composite list. The
 * checks run in a fixed order, because later ones use as indices values that earlier ones have
 * bounded. Partners are turned into block numbers once, and the slot and composite checks both
 * read those.
 */
#include "invariants.h"

#include <vector>

#include "engine/linetable.h"

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

static AssertionResult checkCounts()
{
    // Later loops run to totalLines and split the files at lineCount[0], so these must agree
    // before any table is indexed.
    if (lineCount[0] < 0 || lineCount[1] < 0 || lineCount[0] + lineCount[1] != totalLines)
        return AssertionFailure() << "line counts " << lineCount[0] << " + " << lineCount[1]
                                  << " != " << totalLines;
    if (entryCount != totalLines + 1) return AssertionFailure() << "entryCount " << entryCount;
    if (longestLine < 7 || longestLine > 512) return AssertionFailure() << "longestLine " << longestLine;
    return AssertionSuccess();
}

// Every line holds at least one byte, lies inside its file's text, and the
// next line of its file starts where it ends.
static AssertionResult checkLineBytes()
{
    LONG nA = lineCount[0], n = totalLines;
    for (LONG i = 1; i <= n; i++) {
        const UCHAR *from = lineBytes(i), *to = lineBytesEnd(i);
        const UCHAR *textFrom = (const UCHAR *)(i <= nA ? fileText : fileTextB);
        const UCHAR *textTo = (const UCHAR *)(i <= nA ? fileTextEndA : fileTextEndB);
        if (from >= to || from < textFrom || to > textTo)
            return AssertionFailure() << "line " << i << " bytes " << (from - textFrom) << ".."
                                      << (to - textFrom) << " outside its text of " << (textTo - textFrom);
        // The last line of each file is exempt, since its successor lies in the other text or does
        // not exist. The tests below tie those ends to the text instead.
        if (i != nA && i != n && to != lineBytes(i + 1))
            return AssertionFailure() << "line " << i + 1 << " does not start where line " << i << " ends";
        if ((i == 1 || i == nA + 1) && from != textFrom)
            return AssertionFailure() << "line " << i << " is not its file's first";
        if ((i == nA || i == n) && to != textTo)
            return AssertionFailure() << "line " << i << " does not end its file's text";
    }
    return AssertionSuccess();
}

static AssertionResult checkPartners()
{
    LONG nA = lineCount[0], n = totalLines;
    if (partner[0] != 0) return AssertionFailure() << "partner[0] = " << partner[0];
    for (LONG i = 1; i <= n; i++) {
        LONG k = partner[i];
        if (k == 0) continue;
        // Tested before partner[k] is read, so a bad value is reported instead of being used as an
        // index.
        if (k < 1 || k > n) return AssertionFailure() << "partner[" << i << "] = " << k << " out of range";
        if (partner[k] != i) return AssertionFailure() << "partner not symmetric at " << i << " -> " << k;
        // Equal answers mean both lines lie on the same side of nA. With nA = 3, the pair 2,5
        // gives true and false and passes, while 4,5 gives false twice and fails.
        if ((i <= nA) == (k <= nA))
            return AssertionFailure() << "pair " << i << "," << k << " within one file";
    }
    return AssertionSuccess();
}

// Block number of each File A and File B line (0 when unmatched).
static void numberBlocks(std::vector<LONG> *block)
{
    LONG nA = lineCount[0], n = totalLines, count = 0;
    block->assign((size_t)n + 2, 0);
    for (LONG i = 1; i <= nA; i++) {
        LONG p = partner[i];
        if (p == 0) continue;
        bool continues = i > 1 && partner[i - 1] != 0 && partner[i - 1] + 1 == p;
        if (!continues) count++;
        (*block)[(size_t)i] = count;
        (*block)[(size_t)p] = count;
    }
}

static AssertionResult checkSlots(const std::vector<LONG> &block)
{
    LONG nA = lineCount[0], n = totalLines;
    for (LONG i = 1; i <= n; i++) {
        if (block[(size_t)i] == 0) {
            if (foreSlot[i] != 4)
                return AssertionFailure() << "unmatched line " << i << " has foreSlot " << foreSlot[i];
            continue;
        }
        if (foreSlot[i] > 3)
            return AssertionFailure() << "matched line " << i << " has foreSlot " << foreSlot[i];
        if (foreSlot[i] != foreSlot[partner[i]]) return AssertionFailure() << "pair " << i << " slots differ";
        bool sameFile = i > 1 && i != nA + 1;
        // An unmatched line between two blocks lifts the rule, so blocks separated by one may
        // share a slot.
        if (sameFile && block[(size_t)i - 1] != 0) {
            bool sameBlock = block[(size_t)i - 1] == block[(size_t)i];
            if (sameBlock && foreSlot[i - 1] != foreSlot[i])
                return AssertionFailure() << "block split in slots at " << i;
            if (!sameBlock && foreSlot[i - 1] == foreSlot[i])
                return AssertionFailure() << "neighbouring blocks share slot " << foreSlot[i] << " at lines "
                                          << i - 1 << "," << i;
        }
    }
    return AssertionSuccess();
}

// Follows the list once to test links and order, noting each entry met in seen, then goes through
// all lines to compare their presence in the list with partner and backSlot.
static AssertionResult checkComposite(const std::vector<LONG> &block)
{
    LONG nA = lineCount[0], n = totalLines;
    std::vector<int> seen((size_t)n + 1, 0);
    // The last values start just below the first line number of their file, so the first line met
    // passes.
    LONG count = 0, previous = 0, lastA = 0, lastB = nA, lastInOrderB = nA;
    for (LONG x = compositeNext[0]; x != 0; x = compositeNext[x]) {
        if (x < 1 || x > n) return AssertionFailure() << "composite entry " << x << " out of range";
        if (compositePrev[x] != previous)
            return AssertionFailure() << "compositePrev[" << x << "] != " << previous;
        // A repeat also exposes a loop that never returns to entry 0, which would keep the walk
        // from ending.
        if (seen[(size_t)x]++) return AssertionFailure() << "entry " << x << " twice in the composite";
        if (++count > n) return AssertionFailure() << "composite does not end";
        if (x <= nA) {
            if (x < lastA) return AssertionFailure() << "File A line " << x << " after " << lastA;
            lastA = x;
            LONG k = partner[x];
            if (k != 0 && backSlot[x] == 7) {
                if (k < lastInOrderB)
                    return AssertionFailure() << "in-order chain not increasing in File B at " << x;
                lastInOrderB = k;
            }
        } else {
            if (x < lastB) return AssertionFailure() << "File B line " << x << " after " << lastB;
            lastB = x;
        }
        previous = x;
    }
    // The back link of entry 0 must name the last entry walked, or 0 when the list is empty and
    // the loop never ran.
    if (compositePrev[0] != previous) return AssertionFailure() << "compositePrev[0] = " << compositePrev[0];
    if (count != lineCount[2])
        return AssertionFailure() << "lineCount[2] = " << lineCount[2] << ", list has " << count;
    for (LONG i = 1; i <= n; i++) {
        LONG k = partner[i];
        bool inList = seen[(size_t)i] != 0;
        if (i <= nA && !inList) return AssertionFailure() << "File A line " << i << " missing";
        if (i > nA && k == 0 && !inList)
            return AssertionFailure() << "unmatched File B line " << i << " missing";
        USHORT own = i <= nA ? 5 : 6;
        if (k == 0) {
            if (backSlot[i] != own)
                return AssertionFailure() << "unmatched line " << i << " has backSlot " << backSlot[i];
            continue;
        }
        LONG b = i <= nA ? k : i;
        bool inOrder = seen[(size_t)b] == 0;
        if (backSlot[i] != (inOrder ? 7 : own))
            return AssertionFailure() << "line " << i << (inOrder ? " of an in-order" : " of a moved")
                                      << " block has backSlot " << backSlot[i];
    }
    // A block is in order or moved as a whole.
    for (LONG i = nA + 2; i <= n; i++)
        if (block[(size_t)i] != 0 && block[(size_t)i] == block[(size_t)i - 1] &&
            seen[(size_t)i] != seen[(size_t)i - 1])
            return AssertionFailure() << "block split between in-order and moved at " << i;
    return AssertionSuccess();
}

static AssertionResult checkMarks()
{
    if (markedCount != 0) return AssertionFailure() << "markedCount " << markedCount;
    for (LONG i = 0; i < entryCount; i++)
        if (markFlag[i] != 0) return AssertionFailure() << "markFlag[" << i << "] = " << markFlag[i];
    return AssertionSuccess();
}

AssertionResult lineTableInvariants(bool fresh)
{
    AssertionResult result = checkCounts();
    if (!result) return result;
    if (partner == nullptr || foreSlot == nullptr || backSlot == nullptr || compositeNext == nullptr ||
        compositePrev == nullptr || lineStart == nullptr || markFlag == nullptr)
        return AssertionFailure() << "a table is missing";
    if (lineHash != nullptr || hashBucket != nullptr)
        return AssertionFailure() << "scratch arrays outlived the run";
    if (!(result = checkLineBytes())) return result;
    if (!(result = checkPartners())) return result;
    std::vector<LONG> block;
    // Must follow checkPartners, because numberBlocks writes through partner values without
    // testing their range.
    numberBlocks(&block);
    if (!(result = checkSlots(block))) return result;
    if (!(result = checkComposite(block))) return result;
    if (fresh && !(result = checkMarks())) return result;
    return AssertionSuccess();
}
