// The problem box and the pool of path buffers, with the real services and
// the windowing layer's message-box hook.
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "services/pool.h"
#include "services/services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks showProblem and the path buffer pool by recording message boxes instead of showing them.
// SetUp empties the shared list and installs answer as the hook, which stores what it was given
// and replies MBID_OK, so a test reads boxes after its calls. The pool tests create the SubHeap
// first, then take and return buffers, and TearDown unsets the heap. main initialises the
// windowing layer before the tests and terminates it after them.
struct Box {
    std::string text, caption;
    ULONG id, style;
};
std::vector<Box> boxes;

ULONG answer(PCSZ text, PCSZ caption, ULONG id, ULONG style)
{
    boxes.push_back({text, caption, id, style});
    return MBID_OK;
}

class Services : public ::testing::Test {
  protected:
    void SetUp() override
    {
        boxes.clear();
        pmtestSetMessageBoxHook(answer);
    }
    void TearDown() override { unsetSubHeap(); }
};

TEST_F(Services, ProblemBox)
{
    showProblem("Can not find: /x y/z");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not find: /x y/z");
    EXPECT_EQ(boxes[0].caption, "Problem");
    EXPECT_EQ(boxes[0].id, (ULONG)IDW_PROBLEM);
    EXPECT_EQ(boxes[0].style, (ULONG)(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(Services, PoolHoldsEveryBufferStartUpNeeds)
{
    const ULONG path = 4096;
    ASSERT_TRUE(createSubHeap(SUBHEAP_PATH_BUFFERS * path));
    // Both file names, the Open Files dialog's three scratch buffers and a
    // frame title naming two full paths, all at once.
    std::vector<std::pair<PSZ, ULONG>> taken;
    // Five buffers of 4096 bytes and one of 2 * 4096 + 8 = 8200 make 28680 bytes held at once.
    for (ULONG size : {path, path, path, path, path, 2 * path + 8}) {
        PSZ buffer = getPathBuffer(size);
        ASSERT_NE(buffer, nullptr) << size;
        std::memset(buffer, 'x', size); // every byte is usable
        taken.push_back({buffer, size});
    }
    // No two overlap.
    std::sort(taken.begin(), taken.end());
    // Sorted by address, a buffer has to start at or after the end of the one before it.
    for (size_t i = 1; i < taken.size(); i++)
        EXPECT_GE(taken[i].first, taken[i - 1].first + taken[i - 1].second);
    EXPECT_TRUE(boxes.empty());
    for (auto &entry : taken) freePathBuffer(entry.first, entry.second);
}

TEST_F(Services, ExhaustedPoolSaysSoAndRecovers)
{
    const ULONG path = 4096;
    ASSERT_TRUE(createSubHeap(SUBHEAP_PATH_BUFFERS * path));
    std::vector<PSZ> taken;
    // The refused request ends the loop and raises the one box expected below; the limit of 100
    // stops a pool that keeps giving.
    for (PSZ buffer; (buffer = getPathBuffer(path)) != nullptr && taken.size() < 100;)
        taken.push_back(buffer);
    EXPECT_EQ(taken.size(), (size_t)SUBHEAP_PATH_BUFFERS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not allocate memory");
    EXPECT_EQ(boxes[0].caption, "Problem");

    // A buffer given back can be taken again.
    freePathBuffer(taken.back(), path);
    taken.pop_back();
    PSZ again = getPathBuffer(path);
    EXPECT_NE(again, nullptr);
    taken.push_back(again);
    EXPECT_EQ(boxes.size(), 1u);
    for (PSZ buffer : taken) freePathBuffer(buffer, path);
}

TEST_F(Services, NoPoolNoBuffer)
{
    EXPECT_EQ(getPathBuffer(16), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not allocate memory");
}

} // namespace

int main(int argc, char **argv)
{
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    hab = WinInitialize(0);
    int status = RUN_ALL_TESTS();
    WinTerminate(hab);
    return status;
}
