// The folder window, headless: rows and states of generated trees, keys,
// the pair opened in the comparison window and the way back to the same
// row, the differing-only option, Refresh and the title's counts; and the
// list filling in from the folder threads while a Refresh cancels them.
#include "tests/window/clientfixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <unistd.h>

#include "editing/editing.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/folders.h"
#include "window/folderwin.h"
#include "window/window.h"

namespace {

// Counts calls of countWorkerStart. SetUp sets it back to 0, so a test reads only its own starts.
int workerStarts;

// Stands in for the function that starts the comparison window's worker. It reports success but
// starts nothing, so a pair that is opened stays unloaded until the test itself calls runPending
// or runComparison. That makes the pair comparison run in step with the test, while the folder
// list's own threads still run for real.
BOOL countWorkerStart(void)
{
    workerStarts++;
    return TRUE;
}

// Gives each test two empty folders to fill and helpers to drive the folder window. The usual
// order is write, openFolders, then keys or commands; the helpers that cause messages also handle
// them, so a test can look at the result at once.
class FolderTest : public ClientTest {
  protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The slash at the end matters: write joins root and relative path by plain concatenation,
        // and the expected titles and file names are built the same way.
        rootA = tempDir + "/a/";
        rootB = tempDir + "/b/";
        std::filesystem::create_directories(rootA);
        std::filesystem::create_directories(rootB);
        workerStarts = 0;
        // Set after the base SetUp, so it replaces whatever that leaves in the pointer, and before
        // any window is opened by a test.
        startPairWorker = countWorkerStart;
    }
    void TearDown() override
    {
        // Folder work ends before the base fixture is taken down, so that it does not go on while
        // the windows and the temporary folder it uses go away.
        endFolderWork();
        ClientTest::TearDown();
    }

    // Makes the parent folders as needed and replaces a file that exists already, which the tests
    // use to change a tree after it was scanned. Binary mode keeps CR, LF and NUL as given, and
    // the temporary stream is closed at the end of its statement, so the file is complete on
    // return.
    void write(const std::string &root, const std::string &relative, const std::string &text)
    {
        std::filesystem::path path = root + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Waits, handling messages, until `done` holds.
    void waitUntil(const std::function<bool()> &done, const char *what)
    {
        auto start = std::chrono::steady_clock::now();
        while (!done()) {
            process();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
                // A timeout is recorded as a failure but does not stop the test: the caller goes
                // on with whatever state there is.
                ADD_FAILURE() << "no " << what << " within a minute";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more round after the condition holds, because the condition can turn true while
        // messages are still queued; the test should see the window after those.
        process();
    }

    void waitForResults()
    {
        // The scan must have ended before the counts mean anything: earlier, 0 compared of 0 to
        // compare would already pass as complete.
        waitUntil([] { return folders.scanned && folders.compared >= folders.toCompare; },
                  "complete comparison of the folders");
    }

    void openFolders()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(openFolderWindow(rootA.c_str(), rootB.c_str()));
        process();
        sizeFolderWindow(640, 480);
        waitForResults();
    }

    void sizeFolderWindow(LONG cx, LONG cy)
    {
        // With SWP_SIZE alone, the position and the window to insert behind are ignored, so the
        // zeros do not move the frame.
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE);
        process();
    }

    void folderKey(USHORT vk, USHORT flags = 0)
    {
        pmtestPressKey(hwndFolders, vk, 0, flags);
        process();
    }

