// Full names, path information, the current directory and system values.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/dos.h"
#include "tests/engine/testkit.h"

namespace {

// Runs with the current directory set to a temporary one, and puts the old back.
class FullNameTest : public ::testing::Test {
  protected:
    TempDir dir;
    // enterDirectory fills both: here is the prefix that expected names are built on, saved the
    // directory TearDown goes back to.
    std::string here, saved;
    void SetUp() override
    {
        // One level below the temporary root, so that ".." from the current directory has a known
        // parent and dir.write("work/...") puts files where relative names look.
        mkdir((dir.path() + "/work").c_str(), 0755);
        ASSERT_NO_FATAL_FAILURE(enterDirectory(dir.path() + "/work", &saved, &here));
    }
    void TearDown() override { ASSERT_EQ(chdir(saved.c_str()), 0); }
    // A failed call comes back as its code in angle brackets. A full name starts with a slash, so
    // a failure can never equal an expected name and shows up as a mismatch in the case tables.
    // size counts the NUL as well.
    std::string fullName(const std::string &name, APIRET *result = nullptr, ULONG size = 4096)
    {
        std::string buffer(size, '\0');
        APIRET got = DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, buffer.data(), size);
        if (result != nullptr) *result = got;
        return got == NO_ERROR ? std::string(buffer.c_str()) : "<" + std::to_string(got) + ">";
    }
};

// ".." climbs as the system climbs: through a symbolic link to the parent
// of its target. What does not exist is taken lexically; components no ".."
// climbs out of keep their names.
TEST_F(FullNameTest, DotDotAfterASymbolicLinkLeadsToTheParentOfItsTarget)
{
    // real/sub is the target of link, so "link/.." is real for the system but the current
    // directory for a lexical reading. With a file f in both places, either answer names something
    // that exists.
    mkdir((here + "/real").c_str(), 0755);
    mkdir((here + "/real/sub").c_str(), 0755);
    dir.write("work/real/f", "REAL\n");
    dir.write("work/f", "LEXICAL\n");
    dir.write("work/plain", "x");
    ASSERT_EQ(symlink("real/sub", (here + "/link").c_str()), 0);
    // Leads from real/sub back to the current directory. link/home/link/../../f thus goes to
    // real/sub, back here, to real/sub again, then up to real and up to here, which gives here/f.
    ASSERT_EQ(symlink(here.c_str(), (here + "/real/sub/home").c_str()), 0); // absolute
    ASSERT_EQ(symlink("nowhere", (here + "/dangling").c_str()), 0);
    struct Case {
        std::string name, full;
    } cases[] = {
        {"link/../f", here + "/real/f"},
        {here + "/link/../f", here + "/real/f"},
        {"link/..", here + "/real"},
        {"link/../..", here},
        {"link/./../f/", here + "/real/f"},
        {"link/home/link/../../f", here + "/f"},
        {"link/../new/file", here + "/real/new/file"},
        // The part that exists as the system reaches it, then lexically.
        {"link/new/../../f", here + "/real/f"},
        {"link/new/../f", here + "/real/sub/f"},
        {"link/f", here + "/link/f"}, // no ".." climbs out of the link: it stays
        {"link", here + "/link"},
        {"missing/../f", here + "/f"}, // nothing to follow: lexically
        {"dangling/../f", here + "/f"},
        {"plain/../f", here + "/f"},           // not a directory
        {"missing/../link/../f", here + "/f"}, // after a part that does not exist, lexically
    };
    for (const Case &c : cases) EXPECT_EQ(fullName(c.name), c.full) << c.name;
}

TEST_F(FullNameTest, NamesAreMadeAbsoluteAndNormalisedLexically)
{
    std::string parent = here.substr(0, here.rfind('/'));
    // Empty components, "." and trailing slashes vanish, and ".." at the root stays at the root. A
    // colon has no special meaning, so "a:" is an ordinary file name and not a drive.
    struct Case {
        std::string name, full;
    } cases[] = {
        {"file.txt", here + "/file.txt"},
        {"does/not/exist", here + "/does/not/exist"},
        {".", here},
        {"./", here},
        {"..", parent},
        {"../work/./x/../y", here + "/y"},
        {"/", "/"},
        {"//usr///lib//", "/usr/lib"},
        {"/..", "/"},
        {"/../../etc/./", "/etc"},
        {"/a/b/c/../../d", "/a/d"},
        {"name with space \xC3\xA4", here + "/name with space \xC3\xA4"},
        {"a:", here + "/a:"},
    };
    for (const Case &c : cases) EXPECT_EQ(fullName(c.name), c.full) << c.name;
}

