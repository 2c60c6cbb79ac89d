// Matching repeated lines inside the gaps between in-order blocks, step by
// step: each case gives both files, the File B line each File A line pairs
// with once the gaps are matched, and the pairs of the old rule (the
// switch off), which match only unique lines and grow them.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "invariants.h"
#include "testkit.h"

namespace {

typedef std::vector<std::string> Lines;

std::string textOf(const Lines &lines)
{
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text.empty() ? std::string("\x1A") : text;
}

Lines repeated(const std::string &line, int count)
{
    return Lines((size_t)count, line);
}

Lines joined(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class GapMatchTest : public EngineTest {
  protected:
    // For each File A line, the number of its File B partner within File B
    // (1 for File B's first line), 0 for none.
    std::vector<LONG> pairsOf(const Lines &a, const Lines &b, USHORT matchRepeated)
    {
        matchRepeatedLines = matchRepeated;
        EXPECT_EQ(compareTexts(textOf(a), textOf(b)), RUN_COMPLETED) << messageText;
        EXPECT_TRUE(lineTableInvariants());
        std::vector<LONG> pairs;
        for (LONG x = 1; x <= lineCount[0]; x++)
            pairs.push_back(partner[x] == 0 ? 0 : partner[x] - lineCount[0]);
        return pairs;
    }
    // The lines that are not on the matched background: moved copies and
    // unmatched lines.
    std::vector<LONG> movedLines()
    {
        std::vector<LONG> moved;
        for (LONG x = 1; x <= totalLines; x++)
            if (partner[x] != 0 && backSlot[x] != SLOT_MATCHED_BACK) moved.push_back(x);
        return moved;
    }
};

// A gap of 120 + 2 lines a side is small enough for the exact match
// (122 * 122 <= 64 * 244); one of 130 + 2 is not (130 * 130 > 64 * 260).
Lines braces(const std::string &first, int count, const std::string &last)
{
    return joined({{"head", first}, repeated("}", count), {last, "tail"}});
}

std::vector<LONG> bracePairs(int count, bool matched)
{
    std::vector<LONG> pairs = {1, 0};
    for (int k = 0; k < count; k++) pairs.push_back(matched ? k + 3 : 0);
    pairs.push_back(0);
    pairs.push_back(count + 4);
    return pairs;
}

TEST_F(GapMatchTest, EachStepPairsWhatItShould)
{
    struct Case {
        const char *name;
        Lines a, b;
        std::vector<LONG> matched, unmatched; // the switch on, off
    } cases[] = {
        // "" and "return" occur twice in each file, so only "head" and
        // "tail" anchor; in the gap between them both occur once a side
        // and anchor there (step 1).
        {"a blank line and a return between two changed lines",
         {"head", "one", "", "return", "two", "", "return", "tail"},
         {"head", "ONE", "", "return", "TWO", "", "return", "tail"},
         {1, 0, 3, 4, 0, 6, 7, 8},
         {1, 0, 0, 0, 0, 6, 7, 8}},
        // "open" occurs twice in File A, but once in the gap: it anchors
        // there and grows over the "}" and "" after it (step 2), which
        // occur twice in the gap; between x and z, where they occur once,
        // they anchor on the next level (step 3).
        {"an anchor grows over repeated lines",
         {"head", "a", "open", "}", "", "x", "}", "", "z", "tail", "open"},
         {"head", "b", "open", "}", "", "y", "}", "", "w", "tail"},
         {1, 0, 3, 4, 5, 0, 7, 8, 0, 10, 0},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}},
        // p and q are unique in the gap but cross: the chain holds one of
        // them (the one that ends it, q), never both.
        {"a chain that must not cross",
         {"head", "p", "q", "mid", "p", "x", "q", "tail"},
         {"head", "q", "p", "mid", "p", "y", "q", "tail"},
         {1, 0, 2, 4, 5, 0, 7, 8},
         {1, 0, 0, 4, 5, 0, 7, 8}},
        // The moved line M stops the growth of K3, so the gap after it
        // begins with two "}" in both files: no line is unique there, and
        // its equal first lines pair (step 4). M stays a moved block.
        {"a gap without unique lines",
         {"K1", "K2", "K3", "M", "}", "}", "x", "tail"},
         {"M", "K1", "K2", "K3", "}", "}", "y", "tail"},
         {2, 3, 4, 1, 5, 6, 0, 8},
         {2, 3, 4, 1, 0, 0, 0, 8}},
        // No unique line and unequal ends: the exact match pairs the
        // repeated lines inside (step 5), when the gap is small enough.
        {"a leftover small enough for the exact match", braces("x", 120, "z"), braces("w", 120, "v"),
         bracePairs(120, true), bracePairs(120, false)},
        {"a leftover too large for it", braces("x", 130, "z"), braces("w", 130, "v"), bracePairs(130, false),
         bracePairs(130, false)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pairsOf(c.a, c.b, 1), c.matched) << c.name;
        std::vector<LONG> moved = movedLines();
        EXPECT_EQ(pairsOf(c.a, c.b, 0), c.unmatched) << c.name << " (switch off)";
        EXPECT_EQ(movedLines(), moved) << c.name << ": the moved blocks stay";
    }
}

TEST_F(GapMatchTest, NewPairsAreColouredInOrderBlocks)
{
    Lines a = {"head", "one", "", "return", "two", "", "return", "tail"};
    Lines b = {"head", "ONE", "", "return", "TWO", "", "return", "tail"};
    pairsOf(a, b, 1);
    LONG nA = lineCount[0];
    for (LONG x : {3, 4, nA + 3, nA + 4}) EXPECT_EQ(backSlot[x], SLOT_MATCHED_BACK) << x;
    EXPECT_NE(foreSlot[3], SLOT_UNMATCHED);
    EXPECT_EQ(foreSlot[3], foreSlot[4]) << "one block";
    // The composite shows the new block once, between the changed lines.
    std::vector<LONG> composite = compositeEntries();
    std::vector<LONG> expected = {1, 2, nA + 2, 3, 4, 5, nA + 5, 6, 7, 8};
    EXPECT_EQ(composite, expected);
}

TEST_F(GapMatchTest, ReorderingKeepsTheNewPairs)
{
    Lines a = {"head", "one", "", "return", "two", "", "return", "tail"};
    Lines b = {"head", "ONE", "", "return", "TWO", "", "return", "tail"};
    std::vector<LONG> pairs = pairsOf(a, b, 1);
    std::vector<LONG> composite = compositeEntries();
    settings.interleaveUnmatched = 1;
    compareRunRequest = compareRequest.load();
    ASSERT_EQ(runComparison(STAGE_ORDER), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
    settings.interleaveUnmatched = 0;
    ASSERT_EQ(runComparison(STAGE_ORDER), RUN_COMPLETED);
    EXPECT_EQ(compositeEntries(), composite);
    for (LONG x = 1; x <= lineCount[0]; x++)
        EXPECT_EQ(partner[x] == 0 ? 0 : partner[x] - lineCount[0], pairs[x - 1]);
}

// The worst cases of ordering stay linear and change nothing they should
// not: a reversed file keeps its one in-order line and its moved copies,
// and two files of one repeated line pair line by line.
TEST_F(GapMatchTest, ReversedAndAllEqualFiles)
{
    std::vector<std::string> distinct = distinctLines(2000);
    Lines a(distinct.begin(), distinct.end()), b(distinct.rbegin(), distinct.rend());
    pairsOf(a, b, 0);
    std::vector<LONG> moved = movedLines();
    pairsOf(a, b, 1);
    EXPECT_EQ(movedLines(), moved);

    std::vector<LONG> pairs = pairsOf(repeated("same", 3000), repeated("same", 2999), 1);
    for (LONG x = 1; x <= 2999; x++) ASSERT_EQ(pairs[(size_t)x - 1], x);
    EXPECT_EQ(pairs.back(), 0);
}

} // namespace
