// Command dispatch and menu state: option toggles and their stages, stale
// reports, view switches, the Edit menu, the frame title, the questions and
// closing with the Settings record written to the profile.
#include "tests/window/clientfixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <mutex>
#include <thread>

#include "editing/editing.h"
#include "editing/fonts.h"
#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/prf.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/window.h"
#include "tests/app/without_dac_override.h"
#include "tests/lib/lockwait.h"
#include "engine/inlineoption.h"
#include <sys/stat.h>
#include <unistd.h>

// Drives the client window with commands and messages and checks what they leave behind: global
// settings and positions, menu item states, title texts, the boxes and dialogs recorded by the
// fixture, and the profile. A command that needs a new comparison raises compareRequest, sets
// compareStage, posts compareEvent and clears resultsReady; runPending then plays the run and
// brings a result back. The order of calls in a test therefore matters: a pending run keeps its
// stage and suppresses questions until it is answered. The small helpers ahead of the tests read
// the event semaphore and the stored Settings record.
static bool eventPosted()
{
    // The zero timeout makes this a poll that returns at once. Waiting does not reset an event
    // semaphore, so an old post would still be seen unless clearEvent ran before the action under
    // test.
    return DosWaitEventSem(compareEvent, SEM_IMMEDIATE_RETURN) == NO_ERROR;
}

// Call this just before the action to be checked, so that eventPosted tells of a post made since
// then.
static void clearEvent()
{
    ULONG posts = 0;
    // The result is ignored because resetting a semaphore that is already reset is reported as an
    // error, and that state is just as good here.
    DosResetEventSem(compareEvent, &posts);
}

// Succeeds when the record exists, has exactly SETTINGS_SIZE bytes and equals the expected
// settings byte for byte.
static bool profileHoldsSettings(const Settings &expected)
{
    Settings stored;
    // The filler makes bytes that the query does not write stand out instead of matching the
    // expected record by chance.
    std::memset(&stored, 0xEE, sizeof stored);
    // The size goes in as the buffer's capacity and comes back as the number of bytes read, which
    // the check on the record's length relies on.
    ULONG size = sizeof stored;
    if (!PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, &stored, &size))
        return false;
    return size == SETTINGS_SIZE && std::memcmp(&stored, &expected, SETTINGS_SIZE) == 0;
}

// Asks for the record's size alone, so a test can tell "nothing was stored" from "something else
// was stored", which profileHoldsSettings reports alike.
static bool profileHasEntry()
{
    ULONG size = 0;
    return PrfQueryProfileSize(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, &size);
}

TEST_F(ClientTest, ResultSetsTitlesPositionsAndScale)
{
    compare(numberedLines("a", 30), numberedLines("a", 50));
    EXPECT_TRUE(resultsReady);
    EXPECT_EQ(windowText(frame), "Velk " + pathA + " " + pathB);
    EXPECT_EQ(windowText(hwndTitle), "Composite");
    // The 30 lines found in both files and the 20 that File B adds make 50 composite lines.
    EXPECT_EQ(overviewScale, 50);
    EXPECT_EQ(position.topLine, compositeNext[0]);
    EXPECT_EQ(savedPosition[VIEW_FILE_A].topLine, 1);
    // Lines of both files share one numbering, with File B's after File A's: 30 lines in File A
    // put File B's first line at 31.
    EXPECT_EQ(savedPosition[VIEW_FILE_B].topLine, 31);
    for (const ViewPosition &p : savedPosition) {
        EXPECT_EQ(p.topRow, 1);
        EXPECT_EQ(p.cursorRow, 1);
        EXPECT_EQ(p.leftColumn, 1);
    }
}

TEST_F(ClientTest, OptionTogglesFlipTheFlagCheckTheItemAndRequestTheirStage)
{
    // The table holds pointers to the flags so that matchRepeatedLines, which lies outside
    // settings, goes through the same checks. Interleaving asks for the order stage, the other
    // options for a new match.
    struct {
        USHORT command;
        USHORT *flag;
        USHORT stage;
    } cases[] = {
        {CMD_IGNORE_LEADING, &settings.ignoreLeadingBlanks, STAGE_MATCH},
        {CMD_IGNORE_TRAILING, &settings.ignoreTrailingBlanks, STAGE_MATCH},
        {CMD_IGNORE_ALL, &settings.ignoreAllBlanks, STAGE_MATCH},
        {CMD_CASE_SENSITIVE, &settings.caseSensitive, STAGE_MATCH},
        {CMD_INTERLEAVE, &settings.interleaveUnmatched, STAGE_ORDER},
        {CMD_MATCH_REPEATED, &matchRepeatedLines, STAGE_MATCH},
    };
    compare("x\n", "x\n");
    for (const auto &c : cases) {
        // The expected values derive from the flag as found, so the test does not depend on
        // defaults: a flag of 1 must become 0 and its item lose the check mark.
        USHORT before = *c.flag;
        ULONG request = compareRequest.load();
        // Without this, the post made by the previous case would satisfy the check below.
        clearEvent();
        command(c.command);
        EXPECT_EQ(*c.flag, before ^ 1) << c.command;
        EXPECT_EQ(itemAttr(c.command, MIA_CHECKED), (before ^ 1) ? MIA_CHECKED : 0) << c.command;
        EXPECT_EQ(compareStage.load(), c.stage) << c.command;
        EXPECT_EQ(compareRequest.load(), request + 1) << c.command;
        EXPECT_TRUE(eventPosted()) << c.command;
        EXPECT_FALSE(resultsReady) << c.command;
        EXPECT_TRUE(boxesSeen.empty())
            << "no question for an unedited composite: " << (boxesSeen.empty() ? "" : boxesSeen[0].text);
        // The run has to be finished before the next case, since the stage cannot fall while a
        // request is unanswered: after a match option, CMD_INTERLEAVE would still show
        // STAGE_MATCH.
        runPending(c.stage);
        EXPECT_TRUE(resultsReady);
    }
}

