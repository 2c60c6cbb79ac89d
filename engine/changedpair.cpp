// Changed pairs: which unmatched File A line stands for which unmatched
// File B line, found only for the lines someone asks about.
//
// A gap is the run of unmatched File A lines between two matched lines (or
// a file's end) together with the run of unmatched File B lines between
// their partners; it exists only when the File B run ends at the partner of
// the File A run's end, so both lie between the same two matched
// neighbours. Its File A lines are taken in order: each is weighed against
// the next PAIR_REACH File B lines after the previous pair's File B line and
// pairs with the most alike of them that passes the rule of a changed pair.
// Pairs so keep the files' order, and a File B line's partner is known as
// soon as the File A lines have been taken past it.
//
// A few gaps are remembered with how far they have been paired, and the
// runs of the last pairs asked about, in fixed arrays: painting a page
// pairs only the lines up to the last one it shows, once per result.
#include <cstring>

#include "engine/inline.h"
#include "engine/linetable.h"

#define PAIR_GAPS 4
#define RUN_PAIRS 64

struct PairGap {
    LONG firstA, countA, firstB, countB;
    LONG doneA;  // File A lines taken so far
    LONG cursor; // gap position of the first File B line still free to take
    LONG pairA[PAIR_GAP_LINES];
    LONG pairB[PAIR_GAP_LINES];
};

struct RunPair {
    LONG lineA, lineB; // 0: unused
    InlineSide sideA, sideB;
};

static PairGap gaps[PAIR_GAPS];
static LONG gapsKept, nextGap;
static RunPair runPairs[RUN_PAIRS];
static InlineWork pairWork;

void forgetChangedPairs()
{
    gapsKept = 0;
    nextGap = 0;
    for (RunPair &pair : runPairs) pair.lineA = pair.lineB = 0;
}

static PairGap *keptGap(LONG x)
{
    for (LONG k = 0; k < gapsKept; k++) {
        PairGap *gap = &gaps[k];
        if ((x >= gap->firstA && x < gap->firstA + gap->countA) ||
            (x >= gap->firstB && x < gap->firstB + gap->countB))
            return gap;
    }
    return nullptr;
}

// The first matched line from `from` on, stepping by `step`, up to `limit`
// (exclusive); `limit` when there is none. -1 when more than PAIR_GAP_LINES
// unmatched lines lie on the way.
static LONG matchedFrom(LONG from, LONG step, LONG limit)
{
    LONG steps = 0;
    for (LONG x = from; x != limit; x += step) {
        if (partner[x] != 0) return x;
        if (++steps > PAIR_GAP_LINES) return -1;
    }
    return limit;
}

// Finds the gap of the unmatched file line x; FALSE when it has none (its
// neighbours' partners do not bound one run) or is too large.
static bool findGap(LONG x, PairGap *gap)
{
    LONG nA = lineCount[0];
    bool inA = x <= nA;
    LONG first = inA ? 1 : nA + 1, end = inA ? nA + 1 : totalLines + 1;
    LONG before = matchedFrom(x - 1, -1, first - 1);
    LONG after = matchedFrom(x + 1, 1, end);
    if (before < 0 || after < 0) return false;
    // The other file's run starts after the partner of the line before.
    LONG otherFirst = inA ? nA + 1 : 1, otherEnd = inA ? totalLines + 1 : nA + 1;
    LONG start = before == first - 1 ? otherFirst : partner[before] + 1;
    LONG stop = matchedFrom(start, 1, otherEnd);
    if (stop < 0) return false;
    bool sameEnd = after == end ? stop == otherEnd : partner[after] == stop;
    if (!sameEnd) return false;
    LONG runFirst = before + 1, runCount = after - before - 1, otherCount = stop - start;
    if (runCount > PAIR_GAP_LINES || otherCount > PAIR_GAP_LINES) return false;
    gap->firstA = inA ? runFirst : start;
    gap->countA = inA ? runCount : otherCount;
    gap->firstB = inA ? start : runFirst;
    gap->countB = inA ? otherCount : runCount;
    gap->doneA = gap->cursor = 0;
    std::memset(gap->pairA, 0, sizeof(LONG) * (size_t)gap->countA);
    std::memset(gap->pairB, 0, sizeof(LONG) * (size_t)gap->countB);
    return true;
}

// Takes the gap's next File A line.
static void takeLine(PairGap *gap)
{
    LONG i = gap->doneA++;
    LONG a = gap->firstA + i;
    normaliseLine(lineBytes(a), lineBytesEnd(a), lineOptions, &pairWork.line[0]);
    prepareLikeness(&pairWork);
    size_t lengthA = pairWork.line[0].total;
    LONG best = -1;
    size_t bestCommon = 0, bestSum = 1;
    LONG reach = gap->cursor + PAIR_REACH < gap->countB ? gap->cursor + PAIR_REACH : gap->countB;
    for (LONG j = gap->cursor; j < reach; j++) {
        LONG b = gap->firstB + j;
        normaliseLine(lineBytes(b), lineBytesEnd(b), lineOptions, &pairWork.line[1]);
        size_t lengthB = pairWork.line[1].total;
        size_t sum = lengthA + lengthB;
        // The subsequence is never longer than the shorter line.
        if (!alikeEnough(lengthA < lengthB ? lengthA : lengthB, lengthA, lengthB)) continue;
        size_t common = commonCharacters(&pairWork, pairWork.line[1]);
        if (!alikeEnough(common, lengthA, lengthB)) continue;
        // The larger share of common characters wins; the first on a tie.
        if (best < 0 || common * bestSum > bestCommon * sum) {
            best = j;
            bestCommon = common;
            bestSum = sum ? sum : 1;
        }
    }
    if (best < 0) return;
    gap->pairA[i] = gap->firstB + best;
    gap->pairB[best] = a;
    gap->cursor = best + 1;
}

LONG changedPartner(LONG x)
{
    if (x <= 0 || x > totalLines || partner[x] != 0) return 0;
    PairGap *gap = keptGap(x);
    if (!gap) {
        PairGap *slot = &gaps[nextGap];
        if (!findGap(x, slot)) return 0;
        nextGap = (nextGap + 1) % PAIR_GAPS;
        if (gapsKept < PAIR_GAPS) gapsKept++;
        gap = slot;
    }
    if (x < gap->firstB || x >= gap->firstB + gap->countB) {
        LONG i = x - gap->firstA;
        while (gap->doneA <= i) takeLine(gap);
        return gap->pairA[i];
    }
    LONG j = x - gap->firstB;
    while (gap->pairB[j] == 0 && gap->cursor <= j && gap->doneA < gap->countA) takeLine(gap);
    return gap->pairB[j];
}

const InlineSide *changedRunsOf(LONG x)
{
    LONG y = changedPartner(x);
    if (y == 0) return nullptr;
    LONG a = x < y ? x : y, b = x < y ? y : x;
    RunPair *pair = &runPairs[(ULONG)a % RUN_PAIRS];
    if (pair->lineA != a || pair->lineB != b) {
        changedRuns(lineBytes(a), lineBytesEnd(a), lineBytes(b), lineBytesEnd(b), lineOptions, &pair->sideA,
                    &pair->sideB, &pairWork);
        pair->lineA = a;
        pair->lineB = b;
    }
    return x == a ? &pair->sideA : &pair->sideB;
}