    void folderCommand(USHORT id)
    {
        // Posted to the frame as a menu choice is, and so carried out within the following process
        // call, not here.
        WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 0));
        process();
    }

    // The state of every row, by path.
    std::map<std::string, USHORT> states()
    {
        // A map gives access by path whatever the order of the rows. Asking it with [] for a path
        // that has no row yields 0 instead of a failure, so the tests that depend on which rows
        // exist compare shownPaths as well.
        std::map<std::string, USHORT> seen;
        for (const FolderRow &row : folders.list.rows) seen[rowPath(&folders.list, &row)] = row.state;
        return seen;
    }

    std::vector<std::string> shownPaths()
    {
        std::vector<std::string> paths;
        // The entries of folders.shown are indexes into list.rows, so this follows the
        // differing-only option, whereas states goes over hidden rows too.
        for (ULONG n : folders.shown) paths.push_back(rowPath(&folders.list, &folders.list.rows[n]));
        return paths;
    }

    std::string cursorPath()
    {
        const FolderRow *row = cursorRow();
        return row ? rowPath(&folders.list, row) : "";
    }

    void cursorToPath(const std::string &path)
    {
        // Here n is the position among the shown rows, which is what the cursor counts in, not the
        // index in list.rows. A path that is hidden at the moment therefore fails as if it did not
        // exist.
        for (std::size_t n = 0; n < folders.shown.size(); n++)
            if (shownPaths()[n] == path) {
                moveFolderCursor((LONG)n);
                return;
            }
        FAIL() << path << " is not shown";
    }

    // Either the comparison window or the folder window has the id FID_CLIENT, and this tells
    // which one fills the frame now.
    HWND shownClient() { return WinWindowFromID(frame, FID_CLIENT); }

    // Pixel rows of the folder window's row on page position `row`.
    LONG folderRowMiddle(LONG row)
    {
        // Window coordinates grow upwards from the bottom, so rows further down have smaller y.
        // With textTop 400 and lineHeight 16, row 2 gives 400 - 32 - 8 = 360.
        return folders.textTop - row * folders.lineHeight - folders.lineHeight / 2;
    }
    ULONG folderPixel(LONG x, LONG y)
    {
        ULONG value = 0xDEADBEEF;
        EXPECT_TRUE(pmtestQueryPixel(hwndFolders, x, y, &value)) << x << "," << y;
        return value;
    }

    std::string rootA, rootB;
};

} // namespace

// The expected row lists and title counts of the tests below rest on exactly this set of entries,
// 13 rows in all. Adding or removing one here changes those numbers.
class FolderKinds : public FolderTest {
  protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        write(rootA, "same.txt", "one\ntwo\n");
        write(rootB, "same.txt", "one\ntwo\n");
        write(rootA, "changed.txt", "one\n");
        write(rootB, "changed.txt", "uno\n");
        write(rootA, "crlf.txt", "one\r\ntwo\r\n");
        write(rootB, "crlf.txt", "one\ntwo\n");
        write(rootA, "case.txt", "Hello\n");
        write(rootB, "case.txt", "hello\n");
        // The length is given because a string built from the bare literal would end before the
        // NUL. The two files differ only in the CR, which would not count if they were compared as
        // text.
        write(rootA, "binary.dat", std::string("one\r\n\0", 6));
        write(rootB, "binary.dat", std::string("one\n\0", 5));
        write(rootA, "left.txt", "only here\n");
        write(rootB, "right.txt", "only there\n");
        write(rootA, "sub/inner.txt", "inner\n");
        write(rootB, "sub/inner.txt", "inner changed\n");
        write(rootA, "clash", "a file\n");
        std::filesystem::create_directories(rootB + "clash");
        write(rootA, "gone/file.txt", "in a folder only A has\n");
        // A relative target is looked up from the link's own folder, so both links lead to files
        // that exist, under different names.
        std::filesystem::create_symlink("same.txt", rootA + "link.txt");
        std::filesystem::create_symlink("changed.txt", rootB + "link.txt");
    }
};

TEST_F(FolderKinds, RowsComeInDiffOrderWithTheirStates)
{
    openFolders();
    // A folder comes directly before its contents, and a folder that only one tree has is still
    // walked, so gone/file.txt has a row too.
    std::vector<std::string> expected = {
        "binary.dat", "case.txt", "changed.txt", "clash",    "crlf.txt", "gone",         "gone/file.txt",
        "left.txt",   "link.txt", "right.txt",   "same.txt", "sub",      "sub/inner.txt"};
    EXPECT_EQ(shownPaths(), expected);
    std::map<std::string, USHORT> seen = states();
    EXPECT_EQ(seen["same.txt"], ROW_SAME);
    EXPECT_EQ(seen["changed.txt"], ROW_DIFFERS);
    EXPECT_EQ(seen["crlf.txt"], ROW_SAME_OPTIONS) << "CR never counts in a comparison";
    EXPECT_EQ(seen["case.txt"], ROW_DIFFERS) << "case counts by default";
    EXPECT_EQ(seen["binary.dat"], ROW_DIFFERS) << "a file with a NUL byte is compared by its bytes";
    EXPECT_EQ(seen["left.txt"], ROW_ONLY_A);
    EXPECT_EQ(seen["right.txt"], ROW_ONLY_B);
    EXPECT_EQ(seen["sub"], ROW_FOLDERS);
    EXPECT_EQ(seen["sub/inner.txt"], ROW_DIFFERS);
    EXPECT_EQ(seen["clash"], ROW_INCOMPARABLE);
    EXPECT_EQ(seen["gone"], ROW_ONLY_A);
    EXPECT_EQ(seen["gone/file.txt"], ROW_ONLY_A);
    EXPECT_EQ(seen["link.txt"], ROW_DIFFERS) << "links are compared by their targets";
}

