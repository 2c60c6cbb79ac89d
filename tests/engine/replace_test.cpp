// Replacing a file: what a kill in the middle leaves, targets the user may
// not write, hard links and directories that take no new file (written in
// place), and the named temporary file where unnamed ones are refused.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/system/replace.h"
#include "testkit.h"
#include "tests/app/without_dac_override.h"

namespace {

std::vector<std::string> namesIn(const std::string &directory)
{
    std::vector<std::string> names;
    DIR *dir = opendir(directory.c_str());
    while (dirent *entry = dir ? readdir(dir) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    if (dir) closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

ino_t inodeOf(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

mode_t modeOf(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Whether process `pid` has a file open in `directory` other than `except`:
// the temporary file of a save in progress (an unnamed one shows as
// "DIR/#INODE (deleted)").
bool writesInto(pid_t pid, const std::string &directory, const std::string &except)
{
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string &fd : namesIn(fds)) {
        char link[PATH_MAX];
        ssize_t n = readlink((fds + "/" + fd).c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        std::string target(link, (size_t)n);
        if (target.compare(0, directory.size() + 1, directory + "/") == 0 && target != except) return true;
    }
    return false;
}

class ReplaceTest : public ::testing::Test {
  protected:
    TempDir dir;
    void TearDown() override { replaceWithoutUnnamedFiles = false; }
};

// A save killed while it writes leaves the old file and nothing beside it.
TEST_F(ReplaceTest, AKillDuringTheWriteLeavesTheOldFileAndNothingElse)
{
    const std::string target = dir.write("old.txt", "the old text\n");
    const std::string text(32 << 20, 'n'); // made before the fork: the child only writes
    int killedMidSave = 0;
    for (int round = 0; round < 3; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(replaceFile(target.c_str(), text.data(), text.size()) == 0 ? 0 : 1);
        bool seen = false;
        for (int wait = 0; wait < 20000 && !seen; ++wait) {
            seen = writesInto(child, dir.path(), target);
            if (!seen) {
                if (waitpid(child, nullptr, WNOHANG) == child) break; // done before it was seen
                usleep(200);
            }
        }
        if (seen) {
            kill(child, SIGKILL);
            killedMidSave++;
        }
        waitpid(child, nullptr, 0);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.txt"});
        std::string after = readAll(target);
        EXPECT_TRUE(after == "the old text\n" || after == text) << after.size() << " bytes";
        dir.write("old.txt", "the old text\n");
    }
    EXPECT_GT(killedMidSave, 0) << "no save was caught in the middle";
}

// A rename asks only the directory; the file's own permission is what
// decides, as when the file is opened for writing.
TEST_F(ReplaceTest, AFileTheUserMayNotWriteIsRefused)
{
    const std::string target = dir.write("locked.txt", "kept\n");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ino_t before = inodeOf(target);
    WithoutDacOverride dropped;
    if (!dropped.active) GTEST_SKIP() << "cannot give up the permission override";
    for (ReplaceWay way : {REPLACE_OR_WRITE_IN_PLACE, REPLACE_ONLY}) {
        EXPECT_EQ(replaceFile(target.c_str(), "new\n", 4, way), EACCES);
        EXPECT_EQ(readAll(target), "kept\n");
        EXPECT_EQ(inodeOf(target), before);
        EXPECT_EQ(modeOf(target), 0444u);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"locked.txt"});
    }
}

// Every name of a file with several hard links sees the new text.
TEST_F(ReplaceTest, AFileWithSeveralHardLinksIsWrittenInPlace)
{
    const std::string target = dir.write("one.txt", "the old text, longer than the new\n");
    const std::string other = dir.path() + "/two.txt";
    ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ino_t before = inodeOf(target);
    ASSERT_EQ(replaceFile(target.c_str(), "new\n", 4), 0);
    EXPECT_EQ(readAll(target), "new\n");
    EXPECT_EQ(readAll(other), "new\n");
    EXPECT_EQ(inodeOf(target), before);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"one.txt", "two.txt"}));

    // Only the atomic way: this name gets a new file, the other keeps the old.
    ASSERT_EQ(replaceFile(target.c_str(), "third\n", 6, REPLACE_ONLY), 0);
    EXPECT_EQ(readAll(target), "third\n");
    EXPECT_EQ(readAll(other), "new\n");
    EXPECT_NE(inodeOf(target), before);
}

// No temporary file can be made in a read-only directory: a writable file
// there is written in place; a new file cannot be made at all.
TEST_F(ReplaceTest, AWritableFileInADirectoryThatTakesNoNewFileIsWrittenInPlace)
{
    const std::string closed = dir.path() + "/closed";
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    const std::string target = dir.write("closed/file.txt", "the old text\n");
    ino_t before = inodeOf(target);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    {
        WithoutDacOverride dropped;
        if (!dropped.active) {
            chmod(closed.c_str(), 0755);
            GTEST_SKIP() << "cannot give up the permission override";
        }
        EXPECT_EQ(replaceFile(target.c_str(), "in place\n", 9, REPLACE_ONLY), EACCES);
        EXPECT_EQ(readAll(target), "the old text\n");
        EXPECT_EQ(replaceFile(target.c_str(), "in place\n", 9), 0);
        EXPECT_EQ(replaceFile((closed + "/new.txt").c_str(), "x", 1), EACCES);
    }
    chmod(closed.c_str(), 0755);
    EXPECT_EQ(readAll(target), "in place\n");
    EXPECT_EQ(inodeOf(target), before);
    EXPECT_EQ(namesIn(closed), std::vector<std::string>{"file.txt"});
}

// Where the file system refuses unnamed files a named temporary file does
// the same work, and is removed when the write fails.
TEST_F(ReplaceTest, BothTemporaryFilesReplaceAndLeaveNothingOnFailure)
{
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        replaceWithoutUnnamedFiles = named;
        const std::string target = dir.write("file.txt", "old\n");
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        ino_t before = inodeOf(target);
        ASSERT_EQ(replaceFile(target.c_str(), "new\n", 4), 0);
        EXPECT_EQ(readAll(target), "new\n");
        EXPECT_NE(inodeOf(target), before);
        EXPECT_EQ(modeOf(target), 0604u);

        mode_t mask = umask(022);
        const std::string created = dir.path() + "/created.txt";
        ASSERT_EQ(replaceFile(created.c_str(), "c", 1), 0);
        EXPECT_EQ(modeOf(created), 0644u);
        unlink(created.c_str());
        ASSERT_EQ(replaceFile(created.c_str(), "c", 1, REPLACE_OR_WRITE_IN_PLACE, 0600), 0);
        EXPECT_EQ(modeOf(created), 0600u);
        unlink(created.c_str());
        umask(mask);

        // A write past the file-size limit fails with EFBIG (the signal
        // ignored, as the programs do) and leaves the old file alone.
        std::string big(64 * 1024, 'b');
        struct rlimit old, small;
        getrlimit(RLIMIT_FSIZE, &old);
        small = {16 * 1024, old.rlim_max};
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        int error = replaceFile(target.c_str(), big.data(), big.size());
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(readAll(target), "new\n");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"file.txt"});
        unlink(target.c_str());
    }
}

} // namespace