TEST_F(FullNameTest, EmptyNamesAndResultsThatDoNotFitFail)
{
    APIRET result;
    fullName("", &result);
    EXPECT_EQ(result, (APIRET)ERROR_INVALID_NAME);
    std::string exact = "/" + std::string(10, 'x'); // 11 characters and the NUL
    EXPECT_EQ(fullName(exact, &result, 12), exact);
    fullName(exact, &result, 11);
    EXPECT_EQ(result, (APIRET)ERROR_BUFFER_OVERFLOW);
    fullName("/" + std::string(5000, 'y'), &result);
    EXPECT_EQ(result, (APIRET)ERROR_BUFFER_OVERFLOW);
}

TEST_F(FullNameTest, FullNameCanBeWrittenOverItsOwnName)
{
    // The result is longer than the name it replaces, so the call must be done with the name
    // before it writes there. sub does not exist, which makes ".." lexical.
    char buffer[4096] = "sub/../other";
    ASSERT_EQ(DosQueryPathInfo(buffer, FIL_QUERYFULLNAME, buffer, sizeof buffer), (APIRET)NO_ERROR);
    EXPECT_EQ(std::string(buffer), here + "/other");
}

TEST_F(FullNameTest, StandardInformationTellsDirectoriesFromFilesAndFailsForMissingNames)
{
    dir.write("work/f.txt", "12345");
    FILESTATUS3 info;
    ASSERT_EQ(DosQueryPathInfo((here + "/f.txt").c_str(), FIL_STANDARD, &info, sizeof info),
              (APIRET)NO_ERROR);
    EXPECT_EQ(info.attrFile & FILE_DIRECTORY, 0u);
    EXPECT_EQ(info.cbFile, 5u);
    ASSERT_EQ(DosQueryPathInfo(here.c_str(), FIL_STANDARD, &info, sizeof info), (APIRET)NO_ERROR);
    EXPECT_NE(info.attrFile & FILE_DIRECTORY, 0u);
    ASSERT_EQ(DosQueryPathInfo("/", FIL_STANDARD, &info, sizeof info), (APIRET)NO_ERROR);
    EXPECT_NE(info.attrFile & FILE_DIRECTORY, 0u);
    EXPECT_EQ(DosQueryPathInfo((here + "/missing").c_str(), FIL_STANDARD, &info, sizeof info),
              (APIRET)ERROR_FILE_NOT_FOUND);
    // A file used as a folder gives the same code as a missing name.
    EXPECT_EQ(DosQueryPathInfo((here + "/f.txt/below").c_str(), FIL_STANDARD, &info, sizeof info),
              (APIRET)ERROR_FILE_NOT_FOUND);
    // An empty name is ERROR_FILE_NOT_FOUND at this level, but ERROR_INVALID_NAME when the full
    // name is asked for.
    EXPECT_EQ(DosQueryPathInfo("", FIL_STANDARD, &info, sizeof info), (APIRET)ERROR_FILE_NOT_FOUND);
}

TEST_F(FullNameTest, CurrentDirectoryIsGivenWithoutItsLeadingSlash)
{
    char buffer[4096];
    ULONG size = sizeof buffer;
    ASSERT_EQ(DosQueryCurrentDir(0, buffer, &size), (APIRET)NO_ERROR);
    EXPECT_EQ("/" + std::string(buffer), here);
    size = 3;
    EXPECT_EQ(DosQueryCurrentDir(0, buffer, &size), (APIRET)ERROR_BUFFER_OVERFLOW);
    // Dropping the slash saves one byte and the NUL adds one: for "/tmp/ab" that is 6 characters
    // and the NUL, 7 in all, the length of the name with its slash.
    EXPECT_EQ(size, (ULONG)here.size()); // what it needs, with the NUL
    // The root is nothing but the dropped slash, so its name comes back empty. TearDown leaves the
    // root again.
    ASSERT_EQ(chdir("/"), 0);
    size = sizeof buffer;
    ASSERT_EQ(DosQueryCurrentDir(0, buffer, &size), (APIRET)NO_ERROR);
    EXPECT_STREQ(buffer, "");
    ULONG disk = 9, map = 9;
    EXPECT_EQ(DosQueryCurrentDisk(&disk, &map), (APIRET)NO_ERROR);
    EXPECT_EQ(disk, 0u);
    EXPECT_EQ(map, 0u);
}

TEST(SystemValues, MaximumPathLengthAndPageSize)
{
    // The call fills one ULONG for each value from the first index to the last. The page size
    // comes second here, so room for a single ULONG is too small for the range; index 0 is
    // refused.
    ULONG values[2] = {0, 0};
    ASSERT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, values, sizeof(ULONG)),
              (APIRET)NO_ERROR);
    EXPECT_EQ(values[0], 4096u);
    ASSERT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_PAGE_SIZE, values, sizeof values), (APIRET)NO_ERROR);
    EXPECT_EQ(values[1], 4096u);
    EXPECT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_PAGE_SIZE, values, sizeof(ULONG)),
              (APIRET)ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(0, 0, values, sizeof values), (APIRET)ERROR_INVALID_PARAMETER);
}

} // namespace
