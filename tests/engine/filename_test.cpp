// Full file names with the directory mark, as start-up and batch mode make them.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/filename.h"
#include "tests/app/without_dac_override.h"
#include "resources/ids.h"
#include "testkit.h"

namespace {

// Checks how fullFileName rewrites a name inside the caller's own buffer and which problem code it
// returns. The fixture enters a temporary directory holding one file and one folder, so relative
// names resolve against here. Each test walks a table, copies every name into a fresh buffer,
// makes the call and compares both the code and the text left behind. The working directory
// belongs to the whole process, so TearDown must put it back for later tests.
class FileNameTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string here, saved;
    void SetUp() override
    {
        // A fatal failure inside a helper ends only the helper; this macro makes it end SetUp too.
        ASSERT_NO_FATAL_FAILURE(enterDirectory(dir.path(), &saved, &here));
        dir.write("file.txt", "x\n");
        mkdir((dir.path() + "/sub").c_str(), 0755);
    }
    void TearDown() override { ASSERT_EQ(chdir(saved.c_str()), 0); }
};

TEST_F(FileNameTest, NamesBecomeFullNamesWithTheDirectoryMarkOrGiveTheirProblem)
{
    // Sizes count the closing null: here + "/sub/" has here.size() + 5 characters, so + 6 just
    // holds it, while + 5 has room only for here + "/sub".
    struct Case {
        std::string name;
        ULONG size;         // 0: a path buffer of 4096 bytes
        std::string buffer; // afterwards
        ULONG problem;
    } cases[] = {
        {"file.txt", 0, here + "/file.txt", 0},
        {"./sub/../file.txt", 0, here + "/file.txt", 0},
        {"sub", 0, here + "/sub/", 0},
        {"sub/", 0, here + "/sub/", 0},
        {"/", 0, "/", 0},
        {"//", 0, "/", 0},
        {"missing.txt", 0, here + "/missing.txt", IDS_CANNOT_FIND},
        {"file.txt/", 0, here + "/file.txt", 0},
        {"", 0, "", IDS_EMPTY_NAME},
        {"-", 0, "-", 0}, // standard input, taken as it stands
        {"./-", 0, here + "/-", IDS_CANNOT_FIND},
        // The full name does not fit: the name stays as given.
        {"sub/", (ULONG)(here.size() + 2), "sub", IDS_CANNOT_QUERY},
        // The full name fits, its directory mark does not.
        {"sub", (ULONG)(here.size() + 5), here + "/sub", IDS_NAME_TOO_LONG},
        {"sub", (ULONG)(here.size() + 6), here + "/sub/", 0},
    };
    for (const Case &c : cases) {
        std::string buffer(4096, '\0');
        // Overwrites only the first characters; the zeros behind them end the name.
        buffer.replace(0, c.name.size(), c.name);
        ULONG size = c.size != 0 ? c.size : 4096;
        EXPECT_EQ(fullFileName(buffer.data(), size), c.problem) << c.name << " in " << size;
        EXPECT_EQ(std::string(buffer.c_str()), c.buffer) << c.name << " in " << size;
    }
}

TEST_F(FileNameTest, NamesTheSystemCannotLookAtGiveItsReason)
{
    mkdir((dir.path() + "/closed").c_str(), 0755);
    dir.write("closed/inside.txt", "x\n");
    // Mode 0600 lets the owner list the folder but not look up entries, so existing and missing
    // names fail alike.
    ASSERT_EQ(chmod((dir.path() + "/closed").c_str(), 0600), 0); // no search permission
    // Permission bits do not stop a process that has CAP_DAC_OVERRIDE, as root usually has, so the
    // closed folder needs this guard.
    WithoutDacOverride asUser;
    ASSERT_TRUE(asUser.active);
    struct Case {
        std::string name;
        ULONG problem;
        const char *reason; // nullptr: none
    } cases[] = {
        {"missing.txt", IDS_CANNOT_FIND, nullptr},
        {"closed/inside.txt", IDS_CANNOT_ACCESS, "Permission denied"},
        {"closed/missing.txt", IDS_CANNOT_ACCESS, "Permission denied"},
        {std::string(300, 'c'), IDS_CANNOT_ACCESS, "File name too long"},
        {"sub/" + std::string(300, 'c') + "/x", IDS_CANNOT_ACCESS, "File name too long"},
        {"file.txt/x", IDS_CANNOT_ACCESS, "Not a directory"},
        {"file.txt", 0, nullptr},
    };
    for (const Case &c : cases) {
        std::string buffer(4096, '\0');
        buffer.replace(0, c.name.size(), c.name);
        EXPECT_EQ(fullFileName(buffer.data(), 4096), c.problem) << c.name;
        EXPECT_EQ(std::string(buffer.c_str()), here + "/" + c.name) << c.name;
        // A name not found has a problem but no reason. The last case follows a failing one, so a
        // reason left from the call before would show.
        PCSZ reason = fullFileNameReason();
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr) << c.name << ": " << reason;
        else
            EXPECT_STREQ(reason, c.reason) << c.name;
    }
    // Without search permission the entries inside could not be removed either.
    chmod((dir.path() + "/closed").c_str(), 0755);
}

} // namespace
