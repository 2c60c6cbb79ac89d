// Changed pairs: which unmatched File A line stands for which unmatched
// File B line, found for the gaps someone asks about.
//
// A gap is the stretch of File A lines between two in-order lines (or a
// file's end) together with the stretch of File B lines between their
// partners; in-order lines rise in both files, so both stretches lie
// between the same two neighbours. Lines of moved blocks inside a stretch
// are passed over: only its unmatched lines take part.
//
// The pairing of a gap keeps the files' order and, of all such pairings,
// has the most total likeness, found by a dynamic programme over the gap's
// File A and File B lines: each cell holds the best total for the first i
// File A lines and the first j File B lines, from skipping either line or
// pairing the two. Two lines may pair only when their places in the gap
// differ by at most PAIR_REACH and they pass the rule of a changed pair
// (they share a word, and half their characters without blanks are
// common), so the likeness is measured for at most 2 * PAIR_REACH + 1
// lines a line. Where totals tie, the pairs lie as early as they can in
// File B, then in File A.
//
// A few gaps are remembered with their pairs, and the runs of the last
// pairs asked about, in fixed arrays: painting a page pairs each gap it
// shows once per result.
#include <cstring>

#include "engine/inline.h"
#include "engine/linetable.h"
#include "engine/settings.h"

#define PAIR_GAPS    4
#define RUN_PAIRS    64
// Lines walked from a line to its gap's ends at most, moved ones among them.
#define GAP_WALK     (4 * PAIR_GAP_LINES)
#define BAND         (2 * PAIR_REACH + 1)
// Likeness in fixed point: 2 * LCS / (lengthA + lengthB) times this.
#define LIKENESS_ONE 1024

struct PairGap {
    LONG firstA, lastA, firstB, lastB; // the stretches
    LONG countA, countB;               // their unmatched lines
    LONG lineA[PAIR_GAP_LINES], lineB[PAIR_GAP_LINES];
    LONG pairA[PAIR_GAP_LINES], pairB[PAIR_GAP_LINES]; // each line's partner or 0
};

struct RunPair {
    LONG lineA, lineB; // 0: unused
    InlineSide sideA, sideB;
};

static PairGap gaps[PAIR_GAPS];
static LONG gapsKept, nextGap;
static RunPair runPairs[RUN_PAIRS];
static InlineWork pairWork;
// The pairing's work space: the words of the gap's lines, the likeness of
// the pairs in reach (0: they may not pair), and the totals.
static WordSet wordsA[PAIR_GAP_LINES], wordsB[PAIR_GAP_LINES];
static USHORT likeness[PAIR_GAP_LINES][BAND];
static ULONG best[(PAIR_GAP_LINES + 1) * (PAIR_GAP_LINES + 1)];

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
        if ((x >= gap->firstA && x <= gap->lastA) || (x >= gap->firstB && x <= gap->lastB)) return gap;
    }
    return nullptr;
}

static inline bool inOrder(LONG x)
{
    return partner[x] != 0 && backSlot[x] == SLOT_MATCHED_BACK;
}

// The first in-order line from `from` on, stepping by `step`, up to `limit`
// (exclusive); `limit` when there is none. -1 when more than GAP_WALK lines
// lie on the way.
static LONG inOrderFrom(LONG from, LONG step, LONG limit)
{
    LONG steps = 0;
    for (LONG x = from; x != limit; x += step) {
        if (inOrder(x)) return x;
        if (++steps > GAP_WALK) return -1;
    }
    return limit;
}

// The unmatched lines of first..last into lines; FALSE when there are more
// than PAIR_GAP_LINES.
static bool collectLines(LONG first, LONG last, LONG *lines, LONG *count)
{
    *count = 0;
    for (LONG x = first; x <= last; x++) {
        if (partner[x] != 0) continue;
        if (*count == PAIR_GAP_LINES) return false;
        lines[(*count)++] = x;
    }
    return true;
}

