// The Open Files dialog, driven headless through its messages and keys on a
// temporary tree: files, sub-directories, a hidden file, an unreadable
// directory, names with blanks and non-ASCII characters.
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/services.h"
#include "tests/app/dialog_harness.h"
#include "tests/app/fake_services.h"
#include "tests/app/temptree.h"
#include "tests/app/without_dac_override.h"
#include "window/dialogs.h"
#include "window/opendlg.h"
#include "tests/lib/lockwait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <dirent.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Items = std::vector<std::string>;

#define UMLAUT "\xc3\xbcn\xc3\xaf.txt" // "ünï.txt"

bool contains(const Items &items, const std::string &item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

class OpenFiles : public ::testing::Test {
  protected:
    TempTree tree;
    ULONG savedMaxPath = maxPathLength;

    void SetUp() override
    {
        ASSERT_FALSE(tree.root.empty());
        resetFakeServices();
        dialogScripts.clear();
        dialogsOpened.clear();
        tree.file("a.txt");
        tree.file("b.txt");
        tree.file("with space.txt");
        tree.file(UMLAUT);
        tree.file(".hidden");
        tree.dir(".hiddendir");
        tree.dir("sub/deeper");
        tree.file("sub/a.txt");
        tree.file("sub/c.txt");
        tree.dir("dir with space");
        tree.dir("locked");
        tree.file("locked/inside.txt");
        chmod(tree.path("locked").c_str(), 0);
        useBuffers(4096);
    }
    void TearDown() override
    {
        std::free(fileNameA);
        std::free(fileNameB);
        fileNameA = fileNameB = nullptr;
        maxPathLength = savedMaxPath;
        EXPECT_TRUE(dialogScripts.empty()) << "a dialog that was expected did not open";
        EXPECT_EQ(buffersOutstanding(), 0u) << "a scratch buffer was not given back";
        EXPECT_EQ(badFrees(), 0u);
        resetFakeServices();
    }
    void useBuffers(ULONG size)
    {
        maxPathLength = size;
        std::free(fileNameA);
        std::free(fileNameB);
        fileNameA = (PSZ)std::calloc(size, 1);
        fileNameB = (PSZ)std::calloc(size, 1);
    }
    void names(const std::string &a, const std::string &b)
    {
        std::strcpy(fileNameA, a.c_str());
        std::strcpy(fileNameB, b.c_str());
    }
    ULONG run(DialogScript script)
    {
        dialogScripts[IDD_OPEN_FILES] = std::move(script);
        return runDialog(OPENDLGPROC, IDD_OPEN_FILES);
    }
};

TEST_F(OpenFiles, OpensOnBothNames)
{
    names(tree.path("a.txt"), tree.path("sub/"));
    ULONG result = run([&](HWND dlg) {
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_A), "a.txt");
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_A), tree.root + "/");
        Items files = listItems(dlg, IDC_OPEN_FILES_A);
        EXPECT_EQ(files.size(), 4u);
        for (const char *name : {"a.txt", "b.txt", "with space.txt", UMLAUT})
            EXPECT_TRUE(contains(files, name)) << name;
        EXPECT_TRUE(std::is_sorted(files.begin(), files.begin() + 3));
        EXPECT_EQ(listItems(dlg, IDC_OPEN_DIRS_A), (Items{"..", "dir with space", "locked", "sub"}));

        // A directory name: empty entry field, the directory itself listed.
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_B), "");
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), tree.root + "/sub/");
        EXPECT_EQ(listItems(dlg, IDC_OPEN_FILES_B), (Items{"a.txt", "c.txt"}));
        EXPECT_EQ(listItems(dlg, IDC_OPEN_DIRS_B), (Items{"..", "deeper"}));
        cancelDialog(dlg);
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(std::string(fileNameA), tree.path("a.txt")); // Cancel changes nothing
    EXPECT_EQ(std::string(fileNameB), tree.path("sub/"));
}

TEST_F(OpenFiles, RootAndCurrentDirectoryOfferNoParent)
{
    InDirectory here(tree.root);
    names("/", "name without directory");
    run([&](HWND dlg) {
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_A), "/");
        EXPECT_FALSE(contains(listItems(dlg, IDC_OPEN_DIRS_A), ".."));
        EXPECT_FALSE(listItems(dlg, IDC_OPEN_DIRS_A).empty());
        // No '/': the whole name in the entry field, the current directory
        // listed, no "..".
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_B), "name without directory");
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), "");
        EXPECT_EQ(listItems(dlg, IDC_OPEN_DIRS_B), (Items{"dir with space", "locked", "sub"}));
        EXPECT_EQ(listItems(dlg, IDC_OPEN_FILES_B).size(), 4u);
        cancelDialog(dlg);
    });
}