TEST_F(FolderKinds, CaseIgnoredMakesTheSameLinesSameUnderTheOptions)
{
    // Set before the window opens, so the first comparison already uses it. It does not help
    // binary.dat, which is compared by bytes, nor changed.txt, whose letters differ.
    settings.caseSensitive = 0;
    openFolders();
    EXPECT_EQ(states()["case.txt"], ROW_SAME_OPTIONS);
    EXPECT_EQ(states()["binary.dat"], ROW_DIFFERS);
    EXPECT_EQ(states()["changed.txt"], ROW_DIFFERS);
}

TEST_F(FolderKinds, TitleNamesBothFoldersAndCountsWhatDiffers)
{
    openFolders();
    // Differ: binary, case, changed, clash, sub/inner, link; only in A:
    // gone, gone/file.txt, left; only in B: right.
    EXPECT_EQ(windowText(frame), "Velk " + rootA + " " + rootB + " (6 differ, 3 only in A, 1 only in B)");
    // The title's counts add up to 10 of the 13 rows. The other three are same.txt, crlf.txt,
    // which is the same under the options, and sub, which as a folder in both trees is no
    // difference itself.
    EXPECT_EQ(windowText(folders.title), "13 rows, every file compared");
}

TEST_F(FolderKinds, RowsAreDrawnInTheirSlotsColours)
{
    openFolders();
    std::vector<std::string> paths = shownPaths();
    // Gives a position among the shown rows, which is also the position on the page as long as the
    // list is not scrolled.
    auto rowOf = [&](const std::string &path) {
        return (LONG)(std::find(paths.begin(), paths.end(), path) - paths.begin());
    };
    // Right of the text, inside the row; the cursor's frame is on row 0.
    LONG x = folders.textWidth - 5;
    EXPECT_EQ(folderPixel(x, folderRowMiddle(rowOf("left.txt"))), rgb(slotColour(SLOT_FILE_A_BACK)));
    EXPECT_EQ(folderPixel(x, folderRowMiddle(rowOf("right.txt"))), rgb(slotColour(SLOT_FILE_B_BACK)));
    EXPECT_EQ(folderPixel(x, folderRowMiddle(rowOf("same.txt"))), rgb(slotColour(SLOT_MATCHED_BACK)));
    // If these two colours were equal, the checks above could pass with every row drawn alike.
    EXPECT_NE(rgb(slotColour(SLOT_FILE_A_BACK)), rgb(slotColour(SLOT_MATCHED_BACK)));
    // The cursor row is framed in its text colour.
    LONG bottom = folders.textTop - folders.lineHeight;
    // The lowest pixel line of row 0, where the frame runs; the middle of the row would show only
    // its background.
    EXPECT_EQ(folderPixel(x, bottom), rgb(slotColour(SLOT_UNMATCHED))); // binary.dat differs
    folderKey(VK_DOWN);
    EXPECT_EQ(folderPixel(x, bottom), rgb(slotColour(SLOT_MATCHED_BACK))) << "the frame moved on";
}

