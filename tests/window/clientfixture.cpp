/*
 * Drives the real client window from tests by filling in the globals that the program shares
 * between its engine and its window. The windowing layer, path buffers and hooks are set up once
 * per process; each test then gets its own directory, reset globals and a new frame. Comparisons
 * run synchronously on the test's thread, and their result reaches the window through the
 * completion message. Input and sizing helpers drain pending events before they return, so a test
 * can check state or pixels right after a call.
 */
#include "tests/window/clientfixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editing/editing.h"
#include "editing/fonts.h"
#include "engine/linetable.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/prf.h"
#include "resources/ids.h"
#include "services/pool.h"
#include "services/services.h"
#include "window/client.h"
#include "window/window.h"

std::vector<MessageBoxSeen> boxesSeen;
ULONG boxAnswer = MBID_OK;
std::vector<ULONG> dialogsSeen;
ULONG dialogAnswer = 0;

// Null text or caption is recorded as an empty string, because a std::string must not be built
// from a null pointer.
static ULONG answerBox(PCSZ text, PCSZ caption, ULONG idWindow, ULONG flStyle)
{
    boxesSeen.push_back({text ? text : "", caption ? caption : "", idWindow, flStyle});
    return boxAnswer;
}

static void answerDialog(HWND hwndDlg, ULONG idDlg)
{
    dialogsSeen.push_back(idDlg);
    WinDismissDlg(hwndDlg, dialogAnswer);
}

// Prefix "x", count 3 and first 5 give "x5\nx6\nx7\n"; a count of zero or less gives an empty
// string.
std::string numberedLines(const std::string &prefix, int count, int first)
{
    std::string text;
    for (int i = first; i < first + count; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

// GoogleTest calls this for each suite that uses the fixture, so the static flag keeps the
// process-wide setup from running twice.
void ClientTest::SetUpTestSuite()
{
    // The final 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static bool started = false;
    if (started) return;
    started = true;
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    // Set first: the heap size and both path buffers are derived from it.
    maxPathLength = 4096;
    createSubHeap(SUBHEAP_PATH_BUFFERS * maxPathLength);
    fileNameA = getPathBuffer(maxPathLength);
    fileNameB = getPathBuffer(maxPathLength);
    DosCreateEventSem(nullptr, &compareEvent, 0, FALSE);
    WinRegisterClass(hab, CLIENT_CLASS_NAME, CLIENTWNDPROC, CS_SIZEREDRAW, 0);
    pmtestSetMessageBoxHook(answerBox);
    pmtestSetDialogHook(answerDialog);
}

void ClientTest::SetUp()
{
    // mkdtemp writes the directory's name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/velk-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tempDir = pattern;
    setenv("XDG_CONFIG_HOME", (tempDir + "/config").c_str(), 1);
    pathA = tempDir + "/a.txt";
    pathB = tempDir + "/b.txt";
    std::snprintf(fileNameA, maxPathLength, "%s", pathA.c_str());
    std::snprintf(fileNameB, maxPathLength, "%s", pathB.c_str());

    // A fresh window: the state a new process starts with.
    defaultSettings(&settings);
    matchRepeatedLines = 1;
    layout = WindowLayout{};
    position = ViewPosition{};
    for (auto &saved : savedPosition) saved = ViewPosition{};
    currentView = VIEW_COMPOSITE;
    viewTitle[VIEW_COMPOSITE] = compositeLabel;
    resultsReady = FALSE;
    overviewScale = 0;
    compositeEdited = FALSE;
    exitStatus = 0;
    fontList = currentFont = nullptr;
    compareStage.store(STAGE_LOAD);
    compareRequest.store(0);
    ULONG posts = 0;
    DosResetEventSem(compareEvent, &posts);
    boxesSeen.clear();
    boxAnswer = MBID_OK;
    dialogsSeen.clear();
    dialogAnswer = 0;

    // Created last, so that messages sent during creation already meet the reset globals.
    createWindow();
}

void ClientTest::createWindow()
{
    ULONG flags = FCF_STANDARD;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, CLIENT_CLASS_NAME, nullptr, 0, NULLHANDLE,
                               ID_VELK, &client);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_NE(client, NULLHANDLE);
    hwndFrame = frame;
    hwndClient = client;
    process();
}

void ClientTest::TearDown()
{
    // A test may have destroyed the window itself, so the handle is checked first.
    if (frame && WinIsWindow(hab, frame)) WinDestroyWindow(frame);
    hwndFrame = hwndClient = NULLHANDLE;
    process();
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
}

// The stream closes on return, so the text is written out before the engine reads the file.
static void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void ClientTest::compare(const std::string &textA, const std::string &textB)
{
    writeFile(pathA, textA);
    writeFile(pathB, textB);
    runPending(STAGE_LOAD);
}

// If the run does not complete, the assertion returns before reportDone, and the window is not
// told of a result.
void ClientTest::runPending(USHORT stage)
{
    ULONG posts = 0;
    DosResetEventSem(compareEvent, &posts);
    releaseTables(stage);
    ASSERT_EQ(runComparison(stage), RUN_COMPLETED) << messageText;
    reportDone();
}

void ClientTest::reportDone()
{
    // Carries the current request number, read at the time of sending.
    WinSendMsg(client, WMU_COMPARE_DONE, MPFROMLONG(compareRequest.load()), 0);
    process();
}

// Frame borders are measured, not assumed: a 650-wide frame around a 640-wide client adds 10, so
// asking for 300 sets the frame to 310.
void ClientTest::sizeClient(LONG cx, LONG cy)
{
    SWP frameSwp;
    RECTL clientRect;
    WinQueryWindowPos(frame, &frameSwp);
    WinQueryWindowRect(client, &clientRect);
    LONG extraX = frameSwp.cx - (clientRect.xRight - clientRect.xLeft);
    LONG extraY = frameSwp.cy - (clientRect.yTop - clientRect.yBottom);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, cx + extraX, cy + extraY, SWP_SIZE);
    process();
    WinQueryWindowRect(client, &clientRect);
    ASSERT_EQ(clientRect.xRight - clientRect.xLeft, cx);
    ASSERT_EQ(clientRect.yTop - clientRect.yBottom, cy);
    ASSERT_EQ(layout.clientWidth, cx);
    ASSERT_EQ(layout.clientHeight, cy);
}