TEST_F(OpenFiles, UnreadableOrVanishedDirectoryShowsEmptyLists)
{
    WithoutDacOverride unprivileged;
    // access() would answer for the real user id, so ask opendir itself.
    DIR *probe = opendir(tree.path("locked").c_str());
    if (probe) closedir(probe);
    if (!unprivileged.active || probe) GTEST_SKIP() << "cannot make a directory unreadable for this process";
    names(tree.path("locked/inside.txt"), tree.path("gone/x.txt"));
    run([&](HWND dlg) {
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_A), "inside.txt");
        EXPECT_TRUE(listItems(dlg, IDC_OPEN_FILES_A).empty());
        EXPECT_TRUE(listItems(dlg, IDC_OPEN_DIRS_A).empty());
        EXPECT_TRUE(listItems(dlg, IDC_OPEN_FILES_B).empty());
        EXPECT_TRUE(listItems(dlg, IDC_OPEN_DIRS_B).empty());
        cancelDialog(dlg);
    });
    EXPECT_TRUE(problems.empty()); // no message for either
}

TEST_F(OpenFiles, BrowsingEachSideOnItsOwn)
{
    names(tree.path("b.txt"), tree.path("sub/deeper/"));
    run([&](HWND dlg) {
        // Into a sub-directory on side A: File A starts afresh.
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_DIRS_A, "sub"));
        enterItem(dlg, IDC_OPEN_DIRS_A);
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_A), tree.root + "/sub/");
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_A), "");
        EXPECT_EQ(listItems(dlg, IDC_OPEN_FILES_A), (Items{"a.txt", "c.txt"}));
        EXPECT_EQ(listItems(dlg, IDC_OPEN_DIRS_A), (Items{"..", "deeper"}));
        // Side B is untouched.
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), tree.root + "/sub/deeper/");

        // A click in a Files list names the file.
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_FILES_A, "c.txt"));
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_A), "c.txt");

        // ".." on side B: one level up, the closing '/' kept, and File B
        // defaults to File A's entry.
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_DIRS_B, ".."));
        enterItem(dlg, IDC_OPEN_DIRS_B);
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), tree.root + "/sub/");
        EXPECT_EQ(controlText(dlg, IDC_OPEN_ENTRY_B), "c.txt");
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_DIRS_B, ".."));
        enterItem(dlg, IDC_OPEN_DIRS_B);
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), tree.root + "/");
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_DIRS_B, "dir with space"));
        enterItem(dlg, IDC_OPEN_DIRS_B);
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), tree.root + "/dir with space/");
        EXPECT_TRUE(listItems(dlg, IDC_OPEN_FILES_B).empty());
        cancelDialog(dlg);
    });
}

TEST_F(OpenFiles, ParentOfATopLevelDirectoryIsTheRoot)
{
    // The tree's first component, one level below the root.
    std::string top = tree.root.substr(0, tree.root.find('/', 1) + 1);
    names(top + "x", top + "x");
    run([&](HWND dlg) {
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_DIRS_A, ".."));
        enterItem(dlg, IDC_OPEN_DIRS_A);
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_A), "/");
        EXPECT_FALSE(contains(listItems(dlg, IDC_OPEN_DIRS_A), ".."));
        cancelDialog(dlg);
    });
}

struct OpenCase {
    const char *entryA; // typed into File A's entry field
    const char *entryB;
    bool accepted;
    const char *nameA; // relative to the tree, or absolute when starting with '/'
    const char *nameB;
};

