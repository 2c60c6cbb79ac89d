// The engine's linear composite ordering against the plain recursive
// transcription (reference_order.cpp), on random and adversarial tables:
// moved, repeated and duplicated blocks, blocks of equal length, reversed
// files, every other line different, empty and one-line files, with and
// without interleaving. Both must leave exactly the same list, slots and
// counts; the line table's invariants are checked on every case. Matching
// itself is checked against its own result with hashes that collide all the
// time: lines are equal by their texts, so colliding hashes change nothing.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/match.h"
#include "engine/settings.h"
#include "invariants.h"
#include "platform/system/dos.h"
#include "reference_order.h"
#include "testkit.h"

namespace {

typedef std::vector<ULONG> Lines; // one number per line: equal numbers, equal lines

// How a synthetic line's hash follows from its number: the number itself
// (no collisions), or one of a few values, so that most unequal lines
// collide and only their texts tell them apart.
enum HashKind { DISTINCT_HASHES, FEW_HASHES, ONE_HASH };

ULONG syntheticHash(ULONG line, HashKind kind)
{
    return kind == DISTINCT_HASHES ? line : kind == FEW_HASHES ? line % 3 * 0x9E3779B1u : 0x1234u;
}

// A line table built straight from line numbers, without files: line x's
// text is its number in decimal, its hash follows `kind`.
class SyntheticTable {
  public:
    SyntheticTable(const Lines &a, const Lines &b, HashKind kind = DISTINCT_HASHES)
    {
        LONG n = (LONG)(a.size() + b.size());
        numbers.assign((size_t)n + 1, 0);
        std::copy(a.begin(), a.end(), numbers.begin() + 1);
        std::copy(b.begin(), b.end(), numbers.begin() + 1 + (long)a.size());
        hashes.assign((size_t)n + 1, 0);
        // File A's lines, its end byte, File B's lines, its end byte, as
        // loading lays them out; lineStart holds offsets into that text.
        starts.assign((size_t)n + 2, 0);
        LONG nA = (LONG)a.size();
        if (nA == 0) text += '\x1A';
        for (LONG i = 1; i <= n; i++) {
            hashes[(size_t)i] = syntheticHash(numbers[(size_t)i], kind);
            starts[(size_t)i] = (ULONG)text.size();
            text += std::to_string(numbers[(size_t)i]) + "\n";
            if (i == nA) text += '\x1A';
        }
        text += '\x1A';
        starts[(size_t)n + 1] = (ULONG)text.size();
        fileText = text.data();
        fileTextEndA = fileText + text.find('\x1A'); // lines hold digits and LF only
        fileTextB = fileTextEndA + 1;
        fileTextEndB = fileText + text.size() - 1;
        buckets.assign(hashSlotCount(n), HashSlot{0, 0});
        partners.assign((size_t)n + 1, 0);
        prev.assign((size_t)n + 1, -7); // stale values that ordering must not depend on
        next.assign((size_t)n + 1, -9);
        fore.assign((size_t)n + 1, 0);
        back.assign((size_t)n + 1, 0);
        marks.assign((size_t)n + 1, 0);
        lineOptions = {false, false, false, true};
        lineCount[0] = (LONG)a.size();
        lineCount[1] = (LONG)b.size();
        lineCount[2] = 0;
        totalLines = n;
        entryCount = n + 1;
        longestLine = 7;
        markedCount = 0;
        lineHash = hashes.data();
        hashBucket = buckets.data();
        partner = partners.data();
        compositePrev = prev.data();
        compositeNext = next.data();
        foreSlot = fore.data();
        backSlot = back.data();
        markFlag = marks.data();
        lineStart = starts.data();
        buildHashTable();
        pairUniqueLines();
        extendMatches();
        colourBlocks();
        lineHash = nullptr; // scratch is gone after matching
        hashBucket = nullptr;
    }
    ~SyntheticTable()
    {
        lineHash = nullptr;
        hashBucket = nullptr;
        partner = compositePrev = compositeNext = nullptr;
        foreSlot = backSlot = nullptr;
        markFlag = nullptr;
        lineStart = nullptr;
        fileText = fileTextB = fileTextEndA = fileTextEndB = nullptr;
    }
    std::vector<ULONG> numbers, hashes;
    std::string text;
    std::vector<HashSlot> buckets;
    std::vector<LONG> partners, prev, next;
    std::vector<USHORT> fore, back;
    std::vector<SHORT> marks;
    std::vector<ULONG> starts;
};

struct Snapshot {
    std::vector<LONG> prev, next;
    std::vector<USHORT> back;
    LONG count;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const SyntheticTable &table)
{
    return {table.prev, table.next, table.back, lineCount[2]};
}

void restore(SyntheticTable &table, const Snapshot &before)
{
    table.prev = before.prev;
    table.next = before.next;
    table.back = before.back;
    lineCount[2] = before.count;
    compositePrev = table.prev.data();
    compositeNext = table.next.data();
    backSlot = table.back.data();
}

// Orders the table both ways; fails on the first difference.
::testing::AssertionResult sameOrder(const Lines &a, const Lines &b, bool interleave,
                                     HashKind kind = DISTINCT_HASHES)
{
    SyntheticTable table(a, b, kind);
    settings.interleaveUnmatched = interleave;
    Snapshot before = snapshot(table);
    referenceOrderComposite();
    Snapshot expected = snapshot(table);
    restore(table, before);
    orderComposite();
    Snapshot actual = snapshot(table);
    if (!(actual == expected)) {
        std::vector<LONG> mine = compositeEntries();
        restore(table, expected);
        std::vector<LONG> theirs = compositeEntries();
        auto result = ::testing::AssertionFailure()
                      << "orders differ (" << a.size() << " + " << b.size() << " lines)\n";
        result << " linear:   ";
        for (LONG x : mine) result << x << ' ';
        result << "\n recursive:";
        for (LONG x : theirs) result << ' ' << x;
        return result;
    }
    ::testing::AssertionResult invariants = lineTableInvariants();
    if (!invariants) return invariants;
    // Lines unique in both files are always paired with each other.
    std::map<ULONG, int> countA, countB;
    std::map<ULONG, LONG> whereA, whereB;
    for (size_t i = 0; i < a.size(); i++) countA[a[i]]++, whereA[a[i]] = (LONG)i + 1;
    for (size_t i = 0; i < b.size(); i++) countB[b[i]]++, whereB[b[i]] = (LONG)(a.size() + i + 1);
    for (auto [hash, count] : countA)
        if (count == 1 && countB[hash] == 1 && partner[whereA[hash]] != whereB[hash])
            return ::testing::AssertionFailure() << "unique line " << whereA[hash] << " not paired";
    for (LONG i = 1; i <= totalLines; i++)
        if (partner[i] != 0 && table.numbers[(size_t)i] != table.numbers[(size_t)partner[i]])
            return ::testing::AssertionFailure() << "unequal lines paired at " << i;
    // Extension went as far as it could: next to every pair, and next to the
    // beginnings and ends of both files, no two equal lines are left free.
    LONG nA = lineCount[0], n = totalLines;
    auto freeAndEqual = [&](LONG x, LONG y) {
        return x >= 1 && x <= nA && y > nA && y <= n && partner[x] == 0 && partner[y] == 0 &&
               table.numbers[(size_t)x] == table.numbers[(size_t)y];
    };
    if (nA > 0 && freeAndEqual(1, nA + 1))
        return ::testing::AssertionFailure() << "common first line left free";
    if (freeAndEqual(nA, n)) return ::testing::AssertionFailure() << "common last line left free";
    for (LONG i = 1; i <= nA; i++) {
        LONG k = partner[i];
        if (k != 0 && (freeAndEqual(i + 1, k + 1) || freeAndEqual(i - 1, k - 1)))
            return ::testing::AssertionFailure() << "pair " << i << "," << k << " not extended";
    }
    return ::testing::AssertionSuccess();
}

Lines randomLines(std::mt19937 &random, size_t count, ULONG alphabet)
{
    Lines lines(count);
    for (ULONG &line : lines) line = random() % alphabet + 1;
    return lines;
}

Lines uniqueLines(size_t count, ULONG base)
{
    Lines lines(count);
    for (size_t i = 0; i < count; i++) lines[i] = base + (ULONG)i;
    return lines;
}

// File B as an edited copy of File A: insertions, deletions, changes, moved
// and duplicated slices.
Lines edited(std::mt19937 &random, Lines lines, int edits)
{
    for (int e = 0; e < edits; e++) {
        size_t size = lines.size();
        size_t at = size == 0 ? 0 : random() % (size + 1);
        switch (random() % 5) {
        case 0: lines.insert(lines.begin() + (long)at, 900000 + random() % 50); break;
        case 1:
            if (at < size) lines.erase(lines.begin() + (long)at);
            break;
        case 2:
            if (at < size) lines[at] = 800000 + random() % 5;
            break;
        default: {
            if (size < 2) break;
            size_t from = random() % size, length = 1 + random() % std::min<size_t>(size - from, 12);
            Lines slice(lines.begin() + (long)from, lines.begin() + (long)(from + length));
            if (random() % 3 != 0)
                lines.erase(lines.begin() + (long)from, lines.begin() + (long)(from + length));
            size_t to = random() % (lines.size() + 1);
            lines.insert(lines.begin() + (long)to, slice.begin(), slice.end());
        }
        }
    }
    return lines;
}

// Blocks of the given length in File A, permuted in File B, each block
// optionally followed by an unmatched line of its own file.
void permutedBlocks(std::mt19937 &random, int blocks, int length, bool separators, Lines *a, Lines *b)
{
    std::vector<int> order(blocks);
    for (int k = 0; k < blocks; k++) order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    a->clear();
    b->clear();
    for (int k = 0; k < blocks; k++) {
        for (int j = 0; j < length; j++) a->push_back(1000 + (ULONG)(k * length + j));
        if (separators) a->push_back(500000 + (ULONG)k);
        for (int j = 0; j < length; j++) b->push_back(1000 + (ULONG)(order[k] * length + j));
        if (separators) b->push_back(600000 + (ULONG)k);
    }
}

class OrderDifferentialTest : public EngineTest {};

TEST_F(OrderDifferentialTest, SmallAndDegenerateFiles)
{
    std::vector<Lines> files = {{},     {1},       {2},       {1, 1},    {1, 2},
                                {2, 1}, {1, 2, 3}, {3, 2, 1}, {1, 1, 1}, {1, 2, 1, 2}};
    for (const Lines &a : files)
        for (const Lines &b : files)
            for (bool interleave : {false, true}) ASSERT_TRUE(sameOrder(a, b, interleave));
}

TEST_F(OrderDifferentialTest, RandomLinesOverSmallAndLargeAlphabets)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 600; round++) {
        ULONG alphabet = std::vector<ULONG>{1, 2, 3, 5, 8, 20, 100, 100000}[round % 8];
        Lines a = randomLines(random, random() % 120, alphabet);
        Lines b = randomLines(random, random() % 120, alphabet);
        ASSERT_TRUE(sameOrder(a, b, round % 2 == 1)) << "round " << round;
    }
}