TEST_F(ClientTest, EditedCompositeAsksBeforeAnOptionChange)
{
    compare("x\ny\n", "x\n");
    markCompositeEdited();
    EXPECT_EQ(windowText(hwndTitle), "Composite (EDITED)");
    boxAnswer = MBID_NO;
    // Taken before the first answer and used twice: No must leave the number as it is, Yes must
    // raise it by exactly one.
    ULONG request = compareRequest.load();
    command(CMD_IGNORE_ALL);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, "Do you want to overwrite the changed composite in memory?");
    EXPECT_EQ(boxesSeen[0].caption, "Refresh Composite");
    EXPECT_EQ(boxesSeen[0].idWindow, (ULONG)IDW_RELOAD_QUESTION);
    EXPECT_EQ(boxesSeen[0].style, (ULONG)(MB_YESNO | MB_ICONEXCLAMATION | MB_HELP));
    // No refuses the new run, not the option: the flag goes to 1 and the item is checked, while
    // the edited composite stays on show.
    EXPECT_EQ(settings.ignoreAllBlanks, 1);
    EXPECT_EQ(itemAttr(CMD_IGNORE_ALL, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(compareRequest.load(), request);
    EXPECT_TRUE(resultsReady);

    boxAnswer = MBID_YES;
    // The flag is 1 from the refused run, so this second toggle takes it back to 0, now with a new
    // comparison.
    command(CMD_IGNORE_ALL);
    EXPECT_EQ(settings.ignoreAllBlanks, 0);
    EXPECT_EQ(compareStage.load(), STAGE_MATCH);
    EXPECT_EQ(compareRequest.load(), request + 1);
    EXPECT_EQ(windowText(hwndTitle), "Composite") << "a new run shows the plain label";
    runPending(STAGE_MATCH);
    EXPECT_FALSE(compositeEdited);
}

TEST_F(ClientTest, RefreshReloadsAndAsksOnlyWhenEdited)
{
    compare("x\n", "x\n");
    command(CMD_REFRESH);
    EXPECT_EQ(compareStage.load(), STAGE_LOAD);
    EXPECT_TRUE(boxesSeen.empty());
    // The load has to be answered first, because a command given during a pending run asks no
    // question.
    runPending(STAGE_LOAD);
    markCompositeEdited();
    boxAnswer = MBID_NO;
    ULONG request = compareRequest.load();
    command(CMD_REFRESH);
    EXPECT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(compareRequest.load(), request);
}

TEST_F(ClientTest, NoQuestionOnceTheEditedCompositeIsBeingRebuilt)
{
    compare("x\ny\n", "x\n");
    markCompositeEdited();
    boxAnswer = MBID_YES;
    command(CMD_REFRESH);
    ASSERT_EQ(boxesSeen.size(), 1u);
    // The rest of the test depends on the run still being pending when the next option changes.
    ASSERT_FALSE(resultsReady);
    command(CMD_CASE_SENSITIVE);
    EXPECT_EQ(boxesSeen.size(), 1u) << "the pending run already replaces the edits";
    // The option still takes effect without a question: the flag goes from 1 to 0.
    EXPECT_EQ(settings.caseSensitive, 0);
    // The pending run is still a load, as the option's lower match stage did not replace it.
    runPending(STAGE_LOAD);
    EXPECT_FALSE(compositeEdited);
}

// A request made during a pending run keeps the higher of the two stages, so a reload that was
// asked for is not lost to a later, smaller change.
TEST_F(ClientTest, StageOnlyRisesWhileARequestIsUnanswered)
{
    compare("x\n", "x\n");
    command(CMD_REFRESH);
    command(CMD_CASE_SENSITIVE);
    EXPECT_EQ(compareStage.load(), STAGE_LOAD);
    command(CMD_INTERLEAVE);
    EXPECT_EQ(compareStage.load(), STAGE_LOAD);
    runPending(STAGE_LOAD);
    command(CMD_INTERLEAVE);
    EXPECT_EQ(compareStage.load(), STAGE_ORDER) << "a shown result lets the stage fall";
}

TEST_F(ClientTest, StaleReportsAreIgnored)
{
    compare("x\ny\n", "x\n");
    // The report numbers count from here: the two toggles below make requests answered + 1 and
    // answered + 2, and just the latter is current.
    ULONG answered = compareRequest.load();
    command(CMD_CASE_SENSITIVE);
    // Toggling twice puts the flag back but still counts as two requests.
    command(CMD_CASE_SENSITIVE);
    ASSERT_EQ(compareRequest.load(), answered + 2);
    WinSendMsg(client, WMU_COMPARE_DONE, MPFROMLONG(answered + 1), 0);
    EXPECT_FALSE(resultsReady) << "the report answers an older request";
    WinSendMsg(client, WMU_COMPARE_FAILED, MPFROMLONG(answered + 1), 0);
    // A stale failure must show neither the message box nor the Open files dialog.
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_TRUE(dialogsSeen.empty());
    runPending(STAGE_MATCH);
    EXPECT_TRUE(resultsReady);
}

TEST_F(ClientTest, PostedStaleReportWaitingInTheQueueIsIgnored)
{
    compare("x\n", "x\n");
    ULONG done = compareRequest.load();
    command(CMD_REFRESH);
    // The report of the earlier request arrives after the new request.
    WinPostMsg(client, WMU_COMPARE_DONE, MPFROMLONG(done), 0);
    // The posted report is dispatched here, after the refresh has already raised the request
    // number, so its own number no longer matches.
    process();
    EXPECT_FALSE(resultsReady);
}

TEST_F(ClientTest, FailedRunShowsTheMessageThenOpenFilesAndOkReloads)
{
    compare("x\n", "x\n");
    command(CMD_REFRESH);
    // The test fills messageText itself, in the place of a failing run; the handler shows that
    // text in the box.
    std::snprintf(messageText, sizeof messageText, "Failed to open file: %s", pathA.c_str());
    dialogAnswer = 1;
    // The refresh above posted the event already; it has to be cleared to show that OK in the
    // dialog posts it again.
    clearEvent();
    ULONG request = compareRequest.load();
    // The number is the current one, so this report is taken as the answer and not dropped as
    // stale.
    WinSendMsg(client, WMU_COMPARE_FAILED, MPFROMLONG(request), 0);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, messageText);
    EXPECT_EQ(boxesSeen[0].caption, "Problem");
    ASSERT_EQ(dialogsSeen.size(), 1u);
    EXPECT_EQ(dialogsSeen[0], (ULONG)IDD_OPEN_FILES);
    EXPECT_EQ(compareStage.load(), STAGE_LOAD);
    EXPECT_EQ(compareRequest.load(), request + 1);
    EXPECT_TRUE(eventPosted());
    EXPECT_FALSE(resultsReady);
}

