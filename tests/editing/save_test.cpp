// Saving the composite: the dialog's starting name (none for a File B that
// is no file), the bytes written, the edited state and exit status, atomic
// replacement (permissions, symbolic links, File B's text in memory),
// failures that leave the old file as it was and say so, and read-only
// files refused whoever saves.
#include "tests/editing/editfixture.h"
#include "tests/app/without_dac_override.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "editing/editing.h"
#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/worker.h"
#include "platform/system/replace.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/window.h"

namespace {

std::vector<std::string> directoryNames(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class SaveTest : public EditTest {};

TEST_F(SaveTest, TheDialogStartsOnFileBAndCancelChangesNothing)
{
    compare("a\n", "b\n");
    command(CMD_DELETE); // edited
    command(CMD_SAVE_COMPOSITE);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(saveOffered, pathB);
    EXPECT_TRUE(compositeEdited);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(readFile(pathB), "b\n");
}

// File B's title may show a label (under git difftool a repository path);
// the dialog still starts on the file's real full name.
TEST_F(SaveTest, TheDialogOffersFileBsRealNameNeverItsLabel)
{
    setFileLabel(0, "a/src/x.txt");
    setFileLabel(1, "b/src/x.txt");
    bindFileLabel(0, pathA.c_str());
    bindFileLabel(1, pathB.c_str());
    compare("a\n", "b\n");
    command(CMD_SHOW_FILE_B);
    EXPECT_EQ(windowText(hwndTitle), "b/src/x.txt");
    command(CMD_SHOW_COMPOSITE);
    command(CMD_SAVE_COMPOSITE);
    setFileLabel(0, nullptr);
    setFileLabel(1, nullptr);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(saveOffered, pathB);
}

TEST_F(SaveTest, SavedBytesAreTheCompositeLinesAndNothingAfter)
{
    struct Case {
        const char *name;
        std::string textA, textB;
        bool deleteAll;
        std::string saved;
    } cases[] = {
        // Each line keeps its own end; no end byte follows the last line.
        {"mixed line ends", "one\r\ntwo\r\n", "one\r\nb\n", false, "one\r\ntwo\r\nb\n"},
        // File A's last line has no line feed and File B's line follows:
        // two lines saved, not one; the last line keeps having none.
        {"last line without line feed", "a1\nlast", "a1\nb", false, "a1\nlast\nb"},
        {"empty composite", "a\n", "b\n", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare(c.textA, c.textB);
        if (c.deleteAll) {
            command(CMD_MARK_ALL);
            command(CMD_DELETE);
        }
        saveAnswer = tempDir + "/saved.txt";
        command(CMD_SAVE_COMPOSITE);
        EXPECT_EQ(readFile(saveAnswer), c.saved);
        EXPECT_TRUE(boxesSeen.empty());
        EXPECT_EQ(exitStatus, 1);
        EXPECT_FALSE(compositeEdited);
    }
}

TEST_F(SaveTest, AfterASaveClosingAsksNothingAndTheLabelIsNoLongerEdited)
{
    compare("a\nb\n", "a\nc\n");
    markFlag[compositeNext[0]] = -1;
    markedCount = 1;
    command(CMD_DELETE);
    saveAnswer = tempDir + "/saved.txt";
    command(CMD_SAVE_COMPOSITE);
    EXPECT_EQ(readFile(saveAnswer), "b\nc\n");
    EXPECT_EQ(windowText(hwndTitle), "Composite");
    command(CMD_SAVE_COMPOSITE); // a second save: the status stays 1
    EXPECT_EQ(exitStatus, 1);
    WinSendMsg(client, WM_CLOSE, 0, 0);
    process();
    EXPECT_TRUE(boxesSeen.empty());
}

TEST_F(SaveTest, SavingOverFileBReplacesItOnDiskButNotInMemory)
{
    compare("kept\nfrom A\n", "kept\nfrom B\n");
    command(CMD_MARK_ALL);
    command(CMD_DELETE);
    setClipboardText("pasted\n");
    command(CMD_PASTE);
    std::vector<std::string> fileB;
    for (LONG line = lineCount[0] + 1; line <= totalLines; ++line) fileB.push_back(lineText(line));
    saveAnswer = pathB;
    command(CMD_SAVE_COMPOSITE);
    EXPECT_EQ(readFile(pathB), "pasted\n");
    std::vector<std::string> after;
    for (LONG line = lineCount[0] + 1; line <= totalLines; ++line) after.push_back(lineText(line));
    EXPECT_EQ(after, (std::vector<std::string>{"kept\n", "from B\n"}));
    EXPECT_EQ(after, fileB);
}

TEST_F(SaveTest, AReplacedFileKeepsItsPermissionsAndASymbolicLinkStays)
{
    const std::string dir = tempDir + "/links";
    std::filesystem::create_directory(dir);
    const std::string target = dir + "/target.txt", link = dir + "/link.txt";
    writeFileBytes(target, "old text\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // Run as root the test can give the file another owner, which the new
    // file keeps too.
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(target.c_str(), 12345, 12346), 0);
    }
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);

    ASSERT_EQ(replaceFile(link.c_str(), "new\n", 4), 0);
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile(target), "new\n");
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 12345u);
        EXPECT_EQ(info.st_gid, 12346u);
    }
    // No temporary file is left beside it.
    EXPECT_EQ(directoryNames(dir), (std::vector<std::string>{"link.txt", "target.txt"}));

    // A link to a file that does not exist yet creates that file.
    const std::string dangling = dir + "/dangling.txt";
    ASSERT_EQ(symlink("created.txt", dangling.c_str()), 0);
    ASSERT_EQ(replaceFile(dangling.c_str(), "made", 4), 0);
    EXPECT_EQ(readFile(dir + "/created.txt"), "made");
    ASSERT_EQ(lstat(dangling.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A save that cannot be completed shows the file's name and the system's
// reason, leaves the old file and its directory as they were, and keeps the
// edited state and the exit status.
TEST_F(SaveTest, FailedSavesLeaveTheOldFileAndSayWhy)
{
    enum Kind {
        READ_ONLY_FILE,
        READ_ONLY_DIRECTORY,
        NO_DIRECTORY,
        FILE_TOO_LARGE,
        FULL_FILE_SYSTEM,
        READ_ONLY_MOUNT,
        FIFO
    };
    struct Case {
        Kind kind;
        const char *name;
        const char *reason;
    } cases[] = {
        // A rename would replace it: only the directory is asked.
        {READ_ONLY_FILE, "read-only file", "Permission denied"},
        // A new file in it (an existing writable one is written in place).
        {READ_ONLY_DIRECTORY, "read-only directory", "Permission denied"},
        {NO_DIRECTORY, "no such directory", "No such file or directory"},
        {FILE_TOO_LARGE, "write refused part way", "File too large"},
        {FULL_FILE_SYSTEM, "full file system", "No space left on device"},
        {READ_ONLY_MOUNT, "read-only file system", "Read-only file system"},
        {FIFO, "not a regular file", "not a regular file"},
    };
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big += "a fairly long line of composite text number " + std::to_string(i) + "\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare(big, "b\n");
        command(CMD_DELETE); // edited
        boxesSeen.clear();
        exitStatus = 0;
        const std::string dir = tempDir + "/target";
        std::filesystem::create_directory(dir);
        std::string path = dir + "/old.txt";
        bool mounted = false;
        if (c.kind == FULL_FILE_SYSTEM || c.kind == READ_ONLY_MOUNT) {
            if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
                std::printf("[  SKIPPED ] %s: no tmpfs mount here (%s)\n", c.name, std::strerror(errno));
                continue;
            }
            mounted = true;
        }
        bool oldFile = c.kind != NO_DIRECTORY && c.kind != FIFO && c.kind != READ_ONLY_DIRECTORY;
        if (oldFile) writeFileBytes(path, "the old text\n");
        if (c.kind == READ_ONLY_FILE) chmod(path.c_str(), 0444);
        if (c.kind == READ_ONLY_MOUNT) {
            ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        if (c.kind == READ_ONLY_DIRECTORY) chmod(dir.c_str(), 0555);
        if (c.kind == NO_DIRECTORY) path = tempDir + "/missing/old.txt";
        if (c.kind == FIFO) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        std::vector<std::string> namesBefore = directoryNames(dir);

        saveAnswer = path;
        {
            WithoutDacOverride dropped;
            struct rlimit oldLimit;
            getrlimit(RLIMIT_FSIZE, &oldLimit);
            void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
            if (c.kind == FILE_TOO_LARGE) {
                struct rlimit small = {4096, oldLimit.rlim_max};
                setrlimit(RLIMIT_FSIZE, &small);
            }
            command(CMD_SAVE_COMPOSITE);
            setrlimit(RLIMIT_FSIZE, &oldLimit);
            signal(SIGXFSZ, oldHandler);
        }

        ASSERT_EQ(boxesSeen.size(), 1u);
        EXPECT_EQ(boxesSeen[0].caption, "Problem");
        EXPECT_NE(boxesSeen[0].text.find(path), std::string::npos) << boxesSeen[0].text;
        EXPECT_NE(boxesSeen[0].text.find(c.reason), std::string::npos) << boxesSeen[0].text;
        EXPECT_TRUE(compositeEdited);
        EXPECT_EQ(exitStatus, 0);
        if (c.kind != NO_DIRECTORY) {
            EXPECT_EQ(directoryNames(dir), namesBefore); // no temporary file left
            if (oldFile) {
                EXPECT_EQ(readFile(path), "the old text\n");
            }
        }
        chmod(dir.c_str(), 0755);
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
        std::filesystem::remove_all(dir);
    }
}

// A file written in place (it has a second name here) whose write fails part
// way gets its old text back, and the message says so; when even that
// fails, the message says the file may now hold part of the composite. A
// file that did not exist has no old text to speak of.
TEST_F(SaveTest, AFailedSaveSaysWhetherTheOldTextIsIntact)
{
    struct Case {
        const char *name;
        bool existing;
        bool faultStays; // the write back fails too
        const char *says;
    } cases[] = {
        {"old text written back", true, false, ": Input/output error. The file keeps its old text."},
        {"old text lost", true, true,
         ": Input/output error. Its old text could not be written back: the file may hold part of the "
         "composite. Save the composite to another file."},
        {"no old file", false, false, ": Input/output error"},
    };
    std::string big;
    for (int i = 0; i < 500; ++i) big += "composite line " + std::to_string(i) + "\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare(big, "b\n");
        command(CMD_DELETE); // edited
        boxesSeen.clear();
        const std::string target = tempDir + "/linked.txt", other = tempDir + "/other-name.txt";
        std::remove(target.c_str());
        std::remove(other.c_str());
        if (c.existing) {
            writeFileBytes(target, "the old text\n");
            ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
        }
        saveAnswer = target;
        replaceWriteFault = {1000, EIO, !c.faultStays};
        command(CMD_SAVE_COMPOSITE);
        replaceWriteFault = ReplaceWriteFault();
        ASSERT_EQ(boxesSeen.size(), 1u);
        const std::string &text = boxesSeen[0].text;
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.says)), c.says) << text;
        EXPECT_NE(text.find(target), std::string::npos) << text;
        if (c.existing && !c.faultStays) {
            EXPECT_EQ(readFile(target), "the old text\n");
            EXPECT_EQ(readFile(other), "the old text\n");
        }
        EXPECT_TRUE(compositeEdited);
        EXPECT_EQ(exitStatus, 0);
    }
}