// The likeness of every pair in reach that passes the rule.
static void weighPairs(const PairGap *gap)
{
    bool caseSensitive = lineOptions.caseSensitive;
    for (LONG j = 0; j < gap->countB; j++) {
        LONG b = gap->lineB[j];
        collectWords(lineBytes(b), lineBytesEnd(b), caseSensitive, &wordsB[j]);
    }
    LineOptions options = likenessOptions(lineOptions);
    for (LONG i = 0; i < gap->countA; i++) {
        for (LONG d = 0; d < BAND; d++) likeness[i][d] = 0;
        LONG a = gap->lineA[i];
        collectWords(lineBytes(a), lineBytesEnd(a), caseSensitive, &wordsA[i]);
        LONG from = i - PAIR_REACH < 0 ? 0 : i - PAIR_REACH;
        LONG to = i + PAIR_REACH < gap->countB ? i + PAIR_REACH : gap->countB - 1;
        bool prepared = false;
        for (LONG j = from; j <= to; j++) {
            if (!shareWord(wordsA[i], wordsB[j])) continue;
            if (!prepared) {
                normaliseLine(lineBytes(a), lineBytesEnd(a), options, &pairWork.line[0]);
                prepareLikeness(&pairWork);
                prepared = true;
            }
            LONG b = gap->lineB[j];
            normaliseLine(lineBytes(b), lineBytesEnd(b), options, &pairWork.line[1]);
            size_t lengthA = pairWork.line[0].total, lengthB = pairWork.line[1].total;
            // The subsequence is never longer than the shorter line.
            if (!alikeEnough(lengthA < lengthB ? lengthA : lengthB, lengthA, lengthB)) continue;
            size_t common = commonCharacters(&pairWork, pairWork.line[1]);
            if (!alikeEnough(common, lengthA, lengthB)) continue;
            size_t sum = lengthA + lengthB;
            size_t value = sum == 0 ? LIKENESS_ONE : (2 * common * LIKENESS_ONE + sum / 2) / sum;
            likeness[i][j - i + PAIR_REACH] = (USHORT)(value < 1 ? 1 : value);
        }
    }
}

static inline USHORT likenessOf(LONG i, LONG j)
{
    LONG d = j - i + PAIR_REACH;
    return d >= 0 && d < BAND ? likeness[i][d] : 0;
}

// The order-keeping pairing of the gap with the most total likeness.
static void pairGap(PairGap *gap)
{
    LONG countA = gap->countA, countB = gap->countB, width = countB + 1;
    std::memset(gap->pairA, 0, sizeof(LONG) * (size_t)countA);
    std::memset(gap->pairB, 0, sizeof(LONG) * (size_t)countB);
    if (countA == 0 || countB == 0) return;
    weighPairs(gap);
    for (LONG j = 0; j <= countB; j++) best[j] = 0;
    for (LONG i = 1; i <= countA; i++) {
        ULONG *row = best + (size_t)i * (size_t)width, *above = row - width;
        row[0] = 0;
        for (LONG j = 1; j <= countB; j++) {
            ULONG value = above[j] > row[j - 1] ? above[j] : row[j - 1];
            USHORT like = likenessOf(i - 1, j - 1);
            if (like != 0 && above[j - 1] + like > value) value = above[j - 1] + like;
            row[j] = value;
        }
    }
    for (LONG i = countA, j = countB; i > 0 && j > 0;) {
        ULONG here = best[(size_t)i * (size_t)width + (size_t)j];
        if (here == best[(size_t)i * (size_t)width + (size_t)j - 1]) {
            j--;
        } else if (here == best[(size_t)(i - 1) * (size_t)width + (size_t)j]) {
            i--;
        } else {
            gap->pairA[i - 1] = gap->lineB[j - 1];
            gap->pairB[j - 1] = gap->lineA[i - 1];
            i--, j--;
        }
    }
}

// Finds and pairs the gap of the unmatched file line x; FALSE when it has
// none that is small enough.
static bool findGap(LONG x, PairGap *gap)
{
    LONG nA = lineCount[0];
    bool inA = x <= nA;
    LONG first = inA ? 1 : nA + 1, end = inA ? nA + 1 : totalLines + 1;
    LONG before = inOrderFrom(x - 1, -1, first - 1);
    LONG after = inOrderFrom(x + 1, 1, end);
    if (before < 0 || after < 0) return false;
    // The other file's stretch lies between the partners of the two.
    LONG otherFirst = inA ? nA + 1 : 1, otherEnd = inA ? totalLines + 1 : nA + 1;
    LONG start = before == first - 1 ? otherFirst : partner[before] + 1;
    LONG stop = after == end ? otherEnd : partner[after];
    if (stop - start > GAP_WALK) return false;
    gap->firstA = inA ? before + 1 : start;
    gap->lastA = inA ? after - 1 : stop - 1;
    gap->firstB = inA ? start : before + 1;
    gap->lastB = inA ? stop - 1 : after - 1;
    if (!collectLines(gap->firstA, gap->lastA, gap->lineA, &gap->countA) ||
        !collectLines(gap->firstB, gap->lastB, gap->lineB, &gap->countB))
        return false;
    pairGap(gap);
    return true;
}

// The place of line x among `count` lines in rising order, or -1.
static LONG placeOf(const LONG *lines, LONG count, LONG x)
{
    LONG lo = 0, hi = count;
    while (lo < hi) {
        LONG middle = (lo + hi) / 2;
        if (lines[middle] < x)
            lo = middle + 1;
        else
            hi = middle;
    }
    return lo < count && lines[lo] == x ? lo : -1;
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
    if (x >= gap->firstA && x <= gap->lastA) {
        LONG i = placeOf(gap->lineA, gap->countA, x);
        return i < 0 ? 0 : gap->pairA[i];
    }
    LONG j = placeOf(gap->lineB, gap->countB, x);
    return j < 0 ? 0 : gap->pairB[j];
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