TEST_F(ClientTest, FailedRunCancelledInOpenFilesEndsTheProgram)
{
    command(CMD_REFRESH);
    std::snprintf(messageText, sizeof messageText, "Zero length file: %s", pathA.c_str());
    // An answer of 0 stands for Cancel in the Open files dialog that follows the message.
    dialogAnswer = 0;
    clearEvent();
    WinSendMsg(client, WMU_COMPARE_FAILED, MPFROMLONG(compareRequest.load()), 0);
    // With no files to compare, the window asks the run for STAGE_QUIT and posts the event, so
    // that a waiting worker wakes and can end.
    EXPECT_EQ(compareStage.load(), STAGE_QUIT);
    EXPECT_TRUE(eventPosted());
    EXPECT_TRUE(profileHoldsSettings(settings)) << "closing wrote the Settings record";
}

TEST_F(ClientTest, OpenFilesWithNewFilesNeverAsks)
{
    compare("x\n", "x\n");
    markCompositeEdited();
    dialogAnswer = 1;
    command(CMD_OPEN_FILES);
    // The edits are dropped without a question here, unlike CMD_REFRESH, which asks first.
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_FALSE(compositeEdited);
    EXPECT_EQ(compareStage.load(), STAGE_LOAD);
    EXPECT_FALSE(resultsReady);
    dialogAnswer = 0;
    // The load from the first dialog is still pending, so Cancel is judged by the request number
    // and not by resultsReady.
    ULONG request = compareRequest.load();
    command(CMD_OPEN_FILES);
    EXPECT_EQ(compareRequest.load(), request) << "Cancel starts nothing";

    // The File menu's item and Ctrl+O open the same dialog.
    runPending(STAGE_LOAD);
    // The dialogs opened so far are forgotten, so the list compared at the end holds one entry for
    // the menu item and one for the key.
    dialogsSeen.clear();
    ASSERT_TRUE(pmtestChooseMenuItem(frame, CMD_OPEN_FILES));
    process();
    pmtestPressKey(client, 0, 'o', KC_CTRL);
    process();
    EXPECT_EQ(dialogsSeen, (std::vector<ULONG>{IDD_OPEN_FILES, IDD_OPEN_FILES}));
}