TEST_F(OpenFiles, OpenBuildsBothNames)
{
    const OpenCase cases[] = {
        // An empty File B entry means File A's entry in directory B.
        {"a.txt", "", true, "a.txt", "sub/a.txt"},
        {"b.txt", "c.txt", true, "b.txt", "sub/c.txt"},
        {"with space.txt", UMLAUT, true, "with space.txt", "sub/" UMLAUT},
        // An absolute entry overrides the side's directory.
        {"<root>/sub/c.txt", "", false, "", ""}, // same as B: stays open
        {"a.txt", "<root>/b.txt", true, "a.txt", "b.txt"},
        // Names compare exactly: case makes them differ.
        {"<root>/sub/a.txt", "A.txt", true, "sub/a.txt", "sub/A.txt"},
        {"<root>/sub/a.txt", "a.txt", false, "", ""},
    };
    for (const OpenCase &c : cases) {
        auto expand = [&](const char *text) {
            std::string s = text;
            if (s.rfind("<root>", 0) == 0) s.replace(0, 6, tree.root);
            return s;
        };
        std::string label = std::string(c.entryA) + " | " + c.entryB;
        names(tree.path("x"), tree.path("sub/y"));
        ULONG result = run([&](HWND dlg) {
            WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_A, expand(c.entryA).c_str());
            WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_B, expand(c.entryB).c_str());
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
            if (!c.accepted) cancelDialog(dlg);
        });
        EXPECT_EQ(result, c.accepted ? 1u : 0u) << label;
        if (c.accepted) {
            EXPECT_EQ(std::string(fileNameA), tree.path(c.nameA)) << label;
            EXPECT_EQ(std::string(fileNameB), tree.path(c.nameB)) << label;
        } else {
            EXPECT_EQ(std::string(fileNameA), tree.path("x")) << label;
            EXPECT_EQ(std::string(fileNameB), tree.path("sub/y")) << label;
        }
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(OpenFiles, DoubleClickOnAFileOpens)
{
    names(tree.path("a.txt"), tree.path("sub/"));
    ULONG result = run([&](HWND dlg) {
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_FILES_B, "c.txt"));
        enterItem(dlg, IDC_OPEN_FILES_B);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(std::string(fileNameA), tree.path("a.txt"));
    EXPECT_EQ(std::string(fileNameB), tree.path("sub/c.txt"));
}

// Enter in either entry field, main or keypad, acts as Open, in every
// opening of the dialog; other keys do not.
TEST_F(OpenFiles, EnterInAnEntryFieldOpens)
{
    const struct {
        ULONG field;
        USHORT key;
        bool opens;
    } cases[] = {
        {IDC_OPEN_ENTRY_A, VK_NEWLINE, true}, {IDC_OPEN_ENTRY_B, VK_ENTER, true},
        {IDC_OPEN_ENTRY_A, VK_ENTER, true},   {IDC_OPEN_ENTRY_B, VK_NEWLINE, true},
        {IDC_OPEN_ENTRY_A, VK_TAB, false},    {IDC_OPEN_ENTRY_B, VK_SPACE, false},
    };
    for (const auto &c : cases) {
        names(tree.path("a.txt"), tree.path("sub/"));
        ULONG result = run([&](HWND dlg) {
            pressKeyIn(dlg, c.field, c.key);
            if (!c.opens) cancelDialog(dlg);
        });
        EXPECT_EQ(result, c.opens ? 1u : 0u) << c.field << " " << c.key;
        if (c.opens) {
            EXPECT_EQ(std::string(fileNameB), tree.path("sub/a.txt"));
        }
    }
}

TEST_F(OpenFiles, KeyReleaseDoesNotOpen)
{
    names(tree.path("a.txt"), tree.path("sub/"));
    ULONG result = run([&](HWND dlg) {
        HWND entry = WinWindowFromID(dlg, IDC_OPEN_ENTRY_A);
        WinSetFocus(HWND_DESKTOP, entry);
        pmtestProcessEvents();
        // Subclassed by now: a release of Enter, and Enter as a character
        // without the virtual-key flag, pass through without opening.
        WinSendMsg(entry, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 0), MPFROM2SHORT(0, VK_NEWLINE));
        WinSendMsg(entry, WM_CHAR, MPFROM2SHORT(KC_CHAR, 0), MPFROM2SHORT('\r', VK_NEWLINE));
        pmtestProcessEvents();
        cancelDialog(dlg);
    });
    EXPECT_EQ(result, 0u);
}

