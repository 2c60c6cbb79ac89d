// Directory searches.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/system/dos.h"
#include "tests/engine/testkit.h"

namespace {

// Every name a search finds, one entry per call as the Open Files dialog asks.
std::set<std::string> search(const std::string &pattern, ULONG attribute, APIRET *first = nullptr)
{
    // A set, because a directory yields its entries in no fixed order.
    std::set<std::string> names;
    HDIR dir = HDIR_CREATE;
    FILEFINDBUF3 entry;
    ULONG count = 1;
    APIRET result =
        DosFindFirst(pattern.c_str(), &dir, attribute, &entry, sizeof entry, &count, FIL_STANDARD);
    if (first != nullptr) *first = result;
    while (result == NO_ERROR) {
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(entry.cchName, std::string(entry.achName).size());
        std::string name = entry.achName;
        // The slash tells a directory from a file in the expected sets.
        if (entry.attrFile & FILE_DIRECTORY) name += "/";
        names.insert(name);
        // The count goes in as the number of entries wanted and comes out as the number found, so
        // it is set again before each call.
        count = 1;
        result = DosFindNext(dir, &entry, sizeof entry, &count);
    }
    // A caller that passes `first` judges a failed first call itself; otherwise the search must
    // end by running out of entries, even if it found none.
    if (first == nullptr || *first == NO_ERROR) {
        EXPECT_EQ(result, (APIRET)ERROR_NO_MORE_FILES);
    }
    // The handle is still HDIR_CREATE when no search was opened, and then there is nothing to
    // close.
    if (dir != HDIR_CREATE) {
        EXPECT_EQ(DosFindClose(dir), (APIRET)NO_ERROR);
    }
    return names;
}

class FindTest : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override
    {
        // The three files hold 1, 2 and 3 bytes, so a size alone identifies each.
        dir.write("a", "1");
        dir.write("b.txt", "22");
        dir.write("c.txt", "333");
        dir.write(".hidden", "");
        dir.write("with space \xC3\xA4", "");
        mkdir((dir.path() + "/sub").c_str(), 0755);
        mkdir((dir.path() + "/.git").c_str(), 0755);
        // Neither a file nor a directory: it is expected only when system entries are asked for
        // too.
        mkfifo((dir.path() + "/pipe").c_str(), 0644);
    }
};

TEST_F(FindTest, FilesAndDirectoriesWithoutHiddenOrSystemEntries)
{
    std::string pattern = dir.path() + "/*";
    // The attribute adds kinds to the plain files rather than selecting one kind. The parent
    // counts as a directory; the directory's own "." is not listed.
    EXPECT_EQ(search(pattern, FILE_DIRECTORY),
              (std::set<std::string>{"../", "a", "b.txt", "c.txt", "sub/", "with space \xC3\xA4"}));
    EXPECT_EQ(search(pattern, FILE_NORMAL),
              (std::set<std::string>{"a", "b.txt", "c.txt", "with space \xC3\xA4"}));
    EXPECT_EQ(search(pattern, FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM),
              (std::set<std::string>{"../", ".git/", ".hidden", "a", "b.txt", "c.txt", "pipe", "sub/",
                                     "with space \xC3\xA4"}));
    // The pattern applies to directories as well, so neither the parent nor "sub" appears.
    EXPECT_EQ(search(dir.path() + "/*.txt", FILE_DIRECTORY), (std::set<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(search(dir.path() + "/?.txt", 0), (std::set<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(search(dir.path() + "/sub/*", FILE_DIRECTORY), (std::set<std::string>{"../"}));
}

TEST_F(FindTest, RootOffersNoParentAndMissingDirectoriesFail)
{
    std::set<std::string> root = search("/*", FILE_DIRECTORY);
    EXPECT_EQ(root.count("../"), 0u);
    EXPECT_EQ(root.count("tmp/") + root.count("usr/"), 2u);
    APIRET first;
    EXPECT_TRUE(search(dir.path() + "/nowhere/*", FILE_DIRECTORY, &first).empty());
    // A missing directory and a directory without a match give different errors.
    EXPECT_EQ(first, (APIRET)ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(search(dir.path() + "/*.none", FILE_DIRECTORY, &first).empty());
    EXPECT_EQ(first, (APIRET)ERROR_NO_MORE_FILES);
}

TEST_F(FindTest, SeveralEntriesPerCallAreChained)
{
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF3 entries[10];
    ULONG count = 10;
    ASSERT_EQ(DosFindFirst((dir.path() + "/*.txt").c_str(), &handle, 0, entries, sizeof entries, &count,
                           FIL_STANDARD),
              (APIRET)NO_ERROR);
    ASSERT_EQ(count, 2u);
    // The offset leads from one entry to the next, here a whole structure further, and 0 marks the
    // last.
    EXPECT_EQ(entries[0].oNextEntryOffset, sizeof(FILEFINDBUF3));
    EXPECT_EQ(entries[1].oNextEntryOffset, 0u);
    std::set<ULONG> sizes = {entries[0].cbFile, entries[1].cbFile};
    EXPECT_EQ(sizes, (std::set<ULONG>{2, 3}));
    count = 10;
    // The first call had room for 10 and took both matches. An exhausted search still holds its
    // handle, which has to be closed.
    EXPECT_EQ(DosFindNext(handle, entries, sizeof entries, &count), (APIRET)ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DosFindClose(handle), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFindClose(handle), (APIRET)ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindNext(handle, entries, sizeof entries, &count), (APIRET)ERROR_INVALID_HANDLE);
}

TEST_F(FindTest, ManySearchesOneAfterAnotherDoNotRunOutOfHandles)
{
    // Each search closes its handle before the next begins; one left open per round would add up
    // to 500.
    for (int i = 0; i < 500; i++) ASSERT_EQ(search(dir.path() + "/a", 0).size(), 1u);
}

} // namespace
