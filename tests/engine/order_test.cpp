// Block colouring and composite ordering on the cases that define them.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "invariants.h"
#include "testkit.h"

namespace {

// Compares short texts and checks the resulting order of entries and the colour slots against
// lists worked out by hand. In the letter strings each letter is one line. Entry numbers run
// through the first file and on into the second, so with three lines each the second file starts
// at 4. Results sit in global tables that the next comparison or reordering rewrites, so a test
// reads or copies them before it runs another.
class OrderTest : public EngineTest {
  protected:
    std::vector<LONG> composite(const std::string &a, const std::string &b)
    {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(compareTexts(linesOf(a), linesOf(b)), RUN_COMPLETED);
        EXPECT_TRUE(lineTableInvariants());
        return compositeEntries();
    }
    std::vector<USHORT> slots(USHORT *array)
    {
        std::vector<USHORT> result;
        for (LONG i = 1; i <= totalLines; i++) result.push_back(array[i]);
        return result;
    }
};

TEST_F(OrderTest, CompositeOfTheDefiningCases)
{
    // A pair takes one entry, under its A number, while a moved line shows up at both places. For
    // "pq" against "qp" the q is entry 3 in B and entry 2 in A, and p stands once as 1, which
    // gives 3, 1, 2.
    struct Case {
        const char *name;
        std::string a, b;
        std::vector<LONG> composite, interleaved;
        // In these cases back is 7 for a pair in order, otherwise 5 in A and 6 in B; fore is 4
        // without a partner and 1 for a moved line.
        std::vector<USHORT> fore, back;
    } cases[] = {
        {"identical", "abc", "abc", {1, 2, 3}, {1, 2, 3}, {0, 0, 0, 0, 0, 0}, {7, 7, 7, 7, 7, 7}},
        {"one changed line",
         "xay",
         "xby",
         {1, 2, 5, 3},
         {1, 2, 5, 3},
         {0, 4, 0, 0, 4, 0},
         {7, 5, 7, 7, 6, 7}},
        {"two changed lines",
         "xaby",
         "xcdy",
         {1, 2, 3, 6, 7, 4},
         {1, 2, 6, 3, 7, 4},
         {0, 4, 4, 0, 0, 4, 4, 0},
         {7, 5, 5, 7, 7, 6, 6, 7}},
        {"swap of equal blocks", "pq", "qp", {3, 1, 2}, {3, 1, 2}, {0, 1, 1, 0}, {7, 5, 6, 7}},
        {"swap of two-line blocks",
         "abcd",
         "cdab",
         {5, 6, 1, 2, 3, 4},
         {5, 6, 1, 2, 3, 4},
         {0, 0, 1, 1, 1, 1, 0, 0},
         {7, 7, 5, 5, 6, 6, 7, 7}},
        {"reversed", "abc", "cba", {4, 5, 1, 2, 3}, {4, 5, 1, 2, 3}, {0, 1, 0, 0, 1, 0}, {7, 5, 5, 6, 6, 7}},
        {"no lines in A", "", "ab", {1, 2}, {1, 2}, {4, 4}, {6, 6}},
        {"no lines in B", "ab", "", {1, 2}, {1, 2}, {4, 4}, {5, 5}},
        {"one line each, equal", "a", "a", {1}, {1}, {0, 0}, {7, 7}},
        {"one line each, different", "a", "b", {1, 2}, {1, 2}, {4, 4}, {5, 6}},
    };
    for (const Case &c : cases) {
        settings.interleaveUnmatched = 0;
        EXPECT_EQ(composite(c.a, c.b), c.composite) << c.name;
        EXPECT_EQ(slots(foreSlot), c.fore) << c.name;
        EXPECT_EQ(slots(backSlot), c.back) << c.name;
        EXPECT_EQ(lineCount[2], (LONG)c.composite.size()) << c.name;
        settings.interleaveUnmatched = 1;
        EXPECT_EQ(composite(c.a, c.b), c.interleaved) << c.name << " (interleaved)";
    }
}

TEST_F(OrderTest, ReorderingKeepsMarksAndSlotsAndChangesOnlyUnmatchedLines)
{
    ASSERT_EQ(compareTexts(linesOf("xabyzcw"), linesOf("xdeyzfw")), RUN_COMPLETED);
    std::vector<USHORT> fore = slots(foreSlot), back = slots(backSlot);
    markFlag[2] = -1;
    markedCount = 1;
    toggleSettingsFlag(&settings.interleaveUnmatched);
    ASSERT_EQ(runComparison(STAGE_ORDER), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants(false));
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 2, 9, 3, 10, 4, 5, 6, 13, 7}));
    EXPECT_EQ(slots(foreSlot), fore);
    EXPECT_EQ(slots(backSlot), back);
    EXPECT_EQ(markFlag[2], -1);
    EXPECT_EQ(markedCount, 1);
    toggleSettingsFlag(&settings.interleaveUnmatched);
    ASSERT_EQ(runComparison(STAGE_ORDER), RUN_COMPLETED);
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 2, 3, 9, 10, 4, 5, 6, 13, 7}));
}

TEST_F(OrderTest, OrderingDropsEditsAndPastedEntries)
{
    ASSERT_EQ(compareTexts(linesOf("abc"), linesOf("abd")), RUN_COMPLETED);
    unlinkEntry(2);
    // The count is lowered by hand to go with the unlinked entry; ordering must then bring back
    // all four entries.
    lineCount[2]--;
    ASSERT_EQ(runComparison(STAGE_ORDER), RUN_COMPLETED);
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 2, 3, 6}));
    EXPECT_TRUE(lineTableInvariants());
}

TEST_F(OrderTest, EveryOtherLineDifferentAtFullSizeNeedsNoDeepStack)
{
    // 65535 lines in which every other line differs: 16384 one-line blocks, all in order,
    // nested as deep as they go. The worker's stack is small.
    std::vector<std::string> lines = distinctLines(3 * 16384);
    std::string a, b;
    for (size_t i = 0; i < 16384; i++) {
        a += lines[3 * i] + "\n" + lines[3 * i + 1] + "\n";
        // The last round adds no second line to B, so A has 32768 lines and B 32767.
        b += lines[3 * i] + "\n" + (i < 16383 ? lines[3 * i + 2] + "\n" : "");
    }
    ASSERT_EQ(compareTexts(a, b), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
    EXPECT_EQ(totalLines, 65535);
    // Pairs alternate with changed lines: x, a, b, x, a, b, ...
    std::vector<LONG> entries = compositeEntries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], 1);
    EXPECT_EQ(entries[1], 2);
    EXPECT_EQ(entries[2], lineCount[0] + 2);
    // Odd lines of A are the shared ones.
    for (LONG i = 1; i < 2 * 16384; i += 2) EXPECT_EQ(backSlot[i], 7) << i;
}

} // namespace