TEST_F(OrderDifferentialTest, EditedCopiesWithMovesAndRepeats)
{
    std::mt19937 random(777);
    for (int round = 0; round < 500; round++) {
        Lines a = round % 3 == 0 ? randomLines(random, 20 + random() % 300, 40)
                                 : uniqueLines(20 + random() % 300, 1);
        Lines b = edited(random, a, 1 + (int)(random() % 25));
        ASSERT_TRUE(sameOrder(a, b, round % 2 == 0)) << "round " << round;
        ASSERT_TRUE(sameOrder(b, a, round % 2 == 1)) << "round " << round << " (swapped)";
    }
}

TEST_F(OrderDifferentialTest, PermutedBlocksOfEqualLength)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 300; round++) {
        Lines a, b;
        permutedBlocks(random, 1 + (int)(random() % 40), 1 + (int)(random() % 4), round % 2 == 0, &a, &b);
        ASSERT_TRUE(sameOrder(a, b, round % 4 < 2)) << "round " << round;
    }
}

TEST_F(OrderDifferentialTest, ReversedAndAlternatingFiles)
{
    for (size_t count : {2u, 3u, 10u, 101u, 1000u}) {
        Lines a = uniqueLines(count, 1), b = a;
        std::reverse(b.begin(), b.end());
        ASSERT_TRUE(sameOrder(a, b, false));
        // Every other line different.
        Lines c = a, d = a;
        for (size_t i = 1; i < count; i += 2) c[i] = 700000 + (ULONG)i, d[i] = 710000 + (ULONG)i;
        ASSERT_TRUE(sameOrder(c, d, false));
        ASSERT_TRUE(sameOrder(c, d, true));
        // All lines equal.
        ASSERT_TRUE(sameOrder(Lines(count, 5), Lines(count, 5), false));
        ASSERT_TRUE(sameOrder(Lines(count, 5), Lines(count / 2 + 1, 5), true));
    }
}