TEST_F(FolderKinds, KeysMoveTheCursorRow)
{
    // A page of four rows.
    openFolders();
    LONG lineHeight = folders.lineHeight;
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    // What the frame takes up beyond the folder window itself. It is added back below to get a
    // folder window of a chosen height.
    LONG extraY = swp.cy - folders.cy;
    // Room for the title and four and a half rows. The half row must not count as part of a page.
    sizeFolderWindow(400, extraY + folders.titleHeight + 4 * lineHeight + lineHeight / 2);
    ASSERT_EQ(folders.linesPerPage, 4);
    LONG page = folders.linesPerPage;
    LONG last = (LONG)folders.shown.size() - 1;
    struct Step {
        USHORT vk;
        LONG cursor;
    } steps[] = {
        {VK_DOWN, 1}, {VK_DOWN, 2},        {VK_UP, 1},       {VK_END, last}, {VK_PAGEUP, last - page},
        {VK_HOME, 0}, {VK_PAGEDOWN, page}, {VK_UP, page - 1}};
    // With 13 rows, last is 12 and a page is 4, so the cursor goes 1, 2, 1, 12, 8, 0, 4, 3. Each
    // step starts where the one before ended, so their order matters.
    for (const Step &step : steps) {
        folderKey(step.vk);
        EXPECT_EQ(folders.cursor, step.cursor) << "after key " << step.vk;
        EXPECT_GE(folders.cursor, folders.top) << "the cursor stays on the page";
        EXPECT_LT(folders.cursor, folders.top + page);
    }
    folderKey(VK_UP);
    folderKey(VK_HOME);
    folderKey(VK_UP);
    EXPECT_EQ(folders.cursor, 0) << "nothing above the first row";
}

TEST_F(FolderKinds, F7AndShiftF7GoFromDifferenceToDifference)
{
    openFolders();
    // Rows that are the same, or the same under the options, are passed over, and so is sub, a
    // folder in both trees. A row in one tree only counts as a difference, so F7 stops at gone.
    cursorToPath("crlf.txt");
    folderKey(VK_F7);
    EXPECT_EQ(cursorPath(), "gone");
    cursorToPath("same.txt");
    folderKey(VK_F7);
    EXPECT_EQ(cursorPath(), "sub/inner.txt");
    folderKey(VK_F7);
    EXPECT_EQ(cursorPath(), "sub/inner.txt") << "no difference below: the cursor stays";
    // Going up from sub/inner.txt passes sub and same.txt before it reaches right.txt.
    folderKey(VK_F7, KC_SHIFT);
    EXPECT_EQ(cursorPath(), "right.txt");
    cursorToPath("crlf.txt");
    folderKey(VK_F7, KC_SHIFT);
    EXPECT_EQ(cursorPath(), "clash");
}

TEST_F(FolderKinds, DifferingOnlyShowsTheRowsThatDifferAndKeepsTheCursorRow)
{
    openFolders();
    cursorToPath("left.txt");
    // Alt+H switches the option on and the command switches it off again. If either did nothing,
    // 10 rows would be shown instead of 13.
    pmtestPressKey(hwndFolders, 0, 'h', KC_ALT);
    process();
    folderCommand(CMD_FOLDER_ONLY);
    std::vector<std::string> differing = {"binary.dat", "case.txt",      "changed.txt", "clash",
                                          "gone",       "gone/file.txt", "left.txt",    "link.txt",
                                          "right.txt",  "sub/inner.txt"};
    // Alt+H and the menu command are the same toggle: twice is back.
    EXPECT_EQ(shownPaths().size(), folders.list.rows.size());
    EXPECT_EQ(cursorPath(), "left.txt");
    folderCommand(CMD_FOLDER_ONLY);
    EXPECT_EQ(shownPaths(), differing);
    EXPECT_EQ(cursorPath(), "left.txt");
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_FOLDER_ONLY), 2u);
    // A cursor on a row that is then hidden goes to the next one shown.
    folderCommand(CMD_FOLDER_ONLY);
    cursorToPath("same.txt");
    folderCommand(CMD_FOLDER_ONLY);
    // The rows after same.txt are sub and sub/inner.txt; sub is hidden as well, so the cursor
    // lands on the second.
    EXPECT_EQ(cursorPath(), "sub/inner.txt");
}

