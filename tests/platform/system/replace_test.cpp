// Replacing a file: what a kill in the middle leaves, targets the user may
// not write (and those whose mode grants no write bit, root or not), hard
// links and directories that take no new file (written in place), what a
// size limit, a full file system and a write failing part way leave of the
// old text, and the named temporary file where unnamed ones are refused.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/system/replace.h"
#include "tests/engine/testkit.h"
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

// The two targets written in place, each made in a directory of its own
// under `dir` with the old text: a file with a second name (outside that
// directory), and a writable file in a directory that takes no new file.
enum InPlaceTarget { HARD_LINKED, CLOSED_DIRECTORY };

struct InPlaceFile {
    std::string name, other; // `other`: the second name, or empty
    std::string directory;
};

InPlaceFile makeInPlaceTarget(InPlaceTarget kind, const std::string &dir, const std::string &old)
{
    InPlaceFile file;
    file.directory = dir + (kind == HARD_LINKED ? "/linked" : "/closed");
    mkdir(file.directory.c_str(), 0755);
    file.name = file.directory + "/old.txt";
    FILE *out = std::fopen(file.name.c_str(), "wb");
    std::fwrite(old.data(), 1, old.size(), out);
    std::fclose(out);
    if (kind == HARD_LINKED) {
        file.other = dir + "/other.txt";
        link(file.name.c_str(), file.other.c_str());
    } else {
        chmod(file.directory.c_str(), 0555);
    }
    return file;
}

const char *targetName(InPlaceTarget kind)
{
    return kind == HARD_LINKED ? "hard-linked file" : "file in a directory that takes no new file";
}

// What one replaceFile in a child process gave back.
struct ChildSave {
    int error = -1;
    bool oldTextLost = false;
};