// The whole result of matching, colouring and ordering one synthetic table.
struct MatchResult {
    std::vector<LONG> partners, next;
    std::vector<USHORT> fore, back;
    bool operator==(const MatchResult &) const = default;
};

MatchResult matchAndOrder(const Lines &a, const Lines &b, HashKind kind, bool interleave)
{
    SyntheticTable table(a, b, kind);
    settings.interleaveUnmatched = interleave;
    orderComposite();
    return {table.partners, table.next, table.fore, table.back};
}

TEST_F(OrderDifferentialTest, CollidingHashesChangeNoResult)
{
    std::mt19937 random(9091);
    for (int round = 0; round < 400; round++) {
        ULONG alphabet = std::vector<ULONG>{2, 5, 30, 1000}[round % 4];
        Lines a = round % 2 == 0 ? randomLines(random, random() % 150, alphabet)
                                 : uniqueLines(10 + random() % 200, 1);
        Lines b = round % 3 == 0 ? randomLines(random, random() % 150, alphabet)
                                 : edited(random, a, 1 + (int)(random() % 20));
        bool interleave = round % 5 == 0;
        MatchResult expected = matchAndOrder(a, b, DISTINCT_HASHES, interleave);
        for (HashKind kind : {FEW_HASHES, ONE_HASH}) {
            ASSERT_TRUE(matchAndOrder(a, b, kind, interleave) == expected)
                << "round " << round << " kind " << kind;
            ASSERT_TRUE(sameOrder(a, b, interleave, kind)) << "round " << round << " kind " << kind;
        }
    }
}