TEST_F(FolderKinds, EnterOpensThePairAndBackReturnsToTheSameRow)
{
    openFolders();
    cursorToPath("changed.txt");
    // Kept to check the position as well as the path after coming back.
    LONG cursor = folders.cursor;
    EXPECT_EQ(itemAttr(CMD_FOLDER_LIST, MIA_DISABLED), MIA_DISABLED) << "no list to go back to yet";
    folderKey(VK_NEWLINE);
    EXPECT_EQ(shownClient(), client) << "the comparison window takes the frame";
    EXPECT_STREQ(fileNameA, (rootA + "changed.txt").c_str());
    EXPECT_STREQ(fileNameB, (rootB + "changed.txt").c_str());
    EXPECT_EQ(workerStarts, 1);
    // No worker thread runs here, so the test carries out the load the request asked for; the
    // results are there only after this.
    runPending(STAGE_LOAD);
    EXPECT_TRUE(resultsReady);
    EXPECT_EQ(lineCount[0], 1);
    EXPECT_EQ(windowText(frame), "Velk " + rootA + "changed.txt " + rootB + "changed.txt");
    EXPECT_EQ(itemAttr(CMD_FOLDER_LIST, MIA_DISABLED), 0);

    // An edited composite: the close question first; Cancel stays.
    compositeEdited = TRUE;
    // The answer must be in place before the key, as the question comes up while the key is
    // handled.
    boxAnswer = MBID_CANCEL;
    pmtestPressKey(client, VK_LEFT, 0, KC_ALT);
    process();
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].idWindow, (ULONG)IDW_CLOSE_QUESTION);
    EXPECT_EQ(shownClient(), client);
    // No gives up the edits and lets the list come back; this time it is asked through the menu
    // command instead of Alt+Left.
    boxAnswer = MBID_NO;
    command(CMD_FOLDER_LIST);
    EXPECT_EQ(boxesSeen.size(), 2u);
    EXPECT_EQ(shownClient(), hwndFolders);
    EXPECT_EQ(folders.cursor, cursor);
    EXPECT_EQ(cursorPath(), "changed.txt");
    // Searching backwards from position 0 can match only there, so this tests how the title begins
    // and leaves the counts open.
    EXPECT_EQ(windowText(frame).rfind("Velk " + rootA + " " + rootB + " (", 0), 0u) << windowText(frame);

    // The next pair is a request to the worker already started; a file in
    // one tree only is compared with an empty file. It starts on the
    // composite, as `velk A B` does, whatever view the last pair showed.
    command(CMD_SHOW_FILE_A);
    command(CMD_FOLDER_LIST);
    // Read just before the pair is opened, so that the rise by exactly one below belongs to this
    // request.
    ULONG requests = compareRequest.load();
    cursorToPath("left.txt");
    folderCommand(CMD_FOLDER_OPEN);
    EXPECT_EQ(workerStarts, 1);
    EXPECT_EQ(compareRequest.load(), requests + 1);
    EXPECT_STREQ(fileNameB, "/dev/null");
    EXPECT_EQ(currentView, VIEW_COMPOSITE);
    runPending(STAGE_LOAD);
    EXPECT_EQ(lineCount[0], 1);
    EXPECT_EQ(lineCount[1], 0);
    command(CMD_FOLDER_LIST);
    EXPECT_EQ(boxesSeen.size(), 2u) << "an unedited composite asks nothing";
    EXPECT_EQ(cursorPath(), "left.txt");
}

// A file saved over in the comparison window: its row is compared again
// on the way back.
TEST_F(FolderKinds, TheOpenedRowIsComparedAgainOnTheWayBack)
{
    openFolders();
    cursorToPath("changed.txt");
    folderCommand(CMD_FOLDER_OPEN);
    runPending(STAGE_LOAD);
    // Written after the load, so the comparison window has seen the old text and only a fresh
    // comparison by the list can find the files equal. The title then goes from 6 to 5 that
    // differ.
    write(rootB, "changed.txt", "one\n");
    command(CMD_FOLDER_LIST);
    waitForResults();
    EXPECT_EQ(states()["changed.txt"], ROW_SAME);
    EXPECT_EQ(windowText(frame), "Velk " + rootA + " " + rootB + " (5 differ, 3 only in A, 1 only in B)");
}

// Case ignored in the comparison window: back in the list, the rows are
// compared again under the new options.
TEST_F(FolderKinds, OptionsChangedInTheComparisonAreTheListsOnTheWayBack)
{
    openFolders();
    EXPECT_EQ(states()["case.txt"], ROW_DIFFERS);
    cursorToPath("case.txt");
    folderCommand(CMD_FOLDER_OPEN);
    runPending(STAGE_LOAD);
    command(CMD_CASE_SENSITIVE);
    // The new option needs matching only; the lines already loaded are used again.
    runPending(STAGE_MATCH);
    command(CMD_FOLDER_LIST);
    waitForResults();
    EXPECT_EQ(states()["case.txt"], ROW_SAME_OPTIONS);
    EXPECT_EQ(cursorPath(), "case.txt");
}

