// Memory blocks, commitment, and sub-allocation pools.
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sys/mman.h>
#include <vector>

#include "platform/system/dos.h"

namespace {

TEST(Memory, CommittedBlocksAreZeroAndWritable)
{
    PVOID block = nullptr;
    ASSERT_EQ(DosAllocMem(&block, 10000, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ((std::uintptr_t)block % 4096, 0u);
    const unsigned char *bytes = (const unsigned char *)block;
    for (int i = 0; i < 10000; i++) ASSERT_EQ(bytes[i], 0);
    std::memset(block, 0xAB, 10000);
    EXPECT_EQ(DosFreeMem(block), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeMem(block), (APIRET)ERROR_INVALID_ADDRESS);
}

TEST(Memory, ReservedPagesAreCommittedAndDecommittedByDosSetMem)
{
    PVOID block = nullptr;
    ASSERT_EQ(DosAllocMem(&block, 5 * 4096, PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    char *bytes = (char *)block;
    ASSERT_EQ(DosSetMem(bytes + 4096, 2 * 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    std::memset(bytes + 4096, 'x', 2 * 4096);
    ASSERT_EQ(DosSetMem(bytes + 2 * 4096, 4096, PAG_DECOMMIT), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetMem(bytes, 5 * 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    EXPECT_EQ(bytes[4096], 'x');   // stayed committed
    EXPECT_EQ(bytes[2 * 4096], 0); // decommitted: contents dropped
    EXPECT_EQ(bytes[5 * 4096 - 1], 0);
    EXPECT_EQ(DosSetMem(bytes + 4 * 4096, 2 * 4096, PAG_COMMIT | PAG_READ), (APIRET)ERROR_INVALID_ADDRESS);
    int local = 0;
    EXPECT_EQ(DosSetMem(&local, 4, PAG_COMMIT | PAG_READ), (APIRET)ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(block), (APIRET)NO_ERROR);
}

TEST(Memory, LargePageBlocksStartOnTwoMegabytesAndCommitLikeOthers)
{
    PVOID block = nullptr;
    ASSERT_EQ(DosAllocMem(&block, 5u << 20, PAG_READ | PAG_WRITE | PAG_LARGE), (APIRET)NO_ERROR);
    EXPECT_EQ((std::uintptr_t)block % (2u << 20), 0u);
    char *bytes = (char *)block;
    ASSERT_EQ(DosSetMem(bytes, 4u << 20, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    std::memset(bytes, 'h', 4u << 20);
    ASSERT_EQ(DosSetMem(bytes + (1u << 20), 4096, PAG_DECOMMIT), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetMem(bytes + (1u << 20), 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    EXPECT_EQ(bytes[(1u << 20) + 100], 0); // decommitted inside a large page: contents dropped
    EXPECT_EQ(bytes[(1u << 20) - 1], 'h');
    EXPECT_EQ(bytes[(1u << 20) + 4096], 'h');
    // Reserved in whole 2 MB units: 6 MB.
    EXPECT_EQ(DosSetMem(bytes + (6u << 20) - 4096, 4096, PAG_COMMIT | PAG_READ), (APIRET)NO_ERROR);
    EXPECT_EQ(DosSetMem(bytes + (6u << 20), 4096, PAG_COMMIT | PAG_READ), (APIRET)ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(block), (APIRET)NO_ERROR);
}

// The mapping of this process that holds `address`: whether there is one,
// where it begins and ends, and whether it is writable.
struct Mapping {
    bool found = false;
    char *begin = nullptr, *end = nullptr;
    bool writable = false;
};
static Mapping mappingAt(const char *address)
{
    Mapping m;
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return m;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start, end;
        char perms[5];
        if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) == 3 && start <= (unsigned long)address &&
            (unsigned long)address < end) {
            m = {true, (char *)start, (char *)end, perms[1] == 'w'};
            break;
        }
    }
    std::fclose(maps);
    return m;
}

// The system backs memory with a 2 MB page only where one mapping covers
// the aligned 2 MB: arrays committed one after another in a large block must
// not leave it cut into pieces, while a small commit keeps its neighbours
// reserved (a stray access to them still faults).
TEST(Memory, LargeCommitsTakeWholeTwoMegabyteUnitsSmallOnesOnlyTheirPages)
{
    const ULONG unit = 2u << 20;
    PVOID block = nullptr;
    ASSERT_EQ(DosAllocMem(&block, 3 * unit + unit / 2, PAG_READ | PAG_WRITE | PAG_LARGE), NO_ERROR);
    char *bytes = (char *)block;
    for (ULONG at = 0; at < unit; at += unit / 4) // four arrays of 512 KB
        ASSERT_EQ(DosSetMem(bytes + at, unit / 4, PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_PREFAULT),
                  NO_ERROR);
    Mapping m = mappingAt(bytes);
    ASSERT_TRUE(m.found);
    EXPECT_TRUE(m.writable);
    EXPECT_LE(m.begin, bytes);
    EXPECT_EQ(m.end, bytes + unit); // the next unit is still only reserved
    // Reserved in whole units: a large commit in the last half unit takes
    // the whole last unit.
    ASSERT_EQ(DosSetMem(bytes + 3 * unit + unit / 4, unit / 4, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    m = mappingAt(bytes + 3 * unit);
    EXPECT_TRUE(m.writable);
    EXPECT_EQ(m.begin, bytes + 3 * unit);
    EXPECT_GE(m.end, bytes + 4 * unit);
    // A small commit in an untouched unit: only its pages.
    ASSERT_EQ(DosSetMem(bytes + unit, 16 * 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    m = mappingAt(bytes + unit);
    EXPECT_TRUE(m.writable);
    EXPECT_EQ(m.end, bytes + unit + 16 * 4096);
    m = mappingAt(bytes + unit + 16 * 4096);
    EXPECT_FALSE(m.writable);
    EXPECT_EQ(m.end, bytes + 3 * unit);
    // What was committed reads as zero and keeps what is written.
    EXPECT_EQ(bytes[unit - 1], 0);
    bytes[100] = 'a';
    ASSERT_EQ(DosSetMem(bytes + unit / 2, unit / 4, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    EXPECT_EQ(bytes[100], 'a');
    EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

// Pages of `bytes` from `address` that are in memory.
static size_t residentPages(void *address, size_t bytes)
{
    std::vector<unsigned char> pages(bytes / PAG_PAGESIZE);
    if (mincore(address, bytes, pages.data()) != 0) return 0;
    size_t resident = 0;
    for (unsigned char page : pages) resident += page & 1;
    return resident;
}

// Only a commit that asks for it makes its pages present at once: a paste
// commits an array to its end and trims it again, and must not pay for
// every page of that.
TEST(Memory, OnlyAPrefaultedCommitIsPresentAtOnce)
{
    const ULONG bytes = 1 << 20;
    PVOID plain = nullptr, prefaulted = nullptr;
    ASSERT_EQ(DosAllocMem(&plain, bytes, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosAllocMem(&prefaulted, bytes, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(plain, bytes, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(prefaulted, bytes, PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_PREFAULT), NO_ERROR);
    EXPECT_EQ(residentPages(plain, bytes), 0u);
    // Kernels before 5.14 have no way to ask; there the pages come as touched.
    bool kernelPrefaults = madvise(plain, PAG_PAGESIZE, 23 /* MADV_POPULATE_WRITE */) == 0;
    if (kernelPrefaults) {
        EXPECT_EQ(residentPages(prefaulted, bytes), bytes / PAG_PAGESIZE);
    }
    EXPECT_EQ(((unsigned char *)prefaulted)[bytes - 1], 0);
    DosFreeMem(plain);
    DosFreeMem(prefaulted);
}

TEST(Memory, SharedBlocksAreOrdinaryBlocks)
{
    PVOID block = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 100, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
              (APIRET)NO_ERROR);
    std::memset(block, 'c', 100);
    EXPECT_EQ(DosFreeMem(block), (APIRET)NO_ERROR);
    EXPECT_EQ(DosAllocSharedMem(&block, "\\SHAREMEM\\X", 100, PAG_COMMIT | PAG_READ),
              (APIRET)ERROR_INVALID_PARAMETER);
}

TEST(Memory, ZeroBytesAreRefused)
{
    PVOID block = (PVOID)1;
    EXPECT_EQ(DosAllocMem(&block, 0, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(block, nullptr);
}

class PoolTest : public ::testing::Test {
  protected:
    PVOID heap = nullptr;
    void SetUp() override
    {
        // As start-up makes it: reserved, not committed, then a sparse pool.
        ASSERT_EQ(DosAllocMem(&heap, 3 * 4096, PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
        ASSERT_EQ(DosSubSetMem(heap, DOSSUB_INIT | DOSSUB_SPARSE_OBJ, 3 * 4096), (APIRET)NO_ERROR);
    }
    void TearDown() override
    {
        EXPECT_EQ(DosSubUnsetMem(heap), (APIRET)NO_ERROR);
        EXPECT_EQ(DosFreeMem(heap), (APIRET)NO_ERROR);
    }
    PVOID take(ULONG size)
    {
        PVOID block = nullptr;
        return DosSubAllocMem(heap, &block, size) == NO_ERROR ? block : nullptr;
    }
};

TEST_F(PoolTest, WholePoolCanBeHandedOutAndBlocksDoNotOverlap)
{
    PVOID a = take(4096), b = take(4096), c = take(4096);
    ASSERT_TRUE(a && b && c);
    std::memset(a, 1, 4096);
    std::memset(b, 2, 4096);
    std::memset(c, 3, 4096);
    EXPECT_EQ(((unsigned char *)a)[4095], 1);
    EXPECT_EQ(((unsigned char *)b)[0], 2);
    EXPECT_EQ(take(8), nullptr); // full
    EXPECT_EQ(DosSubFreeMem(heap, b, 4096), (APIRET)NO_ERROR);
    EXPECT_EQ(take(4096), b);
}

TEST_F(PoolTest, FreedBlocksMergeAndBadReturnsAreRefused)
{
    std::vector<PVOID> blocks;
    for (int i = 0; i < 60; i++) {
        PVOID block = take(100 + i);
        ASSERT_NE(block, nullptr);
        std::memset(block, i, 100 + i);
        blocks.push_back(block);
    }
    for (int i = 0; i < 60; i += 2) EXPECT_EQ(DosSubFreeMem(heap, blocks[i], 100 + i), (APIRET)NO_ERROR);
    for (int i = 1; i < 60; i += 2) {
        const unsigned char *bytes = (const unsigned char *)blocks[i];
        EXPECT_EQ(bytes[99 + i], i) << "a block kept its contents";
        EXPECT_EQ(DosSubFreeMem(heap, blocks[i], 100 + i), (APIRET)NO_ERROR);
    }
    EXPECT_NE(take(3 * 4096), nullptr) << "all free space merged again";
    EXPECT_EQ(DosSubFreeMem(heap, (char *)heap + 3 * 4096, 8), (APIRET)ERROR_DOSSUB_BADADDR);
    EXPECT_EQ(DosSubFreeMem(heap, (char *)heap + 3, 8), (APIRET)ERROR_DOSSUB_BADADDR);
}

TEST_F(PoolTest, GivingABlockBackTwiceIsRefused)
{
    PVOID a = take(64);
    take(64);
    ASSERT_EQ(DosSubFreeMem(heap, a, 64), (APIRET)NO_ERROR);
    EXPECT_EQ(DosSubFreeMem(heap, a, 64), (APIRET)ERROR_DOSSUB_OVERLAP);
    EXPECT_EQ(DosSubFreeMem(heap, a, 16), (APIRET)ERROR_DOSSUB_OVERLAP);
    int other;
    PVOID block;
    EXPECT_EQ(DosSubAllocMem(&other, &block, 8), (APIRET)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosSubAllocMem(heap, &block, 0), (APIRET)ERROR_DOSSUB_BADSIZE);
}

} // namespace