TEST_F(ClientTest, ShowLineNumbersRepaintsOnly)
{
    compare("alpha\nbeta\n", "alpha\nbeta\n");
    sizeClient(640, 480);
    repaint();
    // Row 0 matches in both files and has a white background, so any other colour in a column
    // means something is drawn there.
    ULONG white = rgb(CLR_WHITE);
    ULONG request = compareRequest.load();
    LONG cw = layout.charWidth;
    // Without numbers: the mark column is blank, the separator follows.
    EXPECT_FALSE(rowHasOtherThan(0, 0, cw, white));
    EXPECT_TRUE(rowHasOtherThan(0, cw, 2 * cw, white));
    command(CMD_LINE_NUMBERS);
    EXPECT_EQ(settings.showLineNumbers, 1);
    EXPECT_EQ(itemAttr(CMD_LINE_NUMBERS, MIA_CHECKED), MIA_CHECKED);
    // The numbers are a matter of painting alone: no request is made and the result stays valid.
    EXPECT_EQ(compareRequest.load(), request);
    EXPECT_TRUE(resultsReady);
    EXPECT_TRUE(boxesSeen.empty());
    // "    1", a blank mark, then the separator.
    EXPECT_FALSE(rowHasOtherThan(0, 0, 4 * cw, white));
    // Numbers are right-aligned in five columns, so the 1 fills column 4 and columns 0 to 3 stay
    // blank.
    EXPECT_TRUE(rowHasOtherThan(0, 4 * cw, 5 * cw, white)) << "the number 1 is drawn";
    EXPECT_FALSE(rowHasOtherThan(0, 5 * cw, 6 * cw, white));
    EXPECT_TRUE(rowHasOtherThan(0, 6 * cw, 7 * cw, white));
    command(CMD_LINE_NUMBERS);
    EXPECT_EQ(settings.showLineNumbers, 0);
    EXPECT_EQ(itemAttr(CMD_LINE_NUMBERS, MIA_CHECKED), 0);
    EXPECT_FALSE(rowHasOtherThan(0, 0, cw, white));
    EXPECT_TRUE(rowHasOtherThan(0, cw, 2 * cw, white));
}

// Labels stand for the names in the frame title and the title lines while
// they name the files compared; a file chosen instead shows its own name.
TEST_F(ClientTest, LabelsNameTheFilesInTheTitles)
{
    setFileLabel(0, "a/main.c");
    setFileLabel(1, "b/main.c");
    // A label is bound to the path it stands for, and once the file name differs from that path
    // the name itself is shown.
    bindFileLabel(0, pathA.c_str());
    bindFileLabel(1, pathB.c_str());
    compare("x\n", "y\n");
    EXPECT_EQ(windowText(frame), "Velk a/main.c b/main.c");
    command(CMD_SHOW_FILE_A);
    EXPECT_EQ(windowText(hwndTitle), "a/main.c");
    command(CMD_SHOW_FILE_B);
    EXPECT_EQ(windowText(hwndTitle), "b/main.c");

    std::string other = tempDir + "/other.txt";
    std::ofstream(other) << "z\n";
    // Writing the buffer directly replaces the bound name, so File B's label no longer applies
    // while File A's still does.
    std::snprintf(fileNameB, maxPathLength, "%s", other.c_str());
    runPending(STAGE_LOAD);
    EXPECT_EQ(windowText(frame), "Velk a/main.c " + other);
    EXPECT_EQ(windowText(hwndTitle), other);
    // The labels are taken back so that they do not outlast the test.
    setFileLabel(0, nullptr);
    setFileLabel(1, nullptr);
}

// A name is shown in the titles as messages show it: a byte that is not
// UTF-8 as \xHH (never as a code page 437 glyph), a control byte by its
// escape; a UTF-8 name as it is.
TEST_F(ClientTest, TitlesShowNamesAsMessagesDo)
{
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"b\xFF\xE9-latin1.txt", "b\\xFF\\xE9-latin1.txt"},
        {"tab\there.txt", "tab\\there.txt"},
        {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
    };
    compare("x\n", "y\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string fileB = tempDir + "/" + c.name;
        // The load opens the file under its raw bytes, so it must exist under that name; the
        // escaped form is for display alone.
        std::ofstream(fileB) << "z\n";
        std::snprintf(fileNameB, maxPathLength, "%s", fileB.c_str());
        runPending(STAGE_LOAD);
        EXPECT_EQ(windowText(frame), "Velk " + pathA + " " + tempDir + "/" + c.shown);
        command(CMD_SHOW_FILE_B);
        EXPECT_EQ(windowText(hwndTitle), tempDir + "/" + c.shown);
        // Going back to the composite makes CMD_SHOW_FILE_B a real view switch in the next pass.
        command(CMD_SHOW_COMPOSITE);
    }
}