void ClientTest::sizeForPage(LONG rows, LONG columns)
{
    // A zero line height means there are no font measures yet; any real size produces them.
    if (layout.lineHeight == 0) sizeClient(640, 480);
    LONG cx = 7 * scrollBarWidth + columns * layout.charWidth + layout.charWidth / 2;
    // The spare half line leaves room for rounding: 10 rows of 16 pixels get 168, which still
    // holds 10 whole rows.
    LONG cy = titleHeight + scrollBarHeight + rows * layout.lineHeight + layout.lineHeight / 2;
    sizeClient(cx, cy);
    ASSERT_EQ(layout.linesPerPage, rows);
    ASSERT_EQ(layout.columnsPerPage, columns);
}

void ClientTest::process()
{
    pmtestProcessEvents();
}

void ClientTest::cursorTo(LONG row)
{
    // moveCursor takes a distance: from row 3 to row 10 it is 7.
    moveCursor(client, row - position.cursorRow);
    process();
}

void ClientTest::command(USHORT id)
{
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 0));
    process();
}

void ClientTest::key(USHORT vk)
{
    WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk));
    process();
}

void ClientTest::repaint()
{
    WinInvalidateRect(client, nullptr, TRUE);
    process();
}

ULONG ClientTest::pixel(LONG x, LONG y)
{
    // This value comes back if the query fails and leaves it untouched; the failed expectation
    // does not stop the test.
    ULONG value = 0xDEADBEEF;
    EXPECT_TRUE(pmtestQueryPixel(client, x, y, &value)) << x << "," << y;
    return value;
}

ULONG ClientTest::rgb(LONG colourIndex)
{
    return pmtestColourRGB(colourIndex);
}

// Y grows upwards. With textTop 400 and lineHeight 16, row 0 covers 384 to 399 and row 1 covers
// 368 to 383, both ends included.
LONG ClientTest::rowBottom(LONG row)
{
    return layout.textTop - (row + 1) * layout.lineHeight;
}

LONG ClientTest::rowTop(LONG row)
{
    return layout.textTop - row * layout.lineHeight - 1;
}

// x1 is excluded, while both the bottom and top pixel rows are included.
bool ClientTest::rowHasOtherThan(LONG row, LONG x0, LONG x1, ULONG rgbValue)
{
    for (LONG y = rowBottom(row); y <= rowTop(row); ++y)
        for (LONG x = x0; x < x1; ++x)
            if (pixel(x, y) != rgbValue) return true;
    return false;
}

USHORT ClientTest::itemAttr(USHORT id, USHORT mask)
{
    return SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
}

std::string ClientTest::windowText(HWND hwnd)
{
    CHAR text[9000];
    LONG length = WinQueryWindowText(hwnd, sizeof text, text);
    // A zero or negative length gives an empty string.
    return std::string(text, length > 0 ? length : 0);
}

std::string ClientTest::profilePath()
{
    CHAR name[4096];
    return profileFileName(name, sizeof name) ? std::string(name) : std::string();
}