TEST_F(FolderKinds, DoubleClickOpensThePairUnderThePointer)
{
    openFolders();
    std::vector<std::string> paths = shownPaths();
    LONG row = (LONG)(std::find(paths.begin(), paths.end(), "same.txt") - paths.begin());
    // The cursor is still on row 0, so same.txt can open only if the row is taken from the
    // pointer's position.
    pmtestDoubleClick(hwndFolders, 10, folderRowMiddle(row));
    process();
    EXPECT_EQ(shownClient(), client);
    EXPECT_STREQ(fileNameA, (rootA + "same.txt").c_str());
}

// The two rows refuse in different ways: sub silently, clash with a message that gives its reason.
// Neither may start a worker.
TEST_F(FolderKinds, RowsWithoutAPairOfFilesOpenNothing)
{
    openFolders();
    cursorToPath("sub");
    folderCommand(CMD_FOLDER_OPEN);
    EXPECT_EQ(shownClient(), hwndFolders) << "a folder has no text";
    EXPECT_TRUE(boxesSeen.empty());
    cursorToPath("clash");
    folderCommand(CMD_FOLDER_OPEN);
    EXPECT_EQ(shownClient(), hwndFolders);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text,
              "These entries cannot be compared as files: clash (regular file in A, directory in B)");
    EXPECT_EQ(workerStarts, 0);
}

TEST_F(FolderKinds, AFailedComparisonComesBackToTheList)
{
    openFolders();
    cursorToPath("changed.txt");
    folderCommand(CMD_FOLDER_OPEN);
    // Removed between opening and loading: the list still has the row, but the load can no longer
    // read the file in B.
    std::filesystem::remove(rootB + "changed.txt");
    ULONG posts = 0;
    // From here the test plays the worker's part by hand: it resets the event, runs the load,
    // which must fail, and reports that to the comparison window.
    DosResetEventSem(compareEvent, &posts);
    releaseTables(STAGE_LOAD);
    ASSERT_EQ(runComparison(STAGE_LOAD), RUN_FAILED);
    // The report carries the number of the current request, so it belongs to the pair now open.
    // Sent, not posted, it is handled before the call returns.
    WinSendMsg(client, WMU_COMPARE_FAILED, MPFROMLONG(compareRequest.load()), 0);
    process();
    ASSERT_EQ(boxesSeen.size(), 1u) << "the reason is shown";
    EXPECT_TRUE(dialogsSeen.empty()) << "no Open Files dialog";
    EXPECT_EQ(shownClient(), hwndFolders);
    EXPECT_EQ(cursorPath(), "changed.txt");
}

TEST_F(FolderKinds, RefreshRescansAndKeepsTheCursorRow)
{
    openFolders();
    cursorToPath("same.txt");
    write(rootB, "same.txt", "changed now\n");
    // This name sorts before the others, so same.txt moves from row 10 to row 11. The cursor must
    // follow the path, not the number.
    write(rootA, "added.txt", "new\n");
    pmtestPressKey(hwndFolders, VK_F5, 0, 0);
    process();
    waitForResults();
    EXPECT_EQ(states()["same.txt"], ROW_DIFFERS);
    EXPECT_EQ(states()["added.txt"], ROW_ONLY_A);
    EXPECT_EQ(cursorPath(), "same.txt");
    // Against the first scan, same.txt adds one to those that differ and added.txt one to those
    // only in A.
    EXPECT_EQ(windowText(frame), "Velk " + rootA + " " + rootB + " (7 differ, 4 only in A, 1 only in B)");
}

