// The line table's memory scheme and list operations.
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "engine/linetable.h"
#include "engine/worker.h"
#include "testkit.h"

namespace {

const LONG ENTRIES = 65536; // the size of these tests, not a limit of the table
const ULONG capacity = ENTRIES * 4;
const ULONG pages = capacity / 4096;

// Fills every page with its number + 1, trims, grows everything back and
// reports which pages kept their contents (the others were decommitted).
std::vector<bool> pagesKeptByTrim(ULONG usedBytes)
{
    unsigned char *block = (unsigned char *)allocCommitted(capacity);
    EXPECT_NE(block, nullptr);
    for (ULONG p = 0; p < pages; p++) std::memset(block + p * 4096, (int)(p % 250) + 1, 4096);
    trimArray(block, usedBytes, capacity);
    EXPECT_TRUE(growArray(block, 0, capacity));
    std::vector<bool> kept;
    for (ULONG p = 0; p < pages; p++) kept.push_back(block[p * 4096] == (unsigned char)(p % 250 + 1));
    PVOID address = block;
    releaseBlock(&address);
    EXPECT_EQ(address, nullptr);
    return kept;
}

TEST(LineTableMemory, TrimKeepsThePageOfTheLastUsedByteAndOneMoreAtAnExactMultiple)
{
    struct Case {
        ULONG used;
        ULONG keptPages;
    } cases[] = {{0, 1},
                 {1, 1},
                 {4095, 1},
                 {4096, 2},
                 {4097, 2},
                 {8192, 3},
                 {10000, 3},
                 {capacity - 4097, pages - 1},
                 {capacity - 4096, pages},
                 {capacity, pages}};
    for (const Case &c : cases) {
        std::vector<bool> kept = pagesKeptByTrim(c.used);
        for (ULONG p = 0; p < pages; p++)
            EXPECT_EQ(kept[p], p < c.keptPages) << "used " << c.used << ", page " << p;
    }
}

TEST(LineTableMemory, GrowCommitsFromThePageOfTheUsedByteAndKeepsWhatIsThere)
{
    LONG *array = (LONG *)reserveArray(capacity, 101 * 4);
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < 101; i++) array[i] = i * 7;
    ASSERT_TRUE(growArray(array, 101 * 4, capacity));
    for (int i = 0; i < 101; i++) EXPECT_EQ(array[i], i * 7);
    array[ENTRIES - 1] = 42; // the whole capacity is usable now
    EXPECT_EQ(array[ENTRIES - 1], 42);
    trimArray(array, 104 * 4, capacity);
    for (int i = 0; i < 101; i++) EXPECT_EQ(array[i], i * 7);
    PVOID address = array;
    releaseBlock(&address);
}

TEST(LineTableMemory, AllocationIsZeroedAndRefusalLeavesMessage601)
{
    ULONG *block = (ULONG *)allocCommitted(4 * 1000);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; i++) EXPECT_EQ(block[i], 0u);
    PVOID address = block;
    releaseBlock(&address);
    releaseBlock(&address); // a released block is skipped
    messageText[0] = '\0';
    EXPECT_EQ(allocCommitted(0), nullptr); // the platform refuses zero bytes
    EXPECT_STREQ(messageText, "Can not allocate memory");
}

class CompositeListTest : public EngineTest {};

TEST_F(CompositeListTest, UnlinkAndInsertRelinkNeighboursOnly)
{
    ASSERT_EQ(compareTexts(linesOf("abcd"), linesOf("abcd")), RUN_COMPLETED);
    ASSERT_EQ(compositeEntries(), (std::vector<LONG>{1, 2, 3, 4}));
    unlinkEntry(2);
    lineCount[2]--;
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 3, 4}));
    EXPECT_EQ(compositePrev[2], 1); // the unlinked entry keeps its links
    EXPECT_EQ(compositeNext[2], 3);
    insertEntryAfter(2, 4); // after the tail: the list stays circular
    lineCount[2]++;
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 3, 4, 2}));
    EXPECT_EQ(compositePrev[0], 2);
    unlinkEntry(1);
    insertEntryAfter(1, 0); // at the head
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 3, 4, 2}));
    EXPECT_EQ(compositePrev[1], 0);
}

} // namespace