TEST_F(ClientTest, ViewSwitchesKeepEachViewsPositionAndTheMenuState)
{
    compare(numberedLines("a", 100), numberedLines("a", 100) + "extra\n");
    sizeForPage(20, 40);
    // Moving 40 rows on a page of 20 scrolls the composite, so its position differs from a fresh
    // one in both the top and the cursor.
    moveCursor(client, 40);
    ViewPosition composite = position;

    command(CMD_SHOW_FILE_A);
    EXPECT_EQ(currentView, VIEW_FILE_A);
    EXPECT_EQ(position.topLine, 1);
    EXPECT_EQ(position.cursorRow, 1);
    EXPECT_EQ(windowText(hwndTitle), pathA);
    // The item of the view on show is both checked and disabled; the other views' items are
    // neither.
    EXPECT_EQ(itemAttr(CMD_SHOW_FILE_A, MIA_CHECKED | MIA_DISABLED), MIA_CHECKED | MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_SHOW_COMPOSITE, MIA_CHECKED | MIA_DISABLED), 0);
    EXPECT_EQ(itemAttr(IDM_EDIT, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_MARK_ALL, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_UNMARK_ALL, MIA_DISABLED), MIA_DISABLED);
    ULONG value = 0;
    // Pending messages are handled first, so the title line has been painted before its pixel is
    // read.
    process();
    ASSERT_TRUE(pmtestQueryPixel(hwndTitle, 1, 1, &value));
    EXPECT_EQ(value, pmtestColourRGB(CLR_BACKGROUND)) << "the title line keeps the desktop's colours";
    // Five rows down from row 1 gives the cursor row 6 expected when File A is shown again.
    moveCursor(client, 5);

    command(CMD_SHOW_FILE_B);
    // File A has 100 lines, so File B's first line is number 101.
    EXPECT_EQ(position.topLine, 101);
    EXPECT_EQ(windowText(hwndTitle), pathB);
    EXPECT_EQ(itemAttr(CMD_SHOW_FILE_A, MIA_CHECKED | MIA_DISABLED), 0);
    EXPECT_EQ(itemAttr(IDM_EDIT, MIA_DISABLED), MIA_DISABLED);

    command(CMD_SHOW_COMPOSITE);
    EXPECT_EQ(position.topLine, composite.topLine);
    EXPECT_EQ(position.topRow, composite.topRow);
    EXPECT_EQ(position.cursorRow, composite.cursorRow);
    EXPECT_EQ(position.leftColumn, composite.leftColumn);
    EXPECT_EQ(itemAttr(IDM_EDIT, MIA_DISABLED), 0);
    EXPECT_EQ(itemAttr(CMD_MARK_ALL, MIA_DISABLED), 0);
    EXPECT_EQ(itemAttr(CMD_SHOW_COMPOSITE, MIA_CHECKED | MIA_DISABLED), MIA_CHECKED | MIA_DISABLED);

    command(CMD_SHOW_FILE_A);
    EXPECT_EQ(position.cursorRow, 6) << "File A's view kept its cursor";
}

// A load run completes File B's name in its buffer under fileNameLock; a
// view switch while the run is pending reads the name only under the lock,
// so the title line never shows a name half written. The run here completes
// the name once the view switch waits for the lock, or once it has ended
// without waiting.
TEST_F(ClientTest, TitleLineReadsTheFileNamesUnderTheLock)
{
    compare("x\n", "x\n");
    command(CMD_REFRESH);
    // File B is named by its directory with a closing slash, the unfinished name that the run
    // completes.
    std::snprintf(fileNameB, maxPathLength, "%s/", tempDir.c_str());
    // Taken here because the lambda runs on the other thread, which needs to know whose wait to
    // look for.
    const pid_t windowThread = threadId();
    // The first flag says that the run holds the lock; the second ends the run's wait if the view
    // switch finished without blocking, so the test cannot hang.
    std::atomic<bool> locked{false}, switched{false};
    bool waited = false;
    std::thread run([&] {
        // Held to the end of the lambda, so a reader that waits sees the name after
        // completeFileBName has finished with it.
        std::lock_guard<std::mutex> hold(fileNameLock);
        locked = true;
        waited = awaitWaitingFor(windowThread, fileNameLock, switched);
        completeFileBName(fileNameB, maxPathLength, fileNameA);
    });
    while (!locked) std::this_thread::yield();
    // The switch starts once the lock is known to be held; earlier, it could read the unfinished
    // name and end without waiting.
    command(CMD_SHOW_FILE_B);
    switched = true;
    // Joining comes before the read of waited, a plain bool written by the other thread.
    run.join();
    EXPECT_TRUE(waited) << "the view switch did not wait for fileNameLock";
    // A directory given for File B is completed with File A's own file name, here a.txt.
    EXPECT_EQ(windowText(hwndTitle), tempDir + "/a.txt") << "File B's name as the run completed it";
}