// A mode without write bits is a refusal for root too (CI runs as root):
// the file is not replaced and the user is told why.
TEST_F(SaveTest, AReadOnlyTargetIsRefusedWhoeverSaves)
{
    compare("a\n", "b\n");
    const std::string target = tempDir + "/read-only.txt";
    writeFileBytes(target, "kept\n");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    saveAnswer = target;
    command(CMD_SAVE_COMPOSITE);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_NE(boxesSeen[0].text.find(target + ": Permission denied. The file keeps its old text."),
              std::string::npos)
        << boxesSeen[0].text;
    EXPECT_EQ(readFile(target), "kept\n");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(exitStatus, 0);
}

// File B read from a pipe, standard input or a device is no file to save
// over: the dialog gets no name and starts empty. A File B removed since it
// was read is offered again, to be made anew.
TEST_F(SaveTest, AFileBThatIsNoFileOffersNoName)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::string fifo = tempDir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char *name;
        std::string fileB, offered;
    } cases[] = {
        {"process substitution", "/dev/fd/" + std::to_string(pipeEnds[0]), ""},
        {"named pipe", fifo, ""},
        {"standard input", "-", ""},
        {"device", "/dev/null", ""},
        {"removed since", tempDir + "/gone.txt", tempDir + "/gone.txt"},
    };
    compare("a\n", "b\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(fileNameB, maxPathLength, "%s", c.fileB.c_str());
        saveDialogs = 0;
        saveOffered = "not asked";
        command(CMD_SAVE_COMPOSITE);
        EXPECT_EQ(saveDialogs, 1);
        EXPECT_EQ(saveOffered, c.offered);
    }
    std::snprintf(fileNameB, maxPathLength, "%s", pathB.c_str());
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// Yes to the close question saves first; when that save is cancelled or
// fails the window stays, so the edited composite is not lost.
TEST_F(SaveTest, AFailureNamesTheTargetWithItsControlBytesEscaped)
{
    struct Case {
        std::string target, shown;
    } cases[] = {
        {"/nonexistent-velk-dir/new\nline\x1B[2J.txt", "/nonexistent-velk-dir/new\\nline\\e[2J.txt"},
        // Too long to show whole: cut, and said to be cut.
        {"/nonexistent-velk-dir/" + std::string(600, 'n'), "/nonexistent-velk-dir/" + std::string(250, 'n')},
    };
    for (const Case &c : cases) {
        compare("a\n", "b\n");
        boxesSeen.clear();
        saveAnswer = c.target;
        command(CMD_SAVE_COMPOSITE);
        ASSERT_EQ(boxesSeen.size(), 1u);
        const std::string &text = boxesSeen[0].text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_NE(text.find(": No such file or directory"), std::string::npos) << text;
        if (c.target.size() > 500) {
            EXPECT_NE(text.find("...: No such file"), std::string::npos) << text;
        }
    }
}

TEST_F(SaveTest, CloseWaitsForASuccessfulSave)
{
    struct Case {
        const char *name;
        std::string answer; // the save dialog's choice, empty: cancel
        bool closes;
    } cases[] = {
        {"save cancelled", "", false},
        {"save failed", "/nonexistent-velk-dir/out.txt", false},
        {"saved", "saved.txt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare("a\n", "b\n");
        command(CMD_DELETE); // edited
        boxAnswer = MBID_YES;
        boxesSeen.clear();
        saveAnswer = c.answer.empty() || c.answer[0] == '/' ? c.answer : tempDir + "/" + c.answer;
        std::remove(profilePath().c_str());
        WinSendMsg(client, WM_CLOSE, 0, 0);
        process();
        EXPECT_EQ(boxesSeen[0].caption, "Exit Velk");
        EXPECT_EQ(std::filesystem::exists(profilePath()), c.closes) << "the state is saved on closing only";
        EXPECT_EQ(compositeEdited, !c.closes);
        EXPECT_EQ(exitStatus, c.closes ? 1 : 0);
        if (c.closes) {
            EXPECT_EQ(readFile(saveAnswer), "a\nb\n");
        }
    }
}
