// Start-up and shutdown in the test process: the real services, the
// windowing layer headless, problem boxes and dialogs answered by the
// windowing layer's test hooks. Each test is one run of the window program.
#include "app/batch/options.h"
#include "app/batch/session.h"
#include "app/reports.h"
#include "app/startup.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "services/services.h"
#include "tests/app/temptree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Problem {
    std::string text, caption;
    ULONG id, style;
};
std::vector<Problem> boxes;
std::vector<ULONG> opened;
// What each opening of the Open Files dialog does, in order; when none is
// left it is cancelled.
std::vector<std::function<void(HWND)>> openScripts;

ULONG answerBox(PCSZ text, PCSZ caption, ULONG id, ULONG style)
{
    boxes.push_back({text, caption, id, style});
    return MBID_OK;
}

std::string text(HWND dlg, ULONG id)
{
    char buffer[4096] = "";
    WinQueryDlgItemText(dlg, id, sizeof buffer, buffer);
    return buffer;
}

void answerDialog(HWND dlg, ULONG id)
{
    opened.push_back(id);
    if (id == IDD_OPEN_FILES && !openScripts.empty()) {
        auto script = openScripts.front();
        openScripts.erase(openScripts.begin());
        script(dlg);
        pmtestProcessEvents();
        SWP swp;
        if (WinQueryWindowPos(dlg, &swp) && (swp.fl & SWP_SHOW))
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), 0); // left open: cancel
        return;
    }
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
}

class StartUp : public ::testing::Test {
  protected:
    TempTree tree;
    TempTree config;

    void SetUp() override
    {
        ASSERT_FALSE(tree.root.empty());
        setenv("XDG_CONFIG_HOME", config.root.c_str(), 1);
        tree.file("a.txt", "one\ntwo\n");
        tree.file("b.txt", "one\nthree\n");
        tree.file("empty.txt", "");
        tree.dir("sub");
        boxes.clear();
        opened.clear();
        openScripts.clear();
        compareStage = STAGE_LOAD;
        exitStatus = 0;
        waitForWorkerAtEnd = true; // each run's worker ends with its run
        pmtestSetMessageBoxHook(answerBox);
        pmtestSetDialogHook(answerDialog);
    }
    int run(std::vector<std::string> args)
    {
        std::vector<char *> argv;
        for (auto &arg : args) argv.push_back(arg.data());
        return runVelk((int)argv.size(), argv.data());
    }
};

TEST_F(StartUp, MissingFileShowsTheProblemThenTheDialog)
{
    InDirectory here(tree.root);
    openScripts.push_back([&](HWND dlg) {
        // File A as resolved; File B's side on the current directory.
        EXPECT_EQ(text(dlg, 101), "a.txt");
        EXPECT_EQ(text(dlg, 103), tree.root + "/");
        EXPECT_EQ(text(dlg, 102), "");
        EXPECT_EQ(text(dlg, 104), tree.root + "/");
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), 0);
    });
    EXPECT_EQ(run({"a.txt", "missing file.txt"}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not find: " + tree.root + "/missing file.txt");
    EXPECT_EQ(boxes[0].caption, "Problem");
    EXPECT_EQ(boxes[0].id, (ULONG)IDW_PROBLEM);
    EXPECT_EQ(boxes[0].style & (MB_OK | MB_YESNO | MB_OKCANCEL | MB_ICONEXCLAMATION),
              (ULONG)(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(opened, (std::vector<ULONG>{IDD_OPEN_FILES}));
    EXPECT_EQ(hwndFrame, NULLHANDLE); // no main window was made
}

// Standard error, for one run, on a file or on a terminal (a pty); what was
// written there afterwards.
class StandardError {
  public:
    explicit StandardError(bool terminal)
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        if (terminal) {
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) dup2(slave, STDERR_FILENO);
        } else {
            std::FILE *file = std::tmpfile();
            target = fileno(file);
            kept = file;
            dup2(target, STDERR_FILENO);
        }
    }
    ~StandardError()
    {
        restore();
        if (kept) std::fclose(kept);
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    std::string written()
    {
        restore();
        std::string text;
        char buffer[4096];
        if (kept) {
            std::rewind(kept);
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, kept)) > 0;) text.append(buffer, n);
        } else if (master >= 0) {
            fcntl(master, F_SETFL, O_NONBLOCK);
            for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
        }
        return text;
    }

  private:
    void restore()
    {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }
    int saved = -1, target = -1, master = -1, slave = -1;
    std::FILE *kept = nullptr;
};