// File B named by its directory is completed by the load; the result shows
// the file that was compared in the title line, not the directory.
TEST_F(ClientTest, ResultShowsTheCompletedFileBNameInTheTitleLine)
{
    compare("x\n", "x\n");
    command(CMD_SHOW_FILE_B);
    std::filesystem::create_directory(tempDir + "/sub");
    std::ofstream(tempDir + "/sub/a.txt") << "y\n";
    std::snprintf(fileNameB, maxPathLength, "%s/sub/", tempDir.c_str());
    command(CMD_REFRESH);
    runPending(STAGE_LOAD);
    // Checked first, since the title below says nothing if the load did not complete the name.
    ASSERT_STREQ(fileNameB, (tempDir + "/sub/a.txt").c_str());
    EXPECT_EQ(windowText(hwndTitle), tempDir + "/sub/a.txt");
}

TEST_F(ClientTest, EditMenuFollowsMarksAndTheClipboard)
{
    compare("x\ny\n", "x\n");
    // An empty clipboard.
    WinOpenClipbrd(hab);
    PVOID block = nullptr;
    DosAllocMem(&block, 16, PAG_COMMIT | PAG_READ | PAG_WRITE);
    std::strcpy((char *)block, "clip\n");
    // After a successful call the memory belongs to the clipboard, so the test must not free it.
    ASSERT_TRUE(WinSetClipbrdData(hab, (LHANDLE)block, CF_TEXT, CFI_POINTER));
    WinCloseClipbrd(hab);

    // The item states are worked out when the pull-down is about to open, so this message is sent
    // again after each change of the marks.
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(IDM_EDIT), 0);
    EXPECT_EQ(itemAttr(CMD_CUT, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_COPY, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_DELETE, MIA_DISABLED), MIA_DISABLED);
    // Paste depends on the text on the clipboard, not on marks.
    EXPECT_EQ(itemAttr(CMD_PASTE, MIA_DISABLED), 0);

    markFlag[2] = -1;
    markedCount = 1;
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(IDM_EDIT), 0);
    EXPECT_EQ(itemAttr(CMD_CUT, MIA_DISABLED), 0);
    EXPECT_EQ(itemAttr(CMD_COPY, MIA_DISABLED), 0);
    EXPECT_EQ(itemAttr(CMD_DELETE, MIA_DISABLED), 0);

    // Other pull-downs change nothing.
    markedCount = 0;
    // With no marks left, handling the Edit menu would disable Cut; that it stays enabled shows
    // that the message for another menu left it alone.
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(IDM_OPTIONS), 0);
    EXPECT_EQ(itemAttr(CMD_CUT, MIA_DISABLED), 0);

    // While a run is pending there is nothing to cut, copy or delete.
    markedCount = 1;
    // One line is still marked, so it is the pending run and not the marks that disables the
    // items.
    command(CMD_REFRESH);
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(IDM_EDIT), 0);
    EXPECT_EQ(itemAttr(CMD_CUT, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_DELETE, MIA_DISABLED), MIA_DISABLED);
}

TEST_F(ClientTest, ExitWithAnEditedCompositeAsks)
{
    compare("x\n", "x\n");
    markCompositeEdited();
    boxAnswer = MBID_CANCEL;
    command(CMD_EXIT);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, "Do you want to save the changed composite?");
    EXPECT_EQ(boxesSeen[0].caption, "Exit Velk");
    EXPECT_EQ(boxesSeen[0].idWindow, (ULONG)IDW_CLOSE_QUESTION);
    EXPECT_EQ(boxesSeen[0].style, (ULONG)(MB_YESNOCANCEL | MB_ICONQUESTION | MB_HELP));
    EXPECT_TRUE(WinIsWindow(hab, frame));
    EXPECT_FALSE(profileHasEntry()) << "a cancelled close saves nothing";

    // No closes without saving; Yes saves through the save dialog, then
    // closes.
    static std::string savedPath;
    // The hook below captures nothing, as it is passed as a plain function, so it reaches the path
    // through a static variable. The value is assigned separately because a static initializer
    // would run just once.
    savedPath = tempDir + "/saved.txt";
    pmtestSetFileDialogHook([](PFILEDLG dialog) -> LONG {
        std::snprintf(dialog->szFullFile, sizeof dialog->szFullFile, "%s", savedPath.c_str());
        return DID_OK;
    });
    // No has to come before Yes: the saved file must be absent after No, and the Yes pass creates
    // it.
    for (ULONG answer : {MBID_NO, MBID_YES}) {
        // Removes the record of the previous pass, so a match below proves a new write.
        std::remove(profilePath().c_str());
        boxAnswer = answer;
        // Gives each pass a tab width of its own, so that the record checked cannot be one from
        // another pass.
        settings.tabWidth = (LONG)answer;
        // The count starts from what is there, as the cancelled close already left one question in
        // the list.
        size_t asked = boxesSeen.size();
        command(CMD_EXIT);
        EXPECT_EQ(boxesSeen.size(), asked + 1) << answer;
        EXPECT_TRUE(profileHoldsSettings(settings)) << answer;
        // The exit status tells the two ways out apart: 1 after the composite was saved, 0 after
        // it was discarded.
        EXPECT_EQ(exitStatus, answer == MBID_YES ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(savedPath), answer == MBID_YES);
    }
    // The hook is shared state and would otherwise answer later file dialogs too.
    pmtestSetFileDialogHook(nullptr);
}