// Runs replaceFile(`name`, `text`) in a child process under a file-size
// limit of `limit` bytes, SIGXFSZ ignored as the programs ignore it, and
// without the permission override where the test runs as root (so that a
// directory's mode means something).
ChildSave saveInChild(const std::string &name, const std::string &text, rlim_t limit)
{
    pid_t child = fork();
    if (child == 0) {
        WithoutDacOverride dropped;
        if (!dropped.active) _exit(254);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(253);
        bool lost = false;
        int error =
            replaceFile(name.c_str(), text.data(), text.size(), REPLACE_OR_WRITE_IN_PLACE, 0666, &lost);
        _exit(lost ? 255 : error);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ChildSave result;
    if (!WIFEXITED(status)) return result;
    int code = WEXITSTATUS(status);
    result.oldTextLost = code == 255;
    result.error = code == 255 ? 0 : code;
    return result;
}

// A save larger than the file-size limit allows (ulimit -f) onto a file
// written in place is refused before a byte of it changes: the space is
// reserved first.
TEST_F(ReplaceTest, ASizeLimitLeavesAFileWrittenInPlaceAsItWas)
{
    const std::string old(1200, 'o');
    std::string text;
    while (text.size() < 118 * 1024) text += "a line of the composite, " + std::to_string(text.size()) + "\n";
    for (InPlaceTarget kind : {HARD_LINKED, CLOSED_DIRECTORY}) {
        SCOPED_TRACE(targetName(kind));
        TempDir here;
        InPlaceFile file = makeInPlaceTarget(kind, here.path(), old);
        ino_t before = inodeOf(file.name);
        ChildSave saved = saveInChild(file.name, text, 50 * 1024);
        ASSERT_NE(saved.error, 254) << "cannot give up the permission override";
        EXPECT_EQ(saved.error, EFBIG);
        EXPECT_FALSE(saved.oldTextLost);
        EXPECT_EQ(readAll(file.name), old);
        if (!file.other.empty()) {
            EXPECT_EQ(readAll(file.other), old);
        }
        EXPECT_EQ(inodeOf(file.name), before);
        chmod(file.directory.c_str(), 0755);
        EXPECT_EQ(namesIn(file.directory), std::vector<std::string>{"old.txt"});

        // Within the limit the same target takes the new text in place.
        chmod(file.directory.c_str(), kind == CLOSED_DIRECTORY ? 0555 : 0755);
        saved = saveInChild(file.name, text, 1 << 20);
        EXPECT_EQ(saved.error, 0);
        EXPECT_EQ(readAll(file.name), text);
        if (!file.other.empty()) {
            EXPECT_EQ(readAll(file.other), text);
        }
        EXPECT_EQ(inodeOf(file.name), before);
        chmod(file.directory.c_str(), 0755);
    }
}

// A small file system of its own, mounted for the test (which needs the
// privilege to mount, as CI has), unmounted when the test ends.
class FullFileSystemTest : public ReplaceTest {
  protected:
    std::string mountPoint;
    bool mounted = false;
    void SetUp() override
    {
        mountPoint = dir.path() + "/small";
        ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted) {
            chmod((mountPoint + "/closed").c_str(), 0755);
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        ReplaceTest::TearDown();
    }
};

// The space a save needs is reserved before a byte changes, so a full disk
// refuses it with the old text in place, under each of its names.
TEST_F(FullFileSystemTest, AFullFileSystemLeavesAFileWrittenInPlaceAsItWas)
{
    const std::string text(256 * 1024, 'n');
    for (InPlaceTarget kind : {HARD_LINKED, CLOSED_DIRECTORY}) {
        SCOPED_TRACE(targetName(kind));
        InPlaceFile file = makeInPlaceTarget(kind, mountPoint, "old\n");
        bool lost = true;
        int error;
        {
            WithoutDacOverride dropped;
            ASSERT_TRUE(dropped.active) << "cannot give up the permission override";
            error = replaceFile(file.name.c_str(), text.data(), text.size(), REPLACE_OR_WRITE_IN_PLACE, 0666,
                                &lost);
        }
        EXPECT_EQ(error, ENOSPC);
        EXPECT_FALSE(lost);
        EXPECT_EQ(readAll(file.name), "old\n");
        if (!file.other.empty()) {
            EXPECT_EQ(readAll(file.other), "old\n");
        }
        chmod(file.directory.c_str(), 0755);
        EXPECT_EQ(namesIn(file.directory), std::vector<std::string>{"old.txt"});
    }
}

// A write that fails part way, after bytes of the old text were overwritten:
// the old text is written back and cut to its old length. Only when writing
// it back fails too is it lost, and the caller is told so.
TEST_F(ReplaceTest, AWriteFailingPartWayLeavesTheOldTextOrSaysItIsLost)
{
    const std::string old = "the old text, " + std::string(3000, 'o') + "\n";
    struct Case {
        const char *name;
        InPlaceTarget kind;
        std::string text;
        long long failAfter;
        bool once;
        int error;
    } cases[] = {
        {"longer text, fails past the old end", HARD_LINKED, std::string(8000, 'n'), 5000, true, EIO},
        {"longer text, fails inside the old text", HARD_LINKED, std::string(8000, 'n'), 100, true, EIO},
        {"shorter text, fails before the cut", HARD_LINKED, std::string(2000, 'n'), 1000, true, ENOSPC},
        {"fails on the first byte", HARD_LINKED, std::string(8000, 'n'), 0, true, EIO},
        {"closed directory", CLOSED_DIRECTORY, std::string(5000, 'n'), 4096, true, EIO},
        {"writing back fails too", HARD_LINKED, std::string(8000, 'n'), 100, false, EIO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        InPlaceFile file = makeInPlaceTarget(c.kind, here.path(), old);
        bool lost = false;
        int error;
        {
            WithoutDacOverride dropped;
            ASSERT_TRUE(dropped.active) << "cannot give up the permission override";
            replaceWriteFault = {c.failAfter, c.error, c.once};
            error = replaceFile(file.name.c_str(), c.text.data(), c.text.size(), REPLACE_OR_WRITE_IN_PLACE,
                                0666, &lost);
            replaceWriteFault = ReplaceWriteFault();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lost, !c.once);
        if (c.once) {
            EXPECT_EQ(readAll(file.name), old);
            if (!file.other.empty()) {
                EXPECT_EQ(readAll(file.other), old);
            }
        } else {
            EXPECT_NE(readAll(file.name), old) << "the fault did not reach the write back";
        }
        chmod(file.directory.c_str(), 0755);
        EXPECT_EQ(namesIn(file.directory), std::vector<std::string>{"old.txt"});
    }

    // The atomic replacement meets the same fault with the old file untouched.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        replaceWithoutUnnamedFiles = named;
        TempDir here;
        const std::string target = here.write("old.txt", old);
        bool lost = true;
        replaceWriteFault = {100, EIO, true};
        EXPECT_EQ(replaceFile(target.c_str(), std::string(8000, 'n').data(), 8000, REPLACE_OR_WRITE_IN_PLACE,
                              0666, &lost),
                  EIO);
        replaceWriteFault = ReplaceWriteFault();
        EXPECT_FALSE(lost);
        EXPECT_EQ(readAll(target), old);
        EXPECT_EQ(namesIn(here.path()), std::vector<std::string>{"old.txt"});
    }
}

// Written in place, the new text may be longer, shorter or empty: the file
// ends where the new text ends.
TEST_F(ReplaceTest, AFileWrittenInPlaceEndsWhereTheNewTextEnds)
{
    for (const std::string &text : {std::string(10000, 'l'), std::string("short\n"), std::string()}) {
        SCOPED_TRACE(text.size());
        TempDir here;
        InPlaceFile file = makeInPlaceTarget(HARD_LINKED, here.path(), std::string(3000, 'o'));
        ASSERT_EQ(replaceFile(file.name.c_str(), text.data(), text.size()), 0);
        EXPECT_EQ(readAll(file.name), text);
        EXPECT_EQ(readAll(file.other), text);
    }
}

// A mode with no write bit says "do not change this file". Root may open
// any file for writing, so the mode itself is asked: the file is refused,
// whoever saves (CI runs the tests as root).
TEST_F(ReplaceTest, AFileWhoseModeGrantsNoWriteBitIsRefusedEvenForRoot)
{
    for (mode_t mode : {0444, 0400, 0555, 0000}) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (linked ? " with a second name" : ""));
            TempDir here;
            const std::string target = here.write("locked.txt", "kept\n");
            if (linked) {
                ASSERT_EQ(link(target.c_str(), (here.path() + "/other.txt").c_str()), 0);
            }
            ASSERT_EQ(chmod(target.c_str(), mode), 0);
            ino_t before = inodeOf(target);
            std::vector<std::string> names = namesIn(here.path());
            for (ReplaceWay way : {REPLACE_OR_WRITE_IN_PLACE, REPLACE_ONLY}) {
                EXPECT_EQ(replaceFile(target.c_str(), "new\n", 4, way), EACCES);
                EXPECT_EQ(readAll(target), "kept\n");
                EXPECT_EQ(inodeOf(target), before);
                EXPECT_EQ(modeOf(target), mode);
                EXPECT_EQ(namesIn(here.path()), names);
            }
        }
    }
    // One write bit is enough for its holder.
    const std::string writable = dir.write("mine.txt", "old\n");
    ASSERT_EQ(chmod(writable.c_str(), 0644), 0);
    EXPECT_EQ(replaceFile(writable.c_str(), "new\n", 4), 0);
    EXPECT_EQ(readAll(writable), "new\n");
}

} // namespace