// The recursive reference needs one frame per nesting level: run it on a
// thread with a stack that holds thousands of levels.
struct DeepCase {
    Lines a, b;
    bool result;
};

DeepCase deep;

void runDeepCase(ULONG)
{
    deep.result = (bool)sameOrder(deep.a, deep.b, false);
}

TEST_F(OrderDifferentialTest, DeepNestingAgreesToo)
{
    deep.a = uniqueLines(12000, 1);
    deep.b = deep.a;
    for (size_t i = 1; i < deep.a.size(); i += 2)
        deep.a[i] = 700000 + (ULONG)i, deep.b[i] = 710000 + (ULONG)i;
    deep.result = false;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, runDeepCase, 0, 0, 256u << 20), (APIRET)NO_ERROR);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), (APIRET)NO_ERROR);
    EXPECT_TRUE(deep.result);
}

TEST_F(OrderDifferentialTest, PastTheOldLimitOf65535Lines)
{
    // 40,000 + 40,000 lines, where the table's old limit lived: an edited
    // copy with moved blocks, and few distinct lines (long chains of equal
    // lines, many blocks), each against the recursive reference.
    std::mt19937 random(65536);
    struct {
        Lines a, b;
    } cases[] = {
        {uniqueLines(40000, 1), {}},
        {randomLines(random, 40000, 3), randomLines(random, 40000, 3)},
        {randomLines(random, 40000, 40), randomLines(random, 40000, 40)},
    };
    cases[0].b = edited(random, cases[0].a, 300);
    for (auto &c : cases) {
        deep.a = c.a;
        deep.b = c.b;
        deep.result = false;
        TID tid = 0;
        ASSERT_EQ(DosCreateThread(&tid, runDeepCase, 0, 0, 512u << 20), (APIRET)NO_ERROR);
        ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), (APIRET)NO_ERROR);
        EXPECT_TRUE(deep.result) << c.a.size() << " + " << c.b.size();
        EXPECT_GT(totalLines, 65535);
    }
}

} // namespace