TEST_F(ClientTest, ExitWithAnUneditedCompositeClosesAtOnceAndSavesTheFont)
{
    compare("x\n", "x\n");
    ASSERT_NE(currentFont, nullptr);
    command(CMD_EXIT);
    EXPECT_TRUE(boxesSeen.empty());
    // Closing copies the current font's name and size into settings before the record is written.
    EXPECT_STREQ(settings.fontFaceName, currentFont->attrs.szFacename);
    EXPECT_EQ(settings.fontPointSize, currentFont->pointSize);
    EXPECT_TRUE(profileHoldsSettings(settings));
    std::ifstream in(profilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Velk]"), std::string::npos);
}

TEST_F(ClientTest, SaveApplicationWritesTheRecord)
{
    // Changed directly, with no command that would store it, so the record must come from the
    // message below.
    settings.showLineNumbers = 1;
    WinSendMsg(client, WM_SAVEAPPLICATION, 0, 0);
    EXPECT_TRUE(profileHoldsSettings(settings));
}

// A session ended by a signal or a logout keeps every choice made in it:
// each change is stored as it is made, not only at the end.
TEST_F(ClientTest, EverySettingChangeIsStoredAtOnce)
{
    compare("x\n", "x\n");
    struct Case {
        const char *what;
        USHORT command;
        ULONG answer; // the dialog's result
        bool stores;
    };
    // An answer of 1 accepts the dialog and 2 cancels it; the options that open none have 0. A
    // cancelled dialog must leave the profile without an entry.
    const Case cases[] = {
        {"Ignore all blanks", CMD_IGNORE_ALL, 0, true},
        {"Case sensitive", CMD_CASE_SENSITIVE, 0, true},
        {"Interleave unmatched lines", CMD_INTERLEAVE, 0, true},
        {"Show line numbers", CMD_LINE_NUMBERS, 0, true},
        {"Changes inside lines", CMD_CHANGES_INSIDE, 0, true},
        {"colours set", CMD_DEFINE_COLOURS, 1, true},
        {"colours cancelled", CMD_DEFINE_COLOURS, 2, false},
        {"font chosen", CMD_SET_FONT, 1, true},
        {"font cancelled", CMD_SET_FONT, 2, false},
        {"tab width set", CMD_SET_TAB, 1, true},
        {"tab width cancelled", CMD_SET_TAB, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with no profile, so an entry found afterwards was stored by this case's
        // command.
        std::remove(profilePath().c_str());
        // An option may have left its run pending; it is finished at whatever stage it asked for
        // before the next change.
        if (!resultsReady) runPending(compareStage.load());
        USHORT inline0 = changesInsideLines;
        dialogAnswer = c.answer;
        command(c.command);
        EXPECT_EQ(profileHasEntry(), c.stores);
        if (!c.stores) continue;
        EXPECT_TRUE(profileHoldsSettings(settings)) << "the record as the session has it now";
        // The inside-lines option is stored under its own key, apart from the Settings record, so
        // it is read separately and its first byte is compared with the flag.
        UCHAR stored[2] = {};
        ULONG size = sizeof stored;
        ASSERT_TRUE(
            PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, INLINE_OPTION_KEY, stored, &size));
        EXPECT_EQ(stored[0], changesInsideLines & 1);
        if (c.command == CMD_CHANGES_INSIDE) {
            EXPECT_NE(changesInsideLines, inline0);
        }
    }
    EXPECT_TRUE(boxesSeen.empty());
    // The toggle above changed this global, which is not part of settings, so it is set back by
    // hand.
    changesInsideLines = 1;
}