TEST_F(OpenFiles, NoScratchBufferEndsAsCancelled)
{
    names(tree.path("a.txt"), tree.path("b.txt"));
    buffersLeft = 0;
    EXPECT_EQ(run([](HWND) {}), 0u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can not allocate memory");
    dialogScripts.clear(); // the dialog may end before the hook runs

    // The pool runs dry on Open: the dialog ends, the names stay.
    resetFakeServices();
    ULONG result = run([&](HWND dlg) {
        buffersLeft = 2;
        WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_B, "sub/c.txt");
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(std::string(fileNameA), tree.path("a.txt"));
    EXPECT_EQ(std::string(fileNameB), tree.path("b.txt"));
    EXPECT_EQ(problems, (std::vector<std::string>{"Can not allocate memory"}));
}

TEST_F(OpenFiles, NamesTooLongAreRefused)
{
    // Path buffers just long enough for the tree's own names.
    std::string sub = tree.path("sub/");
    useBuffers((ULONG)sub.size() + 6);
    names(tree.path("a.txt"), sub + "a.txt");
    ULONG result = run([&](HWND dlg) {
        WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_B, "longer.txt");
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        // Refused with a message; the dialog stays open.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], "Name too long: longer.txt");
        // Into a directory whose name would not fit either.
        ASSERT_TRUE(selectItem(dlg, IDC_OPEN_DIRS_B, "deeper"));
        enterItem(dlg, IDC_OPEN_DIRS_B);
        EXPECT_EQ(problems.size(), 2u);
        EXPECT_EQ(controlText(dlg, IDC_OPEN_DIR_B), sub);
        // An entry longer than a path buffer by itself (two bytes a
        // character: within the field's limit in characters, not in bytes).
        std::string wide;
        for (ULONG i = 0; i < maxPathLength; i++) wide += "\xc3\xbc";
        WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_B, ("/" + wide).c_str());
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        ASSERT_EQ(problems.size(), 3u);
        EXPECT_EQ(problems[2].rfind("Name too long: /\xc3\xbc", 0), 0u);
        WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_B, "c.txt");
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(std::string(fileNameB), sub + "c.txt");
}

TEST_F(OpenFiles, HelpInformOpensTheColourInformation)
{
    names(tree.path("a.txt"), tree.path("b.txt"));
    dialogScripts[IDD_COLOUR_INFO] = [](HWND dlg) {
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    };
    run([&](HWND dlg) {
        EXPECT_EQ(LONGFROMMR(WinSendMsg(dlg, HM_INFORM, MPFROMSHORT(1), 0)), 0u);
        cancelDialog(dlg);
    });
    EXPECT_EQ(dialogsOpened, (std::vector<ULONG>{IDD_OPEN_FILES, IDD_COLOUR_INFO}));
}

TEST_F(OpenFiles, HelpShowsTheDialogsPanel)
{
    ASSERT_NE(hwndHelp, NULLHANDLE);
    names(tree.path("a.txt"), tree.path("b.txt"));
    USHORT panel = 0;
    run([&](HWND dlg) {
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_HELPBUTTON), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        pmtestProcessEvents();
        panel = pmtestHelpPanel(hwndHelp);
        cancelDialog(dlg);
    });
    EXPECT_EQ(panel, PANEL_OPEN_FILES);
}

// A run takes its copies of the names under fileNameLock; the dialog never
// writes them while a run holds it. The run here takes its copies once Open
// waits for the lock, or once Open has ended without waiting.
TEST_F(OpenFiles, OpenWritesTheNamesOnlyUnderTheLock)
{
    names(tree.path("a.txt"), tree.path("b.txt"));
    std::string seenA, seenB;
    bool waited = false;
    ULONG result = run([&](HWND dlg) {
        const pid_t windowThread = threadId();
        std::atomic<bool> locked{false}, opened{false};
        std::thread run([&] {
            std::lock_guard<std::mutex> hold(fileNameLock);
            locked = true;
            waited = awaitWaitingFor(windowThread, fileNameLock, opened);
            seenA = fileNameA;
            seenB = fileNameB;
        });
        while (!locked) std::this_thread::yield();
        WinSetDlgItemText(dlg, IDC_OPEN_ENTRY_B, "sub/c.txt");
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        opened = true;
        run.join();
    });
    EXPECT_TRUE(waited) << "Open did not wait for fileNameLock";
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(seenA, tree.path("a.txt"));
    EXPECT_EQ(seenB, tree.path("b.txt"));
    EXPECT_EQ(std::string(fileNameB), tree.path("sub/c.txt"));
}

TEST(OpenFileNames, ParentDirectory)
{
    const struct {
        const char *before, *after;
    } cases[] = {
        {"/a/b/", "/a/"},
        {"/a/", "/"},
        {"/a b/\xc3\xbc/", "/a b/"},
        {"rel/sub/", "rel/"},
        {"rel/", "rel/../"}, // nothing left to cut: name the parent
        {"../", "../../"},
        {"/a/../", "/a/../../"}, // a ".." is never cut away
    };
    for (const auto &c : cases) {
        char text[64];
        std::strcpy(text, c.before);
        EXPECT_TRUE(parentDirectory(text, sizeof text)) << c.before;
        EXPECT_STREQ(text, c.after) << c.before;
    }
    char small[8] = "abcd/";
    EXPECT_FALSE(parentDirectory(small, sizeof small));
    EXPECT_STREQ(small, "abcd/");
}

} // namespace