TEST_F(StartUp, ABadCommandLineIsShownInTheProblemBoxWhenStandardErrorIsNoTerminal)
{
    // Started from a file manager (`velk %F`), standard error is a file or
    // nothing: a wrong count of names or an option error is shown in the
    // problem box as well, and the program ends with status 2. On a
    // terminal, and in batch mode, it is said on standard error only.
    InDirectory here(tree.root);
    const struct {
        const char *what;
        std::vector<std::string> args;
        bool terminal;
        const char *reason; // on standard error and, without a terminal, in the box
        bool box;
    } cases[] = {
        {"three names", {"velk", "a.txt", "b.txt", "c.txt"}, false, "extra operand 'c.txt'", true},
        {"an unknown option",
         {"velk", "--bogus", "a.txt", "b.txt"},
         false,
         "unrecognized option '--bogus'",
         true},
        {"on a terminal", {"velk", "a.txt", "b.txt", "c.txt"}, true, "extra operand 'c.txt'", false},
        {"batch mode",
         {"velk", "--listing", "a.txt", "b.txt", "c.txt"},
         false,
         "extra operand 'c.txt'",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::vector<std::string> args = c.args;
        std::vector<char *> argv;
        for (auto &arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        StandardError error(c.terminal);
        EXPECT_EQ(runWindowProgram((int)args.size(), argv.data()), 2);
        std::string written = error.written();
        EXPECT_NE(written.find(std::string("velk: ") + c.reason), std::string::npos) << written;
        EXPECT_NE(written.find("Try 'velk --help'"), std::string::npos) << written;
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text,
                      std::string("Velk compares two files, and can not use this command line: ") + c.reason);
            EXPECT_EQ(boxes[0].caption, "Problem");
            EXPECT_EQ(boxes[0].id, (ULONG)IDW_PROBLEM);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        }
        EXPECT_TRUE(opened.empty()) << "no dialog";
        EXPECT_EQ(hwndFrame, NULLHANDLE) << "no main window";
    }
}

TEST_F(StartUp, NoArgumentsOpenTheDialogOnTheCurrentDirectory)
{
    InDirectory here(tree.path("sub"));
    openScripts.push_back([&](HWND dlg) {
        EXPECT_EQ(text(dlg, 101), "");
        EXPECT_EQ(text(dlg, 103), tree.root + "/sub/");
        EXPECT_EQ(text(dlg, 104), tree.root + "/sub/");
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), 0);
    });
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(opened, (std::vector<ULONG>{IDD_OPEN_FILES}));
}

TEST_F(StartUp, SettingsComeFromTheProfile)
{
    // No profile: the defaults stay, without a message.
    defaultSettings(&settings);
    Settings defaults = settings;
    LONG seenWidth = -1;
    openScripts.push_back([&](HWND dlg) {
        seenWidth = settings.tabWidth;
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), 0);
    });
    EXPECT_EQ(run({tree.path("a.txt")}), 0);
    EXPECT_EQ(std::memcmp(&settings, &defaults, sizeof settings), 0);
    EXPECT_EQ(seenWidth, defaults.tabWidth);
    EXPECT_TRUE(boxes.empty());

    // A stored record is in force by the time the dialog opens.
    Settings stored = defaults;
    stored.tabWidth = 9;
    stored.colour[0] = CLR_PALEGRAY;
    ASSERT_TRUE(storeSettings(&stored));
    defaultSettings(&settings);
    compareStage = STAGE_LOAD;
    openScripts.push_back([&](HWND dlg) {
        seenWidth = settings.tabWidth;
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), 0);
    });
    EXPECT_EQ(run({tree.path("a.txt")}), 0);
    EXPECT_EQ(seenWidth, 9);
    EXPECT_EQ(settings.colour[0], CLR_PALEGRAY);
}