// A profile that cannot be written: the session says so once, naming the
// profile and the reason, and the choices stay in force; a new session says
// so again. Root writes through permissions, so the read-only cases give up
// that override.
TEST_F(ClientTest, AProfileThatCannotBeWrittenIsToldOnceASession)
{
    struct Case {
        const char *what;
        void (*arrange)(const std::string &folder, const std::string &file);
        const char *reason;
        // Marks the cases that rest on file permissions, which root would write through.
        bool permissions;
    };
    const Case cases[] = {
        {"a folder in its place",
         [](const std::string &, const std::string &file) { mkdir(file.c_str(), 0700); }, "Is a directory",
         false},
        {"a link loop",
         [](const std::string &folder, const std::string &file) {
             // The profile points to the loop link and that link points back to the profile, so
             // resolving the path cannot end.
             symlink((folder + "/loop").c_str(), file.c_str());
             symlink(file.c_str(), (folder + "/loop").c_str());
         },
         "Too many levels of symbolic links", false},
        {"a read-only folder",
         [](const std::string &folder, const std::string &) { chmod(folder.c_str(), 0555); },
         "Permission denied", true},
        {"a read-only profile",
         [](const std::string &, const std::string &file) {
             // The file has to be written before it is made read-only.
             std::ofstream(file) << "[Velk]\n";
             chmod(file.c_str(), 0444);
         },
         "Permission denied", true},
    };
    compare("x\n", "x\n");
    const std::string file = profilePath();
    const std::string folder = file.substr(0, file.rfind('/'));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case put in the profile's place, be it a directory, links or a
        // read-only file.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.arrange(folder, file);
        boxesSeen.clear();
        USHORT before = settings.showLineNumbers;
        {
            // The override is given up for this block alone, so the clean-up after it runs with
            // the usual rights.
            WithoutDacOverride dropped;
            if (c.permissions && !dropped.active) {
                // The folder is made writable again even for a skipped case, so that the next pass
                // can clear it.
                chmod(folder.c_str(), 0700);
                continue; // cannot give up the permission override here
            }
            command(CMD_LINE_NUMBERS);
            // Together with the command before it and the save message below, this makes three
            // failing stores, which must show a single box.
            command(CMD_IGNORE_ALL);
            if (!resultsReady) runPending(compareStage.load());
            WinSendMsg(client, WM_SAVEAPPLICATION, 0, 0);
            ASSERT_EQ(boxesSeen.size(), 1u) << "one box for the session's failed stores";
            EXPECT_EQ(boxesSeen[0].text, "Can not store the settings in " + file + " (" + c.reason +
                                             "). The choices made hold until Velk ends.");
            EXPECT_EQ(boxesSeen[0].caption, "Problem");
            EXPECT_EQ(boxesSeen[0].idWindow, (ULONG)IDW_PROBLEM);
            EXPECT_EQ(settings.showLineNumbers, before ^ 1) << "the choice holds for the session";
            EXPECT_EQ(itemAttr(CMD_LINE_NUMBERS, MIA_CHECKED), (before ^ 1) ? MIA_CHECKED : 0);

            // The next session tells it again.
            WinDestroyWindow(frame);
            // A new window counts as a new session, so its first failed store is told again. The
            // list is not cleared in between, hence two boxes in all.
            createWindow();
            command(CMD_LINE_NUMBERS);
            EXPECT_EQ(boxesSeen.size(), 2u);
        }
        chmod(folder.c_str(), 0700);
        // Each case is a session of its own.
        WinDestroyWindow(frame);
        // The window made inside the block has already told its failure, so the next case needs
        // another one.
        createWindow();
        compare("x\n", "x\n");
    }
    // Once the profile can be written again, stores succeed without a word.
    std::filesystem::remove_all(folder);
    boxesSeen.clear();
    // The folder itself is gone at this point, so the store has to create it as well as the file.
    command(CMD_LINE_NUMBERS);
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_TRUE(profileHoldsSettings(settings));
}

TEST_F(ClientTest, HelpMessages)
{
    // The window answers the help manager's query with the number of the keys panel.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(client, HM_QUERY_KEYS_HELP, 0, 0)), PANEL_KEYS);
    dialogAnswer = 1;
    // The inform message with the value 1 opens the colour information dialog instead of a help
    // panel.
    WinSendMsg(client, HM_INFORM, MPFROMSHORT(1), 0);
    ASSERT_EQ(dialogsSeen.size(), 1u);
    EXPECT_EQ(dialogsSeen[0], (ULONG)IDD_COLOUR_INFO);
}

TEST_F(ClientTest, LaterCommandsChangeNothingVisible)
{
    compare("x\ny\n", "x\n");
    sizeClient(640, 480);
    repaint();
    // Index 2 holds the composite's line count; an unchanged count shows that neither command
    // rebuilt the composite with other lines.
    LONG count = lineCount[2];
    for (USHORT id : {CMD_DEFINE_COLOURS, CMD_SET_FONT}) {
        command(id);
        EXPECT_EQ(lineCount[2], count) << id;
        EXPECT_FALSE(compositeEdited) << id;
        EXPECT_TRUE(resultsReady) << id;
    }
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(boxesSeen.empty());
}

TEST_F(ClientTest, TabCommandRunsTheTabDialog)
{
    compare("\tx\n", "\tx\n");
    sizeClient(640, 480);
    repaint();
    dialogAnswer = 1;
    command(CMD_SET_TAB);
    ASSERT_EQ(dialogsSeen.size(), 1u);
    EXPECT_EQ(dialogsSeen[0], (ULONG)IDD_TAB);
}