TEST_F(FolderTest, AnEmptyPairOfFoldersAndAnUnreadableOne)
{
    openFolders();
    EXPECT_TRUE(folders.list.rows.empty());
    EXPECT_EQ(windowText(frame), "Velk " + rootA + " " + rootB + " (0 differ, 0 only in A, 0 only in B)");
    // With no rows there is no cursor row; moving and opening must both do nothing.
    folderKey(VK_DOWN);
    folderCommand(CMD_FOLDER_OPEN);
    EXPECT_EQ(shownClient(), hwndFolders);
    if (geteuid() == 0) return; // root reads any folder
    std::filesystem::permissions(rootB, std::filesystem::perms::none);
    folderCommand(CMD_REFRESH);
    // Waits for the scan alone, since a scan that fails need not leave anything to compare.
    waitUntil([] { return folders.scanned; }, "end of the scan");
    // Given back before the checks, so the temporary folder can be removed whatever they find.
    std::filesystem::permissions(rootB, std::filesystem::perms::owner_all);
    EXPECT_NE(folders.problem.find("Permission denied"), std::string::npos) << folders.problem;
    EXPECT_EQ(windowText(frame), "Velk " + rootA + " " + rootB);
}

// Many files, compared on several threads while the window takes their
// results; a Refresh in the middle drops the old scan's threads and results.
// Run in the ThreadSanitizer build, this is the test of the hand-over.
TEST_F(FolderTest, TheListFillsInFromTheThreadsAndARefreshCancelsThem)
{
    const int files = 400;
    for (int n = 0; n < files; n++) {
        // The number in the name keeps all 400 names apart, while the remainder by 7 spreads them
        // over seven folders.
        std::string name = "d" + std::to_string(n % 7) + "/f" + std::to_string(n) + ".txt";
        std::string text = numberedLines("line ", 200);
        write(rootA, name, text);
        write(rootB, name, n % 3 == 0 ? text + "more\n" : text);
    }
    // Not openFolders, which would wait for every result and leave nothing for the Refresh to
    // interrupt.
    ASSERT_TRUE(openFolderWindow(rootA.c_str(), rootB.c_str()));
    process();
    waitUntil([] { return folders.scanned; }, "scan");
    // Again while the first scan's threads are still at work.
    folderCommand(CMD_REFRESH);
    waitForResults();
    // 400 and not 800: the files of the scan that was dropped must not be counted along with those
    // of the new one.
    EXPECT_EQ(folders.toCompare, (ULONG)files);
    ULONG differ = 0;
    for (const FolderRow &row : folders.list.rows) {
        EXPECT_NE(row.state, ROW_PENDING);
        if (row.state == ROW_DIFFERS) differ++;
    }
    // Every third file from 0 to 399 got an extra line, which is 400 / 3 rounded up: 402 / 3 =
    // 134.
    EXPECT_EQ(differ, (ULONG)(files + 2) / 3);
    // The window's running count must agree with the rows; a result taken over from the old scan
    // would put it too high.
    EXPECT_EQ(folders.differ, differ);
}

TEST_F(FolderTest, ThreadsAreEveryProcessorButOne)
{
    unsigned processors = std::thread::hardware_concurrency();
    // With 8 processors this is 7 threads, and with 2 it is 1. hardware_concurrency may return 0
    // when the number is unknown, which also gives 1.
    EXPECT_EQ(folderThreadCount(), processors > 2 ? (int)processors - 1 : 1);
}

// A loop is a row of its own, not comparable with its reason, never walked;
// Enter on it says why it cannot be compared.
TEST_F(FolderTest, ALoopIsReportedNotWalked)
{
    write(rootA, "sub/file.txt", "text\n");
    write(rootB, "sub/file.txt", "text\n");
    // Seen from sub, the target is the root itself, which holds sub again; following it would give
    // sub/up/sub/up and so on without end. Both trees get the link, so the row is not merely one
    // that a single tree has.
    std::filesystem::create_symlink("..", rootA + "sub/up");
    std::filesystem::create_symlink("..", rootB + "sub/up");
    openFolders();
    // Nothing is listed below sub/up, which shows that the link was not followed.
    std::vector<std::string> expected = {"sub", "sub/file.txt", "sub/up"};
    EXPECT_EQ(shownPaths(), expected);
    EXPECT_EQ(states()["sub/up"], ROW_INCOMPARABLE);
    cursorToPath("sub/up");
    EXPECT_STREQ(rowReason(&folders.list, cursorRow()), "recursive directory loop");
    folderCommand(CMD_FOLDER_OPEN);
    ASSERT_EQ(boxesSeen.size(), 1u);
    // Searched for within the text, because the message has more in it than the reason.
    EXPECT_NE(boxesSeen[0].text.find("recursive directory loop"), std::string::npos) << boxesSeen[0].text;
    EXPECT_EQ(shownClient(), hwndFolders);
}