TEST_F(StartUp, DirectoryAsFileAOpensTheDialog)
{
    EXPECT_EQ(run({tree.path("sub"), tree.path("b.txt")}), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(opened, (std::vector<ULONG>{IDD_OPEN_FILES}));
}

TEST_F(StartUp, FailedRunReopensTheDialogAndCancelEnds)
{
    // Two names start at once; the run fails on the device, the window
    // says why and offers the dialog; Cancel ends the program.
    EXPECT_EQ(run({"/dev/zero", tree.path("b.txt")}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to open file: /dev/zero (Is a device, not a file or a pipe)");
    EXPECT_EQ(boxes[0].caption, "Problem");
    EXPECT_EQ(opened, (std::vector<ULONG>{IDD_OPEN_FILES}));
    EXPECT_EQ(hwndFrame, NULLHANDLE);
}

TEST_F(StartUp, ShutdownLeavesTheWorkerNoNameInFreedMemory)
{
    // The name buffers go back with the SubHeap while the worker may still
    // be about to take them.
    EXPECT_EQ(run({"/dev/zero", tree.path("b.txt")}), 0);
    std::lock_guard<std::mutex> guard(fileNameLock);
    EXPECT_EQ(fileNameA, nullptr);
    EXPECT_EQ(fileNameB, nullptr);
}

TEST_F(StartUp, NamesChosenInTheDialogAreLoaded)
{
    InDirectory here(tree.root);
    // Open on a.txt against a file that does not exist: the window's run
    // loads exactly the chosen names and fails on the second.
    openScripts.push_back([&](HWND dlg) {
        WinSetDlgItemText(dlg, 101, "a.txt");
        WinSetDlgItemText(dlg, 102, "vanished.txt");
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_ACCEPT), 0);
    });
    EXPECT_EQ(run({}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Failed to open file: " + tree.path("vanished.txt") + " (No such file or directory)");
    EXPECT_EQ(opened, (std::vector<ULONG>{IDD_OPEN_FILES, IDD_OPEN_FILES}));
}

// What the About box saw of the menu, and what it does then.
struct MenuVisit {
    ULONG caseChecked = 99, allBlanksChecked = 99; // pmtestMenuItemCheckState: 1 unchecked, 2 checked
    ULONG repeatedChecked = 99;
    int toggles = 0; // Ignore all blanks chosen this many times, then Exit
};
MenuVisit visit;

void visitMenuInAbout(HWND dlg, ULONG id)
{
    if (id == IDD_ABOUT) {
        visit.caseChecked = pmtestMenuItemCheckState(hwndFrame, CMD_CASE_SENSITIVE);
        visit.allBlanksChecked = pmtestMenuItemCheckState(hwndFrame, CMD_IGNORE_ALL);
        visit.repeatedChecked = pmtestMenuItemCheckState(hwndFrame, CMD_MATCH_REPEATED);
        for (int i = 0; i < visit.toggles; i++)
            WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(CMD_IGNORE_ALL), MPFROM2SHORT(CMDSRC_MENU, 0));
        WinPostMsg(hwndClient, WM_CLOSE, 0, 0);
    }
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_DISMISS), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
}

TEST_F(StartUp, CommandLineOptionsHoldForTheSessionAndTheProfileKeepsItsOwn)
{
    Settings stored;
    defaultSettings(&stored); // case sensitive, all blanks ignored
    stored.tabWidth = 7;
    ASSERT_TRUE(storeSettings(&stored));
    pmtestSetDialogHook(visitMenuInAbout);

    // velk --ignore-case --no-ignore-all-blanks --no-match-repeated a.txt
    // b.txt; the About box
    // is opened once the window is there, then the window is closed.
    auto runSession = [&](int toggles) {
        visit = MenuVisit();
        visit.toggles = toggles;
        BatchOptions options = {};
        options.ignoreLeadingBlanks = options.ignoreTrailingBlanks = options.interleaveUnmatched =
            BATCH_FLAG_KEEP;
        options.caseSensitive = 0;
        options.ignoreAllBlanks = 0;
        options.matchRepeated = 0;
        setSessionFlags(&options);
        compareStage = STAGE_LOAD;
        std::atomic<bool> done{false};
        std::thread opener([&] {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done && std::atomic_ref<HWND>(hwndClient).load() == NULLHANDLE &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            HWND client = std::atomic_ref<HWND>(hwndClient).load();
            if (client != NULLHANDLE) WinPostMsg(client, WM_COMMAND, MPFROMSHORT(CMD_ABOUT), 0);
        });
        int status = run({tree.path("a.txt"), tree.path("b.txt")});
        done = true;
        opener.join();
        return status;
    };

    // Untouched in the menu: checked as given, stored as they were.
    EXPECT_EQ(runSession(0), 0);
    EXPECT_EQ(visit.caseChecked, 1u) << "--ignore-case unchecks Case sensitive";
    EXPECT_EQ(visit.allBlanksChecked, 1u) << "--no-ignore-all-blanks unchecks Ignore all blanks";
    EXPECT_EQ(visit.repeatedChecked, 1u) << "--no-match-repeated unchecks Match repeated lines";
    EXPECT_EQ(matchRepeatedLines, 0);
    Settings profile;
    defaultSettings(&profile);
    profile.tabWidth = 0;
    loadSettings(&profile);
    EXPECT_EQ(profile.caseSensitive, 1);
    EXPECT_EQ(profile.ignoreAllBlanks, 1);
    EXPECT_EQ(profile.tabWidth, 7);
    matchRepeatedLines = 0;
    loadRepeatedOption();
    EXPECT_EQ(matchRepeatedLines, 1) << "the profile keeps its own switch";

    // Changed in the menu (twice, back to the command line's value): the
    // profile takes what the user left; the other option keeps its own.
    EXPECT_EQ(runSession(2), 0);
    loadSettings(&profile);
    EXPECT_EQ(profile.ignoreAllBlanks, 0);
    EXPECT_EQ(profile.caseSensitive, 1);

    BatchOptions none = {};
    none.ignoreLeadingBlanks = none.ignoreTrailingBlanks = none.ignoreAllBlanks = none.caseSensitive =
        none.interleaveUnmatched = none.matchRepeated = BATCH_FLAG_KEEP;
    setSessionFlags(&none);
    matchRepeatedLines = 1;
}

// The worker's reports: one that comes before the client window exists is
// kept and posted when the window opens them; none is posted after
// shutdown has closed them.
std::vector<std::pair<ULONG, ULONG>> posted;
void recordPost(ULONG message, ULONG request)
{
    posted.push_back({message, request});
}

TEST(Reports, KeptUntilOpenedThenPostedDirectlyAndDroppedOnceClosed)
{
    posted.clear();
    holdReports();
    reportToClient(WMU_COMPARE_FAILED, 0);
    reportToClient(WMU_COMPARE_DONE, 0); // only the newest is kept
    EXPECT_TRUE(posted.empty());
    openReports(recordPost);
    reportToClient(WMU_COMPARE_DONE, 2);
    closeReports();
    reportToClient(WMU_COMPARE_DONE, 3);
    openReports(recordPost); // nothing was kept while closed
    closeReports();
    EXPECT_EQ(posted, (std::vector<std::pair<ULONG, ULONG>>{{WMU_COMPARE_DONE, 0}, {WMU_COMPARE_DONE, 2}}));
}

TEST(Reports, AReportRacingTheWindowIsPostedExactlyOnce)
{
    for (int round = 0; round < 300; ++round) {
        posted.clear();
        holdReports();
        std::thread worker([round] {
            for (int spin = 0; spin < round % 50; ++spin) std::this_thread::yield();
            reportToClient(WMU_COMPARE_DONE, 1);
        });
        for (int spin = 0; spin < round % 37; ++spin) std::this_thread::yield();
        openReports(recordPost);
        worker.join();
        closeReports();
        ASSERT_EQ(posted.size(), 1u) << "round " << round;
        EXPECT_EQ(posted[0].second, 1u);
    }
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
