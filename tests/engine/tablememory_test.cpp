// The line table's memory kept from run to run: arrays stay where they
// are, a run commits what it needs and gives back what it no longer needs,
// and nothing of an earlier run shows through in a later one.
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "engine/linetable.h"
#include "engine/tablememory.h"
#include "engine/worker.h"
#include "invariants.h"
#include "testkit.h"

namespace {

// Whether the page that holds `address` is backed by memory.
bool resident(const void *address)
{
    unsigned char state = 0;
    void *page = (void *)((std::uintptr_t)address / 4096 * 4096);
    if (mincore(page, 4096, &state) != 0) return false;
    return (state & 1) != 0;
}

std::string numberedLines(int count, const std::string &tag)
{
    std::string text;
    for (int i = 0; i < count; i++) text += tag + std::to_string(i * 7919 % 100003) + "\n";
    return text;
}

class TableMemoryTest : public EngineTest {};

TEST_F(TableMemoryTest, RunsReuseTheSamePlacesAndGiveBackWhatTheyNoLongerNeed)
{
    ASSERT_EQ(compareTexts(numberedLines(20000, "a"), numberedLines(20000, "b")), RUN_COMPLETED);
    ULONG *starts = lineStart;
    LONG *next = compositeNext;
    USHORT *fore = foreSlot;
    ULONG *farEntry = &lineStart[30000];
    LONG *farNext = &compositeNext[30000];
    EXPECT_TRUE(resident(farEntry));
    EXPECT_TRUE(resident(farNext));

    ASSERT_EQ(compareTexts("x\ny\n", "y\nz\n"), RUN_COMPLETED);
    EXPECT_EQ(lineStart, starts);
    EXPECT_EQ(compositeNext, next);
    EXPECT_EQ(foreSlot, fore);
    EXPECT_FALSE(resident(farEntry)) << "the pages of the larger run are given back";
    EXPECT_FALSE(resident(farNext));
    EXPECT_TRUE(lineTableInvariants());
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 2, 4}));
}

TEST_F(TableMemoryTest, ALaterRunSeesNothingOfAnEarlierOne)
{
    ASSERT_EQ(compareTexts(numberedLines(3000, "a"), numberedLines(3000, "a")), RUN_COMPLETED);
    for (LONG i = 0; i < entryCount; i++) markFlag[i] = -1; // as marking would
    markedCount = entryCount;
    // Entries of File B's in-order lines are in no list; their links must be
    // what a fresh table holds, not the earlier run's.
    ASSERT_EQ(compareTexts(numberedLines(1000, "a"), numberedLines(1000, "a")), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
    for (LONG i = totalLines / 2 + 1; i <= totalLines; i++) {
        ASSERT_EQ(compositeNext[i], 0) << i;
        ASSERT_EQ(compositePrev[i], 0) << i;
    }
    for (LONG i = entryCount; i < entryCount + 1000; i++) {
        ASSERT_EQ(markFlag[i], 0) << "beyond the table, in its last page";
        if ((i + 1) * sizeof(SHORT) % 4096 == 0) break;
    }
}

// Small tables keep their pages committed from run to run: what a larger
// run wrote past a smaller run's entries must still read as zeros when a
// third run reaches that far again.
TEST_F(TableMemoryTest, ARunPastASmallerOneSeesNoneOfTheLargerRunsEntries)
{
    ASSERT_EQ(compareTexts(numberedLines(3000, "a"), numberedLines(3000, "a")), RUN_COMPLETED);
    for (LONG i = 0; i < entryCount; i++) markFlag[i] = -1; // as marking would
    markedCount = entryCount;
    ASSERT_EQ(compareTexts("x\n", "y\n"), RUN_COMPLETED);
    ASSERT_EQ(compareTexts(numberedLines(1000, "a"), numberedLines(1000, "a")), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
    for (LONG i = totalLines / 2 + 1; i <= totalLines; i++) {
        ASSERT_EQ(compositeNext[i], 0) << i;
        ASSERT_EQ(compositePrev[i], 0) << i;
    }
    for (LONG i = 0; i < entryCount; i++) ASSERT_EQ(markFlag[i], 0) << i;
    for (LONG i = entryCount; (i + 1) * sizeof(SHORT) % 4096 != 0; i++)
        ASSERT_EQ(markFlag[i], 0) << "beyond the table, in its last page";
}

TEST_F(TableMemoryTest, GrownArraysAreTrimmedByTheNextRun)
{
    ASSERT_EQ(compareTexts("a\n", "b\n"), RUN_COMPLETED);
    // Pasting grows the arrays and writes at their end.
    ASSERT_TRUE(growEntries(60000));
    lineStart[59999] = lineStart[1];
    ULONG *last = &lineStart[59999];
    EXPECT_TRUE(resident(last));
    ASSERT_EQ(compareTexts("a\n", "b\n"), RUN_COMPLETED);
    EXPECT_FALSE(resident(last));
    EXPECT_TRUE(lineTableInvariants());
}

TEST_F(TableMemoryTest, TheTextBlockIsKeptAndGrownWhenNeeded)
{
    ASSERT_EQ(compareTexts("a\n", "b\n"), RUN_COMPLETED);
    PCHAR first = fileText;
    ASSERT_EQ(compareTexts("c\nd\n", "e\n"), RUN_COMPLETED);
    EXPECT_EQ(fileText, first) << "a small text reuses the block";
    EXPECT_EQ(lineText(1), "c\n");
    std::string big(3 << 20, 'q');
    big += "\n";
    ASSERT_EQ(compareTexts(big, "e\n"), RUN_COMPLETED);
    EXPECT_EQ(lineBytesEnd(1) - lineBytes(1), (long)big.size());
    ASSERT_EQ(compareTexts("f\n", "g\n"), RUN_COMPLETED);
    EXPECT_EQ(lineText(2), "g\n");
    EXPECT_FALSE(resident(fileText + (2 << 20))) << "the big text's pages are given back";
}

TEST_F(TableMemoryTest, GrowingPastAReservationMovesTheEntriesWithTheirContents)
{
    ASSERT_EQ(compareTexts("a\nb\n", "b\nc\n"), RUN_COMPLETED);
    std::vector<LONG> before = compositeEntries();
    std::string textA = lineText(1), textB = lineText(4);
    LONG *next = compositeNext;
    // Far past what the small run reserved: the arrays move.
    ASSERT_TRUE(growEntries(3000000));
    EXPECT_NE(compositeNext, next);
    compositeNext[2999999] = 7;
    markFlag[2999999] = -1;
    EXPECT_EQ(compositeEntries(), before);
    EXPECT_EQ(lineText(1), textA);
    EXPECT_EQ(lineText(4), textB);
    EXPECT_TRUE(lineTableInvariants());
    // The next run gives the grown pages back and starts clean.
    ASSERT_EQ(compareTexts("a\n", "a\n"), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1}));
}

} // namespace
