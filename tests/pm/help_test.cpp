// The help table for every window id, the help library's panels, and the
// help manager's messages: extended help, keys help, help for help, F1 and
// an inform link.
#include "pmtest_util.h"
#include "resources/ids.h"
#include "resources/resources.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the help path from the raw table up to the help window on screen. The first tests look up
// window and item ids in the linked help table without opening a window. The rest use a fixture
// that ties a real frame to a help instance, sends help messages or keys, and reads back which
// panel is shown. The client procedure records what it receives in the shared list received, so a
// test can also count what reached the main window. Counts add up until the list is cleared, so
// fixture setup ends by emptying it.
TEST(HelpTable, EveryWindowFindsItsExtendedHelpPanel)
{
    const HELPTABLE *table = findHelpTableResource(ID_VELK);
    ASSERT_NE(table, nullptr);
    struct Entry {
        USHORT window, panel;
    };
    const Entry entries[] = {{1, 401},   {100, 402}, {256, 409}, {140, 504}, {120, 503}, {150, 502},
                             {160, 505}, {201, 403}, {170, 409}, {180, 507}, {ID_FOLDERS, PANEL_FOLDERS}};
    for (const Entry &e : entries) {
        EXPECT_EQ(pmHelpPanelFor(table, e.window, 0), e.panel) << e.window;
        EXPECT_EQ(pmHelpPanelFor(table, e.window, 0x7777), e.panel) << e.window; // no such item
    }
    EXPECT_EQ(pmHelpPanelFor(table, IDD_ABOUT, 0), 0);
}

// The folder window's menu items, while the frame shows it.
TEST(HelpTable, FolderWindowItemsFindTheirPanels)
{
    const HELPTABLE *table = findHelpTableResource(ID_VELK);
    struct Entry {
        USHORT item, panel;
    };
    const Entry entries[] = {{IDM_FOLDER_FILE, PANEL_FOLDER_FILE},     {CMD_FOLDER_OPEN, PANEL_FOLDER_FILE},
                             {CMD_REFRESH, PANEL_FOLDER_FILE},         {CMD_EXIT, PANEL_FOLDER_FILE},
                             {IDM_FOLDER_VIEW, PANEL_FOLDER_VIEW},     {CMD_NEXT_DIFFERENCE, PANEL_FOLDER_VIEW},
                             {CMD_PREV_DIFFERENCE, PANEL_FOLDER_VIEW}, {CMD_FOLDER_ONLY, PANEL_FOLDER_VIEW},
                             {CMD_ABOUT, PANEL_HELP_MENU}};
    // The window id picks the subtable and the item id picks the panel within it, so a pull-down
    // and its commands can share one panel.
    for (const Entry &e : entries) EXPECT_EQ(pmHelpPanelFor(table, ID_FOLDERS, e.item), e.panel) << e.item;
}

// Tests the main window's subtable twice: first by lookup, whatever the order of the entries, then
// by reading the raw array to pin its order, entry size and end mark.
TEST(HelpTable, MainWindowItemsFindTheirPanels)
{
    const HELPTABLE *table = findHelpTableResource(ID_VELK);
    struct Entry {
        USHORT item, panel;
    };
    const Entry entries[] = {{1, 404},
                             {12, 404},
                             {13, 404},
                             {10, 402},
                             {11, 409},
                             {4, 410},
                             {48, 420},
                             {49, 421},
                             {41, 410},
                             {42, 410},
                             {43, 410},
                             {44, 410},
                             {45, 410},
                             {46, 410},
                             {2, 407},
                             {20, 407},
                             {21, 407},
                             {22, 407},
                             {24, 407},
                             {25, 407},
                             {60, 512},
                             {61, 512},
                             {62, 512},
                             {3, 408},
                             {30, 408},
                             {31, 408},
                             {32, 408},
                             {33, 408},
                             {34, 408},
                             {40, 416}, // Match repeated lines
                             {35, 408},
                             {39, 415}, // Changes inside lines
                             {36, 503},
                             {37, 504},
                             {38, 505},
                             {9, 405},
                             {90, 405},
                             {SC_HELPEXTENDED, 405},
                             {SC_HELPKEYS, 405},
                             {SC_HELPINDEX, 405},
                             {91, 405},
                             {CMD_FOLDER_LIST, PANEL_FOLDERS}};
    for (const Entry &e : entries) EXPECT_EQ(pmHelpPanelFor(table, ID_VELK, e.item), e.panel) << e.item;
    // FID_CLIENT is not among the subtable's items, so the lookup falls back to the window's
    // extended help panel.
    EXPECT_EQ(pmHelpPanelFor(table, ID_VELK, FID_CLIENT), PANEL_MAIN);
    // The subtable's entries stand in the order of the menu.
    const HELPSUBTABLE *sub = table[0].phstHelpSubTable;
    const USHORT order[] = {1,
                            10,
                            11,
                            12,
                            CMD_FOLDER_LIST,
                            13,
                            4,
                            48,
                            49,
                            41,
                            42,
                            43,
                            44,
                            45,
                            46,
                            2,
                            20,
                            21,
                            22,
                            24,
                            25,
                            60,
                            61,
                            62,
                            3,
                            30,
                            31,
                            32,
                            33,
                            34,
                            40,
                            35,
                            39,
                            36,
                            37,
                            38,
                            9,
                            90,
                            SC_HELPEXTENDED,
                            SC_HELPKEYS,
                            SC_HELPINDEX,
                            91};
    // The first element is the size of one entry in USHORTs: an item id and its panel id. The
    // stride of 2 below depends on it, so a mismatch must stop the test here.
    ASSERT_EQ(sub[0], 2);
    // Item ids stand at odd positions: i = 0 reads sub[1], i = 1 reads sub[3]. The panel ids
    // between them are left to the lookups above.
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i) EXPECT_EQ(sub[1 + 2 * i], order[i]) << i;
    // A zero item id ends the subtable. With the 42 ids listed it is sub[85], so an entry added to
    // the table but not to this list fails here.
    EXPECT_EQ(sub[1 + 2 * (sizeof order / sizeof order[0])], 0);
}

// Window procedure of the fixture's client. It records each message before acting on it, so the
// keys help query is counted even though it is answered here and not passed on.
MRESULT helpClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    received.push_back({hwnd, msg, mp1, mp2});
    // The help manager asks the application which panel describes its keys; the reply is the panel
    // id to show.
    if (msg == HM_QUERY_KEYS_HELP) return MRFROMSHORT(PANEL_KEYS);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Gives each test its own help instance and a visible main window associated with it, with the
// focus in the client.
class Help : public ::testing::Test {
  protected:
    void SetUp() override
    {
        received.clear();
        HELPINIT init;
        // Fields not set below must be zero, not stack leftovers.
        std::memset(&init, 0, sizeof init);
        init.cb = sizeof init;
        init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
        init.pszHelpWindowTitle = (PSZ) "Velk Help Window";
        init.fShowPanelId = CMIC_HIDE_PANEL_ID;
        init.pszHelpLibraryName = (PSZ) "velk.hlp";
        help = WinCreateHelpInstance(testHab, &init);
        ASSERT_NE(help, 0u);
        returnCode = init.ulReturnCode;
        ASSERT_TRUE(WinRegisterClass(testHab, "HelpTest", helpClientProc, 0, 0));
        // FCF_STANDARD includes the menu and the accelerator table, loaded under ID_VELK. The F9
        // and menu bar tests need them.
        ULONG flags = FCF_STANDARD;
        frame =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "HelpTest", nullptr, 0, 0, ID_VELK, &client);
        ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
        WinSetFocus(HWND_DESKTOP, client);
        // Lets the messages caused by creation and focus arrive first, so that the clear below
        // really leaves the tests a count of zero.
        pmtestProcessEvents();
        received.clear();
    }
    void TearDown() override
    {
        // The frame goes before the help instance it is still associated with.
        WinDestroyWindow(frame);
        WinDestroyHelpInstance(help);
    }
    // Text of the panel now on show. It displays nothing itself, so the caller sends the help
    // message first.
    std::string text()
    {
        char buffer[8192];
        pmtestHelpText(help, sizeof buffer, buffer);
        return buffer;
    }
    HWND help = 0, frame = 0, client = 0;
    // Starts nonzero, so a zero can only be the value SetUp copied from init.
    ULONG returnCode = 99;
};

TEST_F(Help, LibraryHoldsEveryPanelTheTablesName)
{
    EXPECT_EQ(returnCode, 0u) << "velk.hlp was not found beside the test";
    for (USHORT panel : {401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 430, 431, 432, 433, 502, 503, 504, 505,
                         507}) {
        WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID));
        EXPECT_EQ(pmtestHelpPanel(help), panel);
        // A panel that exists but holds little more than a title fails too: at least 81 characters
        // are needed.
        EXPECT_GT(text().size(), 80u) << panel;
    }
}

// Shows the panel first and then reads its text, so after the call the help window stays on that
// panel.
std::string panelText(HWND help, USHORT panel)
{
    WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID));
    char buffer[16384];
    pmtestHelpText(help, sizeof buffer, buffer);
    return buffer;
}

// The help speaks of Linux: no drives, no backslashes, no end-of-file byte
// in saved files; the Open Files help names the fields as the dialog shows
// them; the keys panel lists the standard keys too.
TEST_F(Help, TextsSpeakOfLinuxAndNameWhatTheUserSees)
{
    for (USHORT panel :
         {1, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 430, 431, 432, 433, 502, 503, 504, 505, 507}) {
        // This local hides the fixture's text() within the loop.
        std::string text = panelText(help, panel);
        // The search is case-sensitive and matches parts of words, hence both spellings of drive;
        // "driver" would fail as well.
        for (const char *word : {"drive", "Drive", "\\", "1A", "OS/2"})
            EXPECT_EQ(text.find(word), std::string::npos) << panel << " mentions " << word;
    }
    std::string open = panelText(help, PANEL_OPEN_FILES);
    const DLGTEMPLATEDEF *tpl = findDialogResource(IDD_OPEN_FILES);
    ASSERT_NE(tpl, nullptr);
    for (ULONG n = 0; n < tpl->cItems; ++n) {
        const DLGITEMDEF &item = tpl->items[n];
        // Null is tested before the text is read, and empty text is skipped because find would
        // match it in any panel.
        if (std::strcmp(item.pszClass, WC_STATIC) == 0 && item.pszText && *item.pszText) {
            EXPECT_NE(open.find(item.pszText), std::string::npos)
                << "the help does not name " << item.pszText;
        }
    }
    std::string keys = panelText(help, PANEL_KEYS);
    for (const char *key : {"Ctrl+C", "Ctrl+X", "Ctrl+V", "Ctrl+A", "Ctrl+S", "Ctrl+Q", "F5", "Alt+Down",
                            "Alt+Up", "F7", "Shift+F7", "wheel", "Ctrl+O", "Del or Alt+Del", "F10", "Escape"})
        EXPECT_NE(keys.find(key), std::string::npos) << "the keys help leaves out " << key;
}

TEST_F(Help, HelpForHelpAndExtendedHelp)
{
    // HM_DISPLAY_HELP with both parameters zero asks for the help on using help.
    WinSendMsg(help, HM_DISPLAY_HELP, 0, 0);
    EXPECT_NE(text().find("Using help"), std::string::npos);
    WinSendMsg(help, HM_EXT_HELP, 0, 0);
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_MAIN);
}

TEST_F(Help, KeysHelpAsksTheActiveWindowForItsPanel)
{
    // The same message the menu item causes. The query then reaches helpClientProc, whose answer
    // decides the panel.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPKEYS), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(countReceived(HM_QUERY_KEYS_HELP), 1);
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_KEYS);
    pmtestPressKey(client, VK_F9, 0, 0); // the accelerator does the same
    pmtestProcessEvents();
    // Nothing cleared the list in between, so this is the first query plus the one from F9.
    EXPECT_EQ(countReceived(HM_QUERY_KEYS_HELP), 2);
}

TEST_F(Help, F1ShowsTheMainWindowsPanel)
{
    pmtestPressKey(client, VK_F1, 0, 0);
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_MAIN);
    EXPECT_EQ(countReceived(WM_CHAR), 1); // only the release reaches the client
}

// The help window as the user has it on screen.
QWidget *shownHelpWindow()
{
    // Matches the title set in SetUp, so it finds only a help window opened by the fixture's own
    // instance.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QStringLiteral("Velk Help Window")) return top;
    return nullptr;
}

TEST_F(Help, EscapeClosesTheHelpWindowWhateverHasTheFocusInIt)
{
    const char *const parts[] = {"the text", "the Back button", "the window"};
    for (const char *part : parts) {
        SCOPED_TRACE(part);
        // The previous round closed the help window, so each round opens it again.
        pmtestPressKey(client, VK_F1, 0, 0);
        ASSERT_EQ(pmtestHelpPanel(help), PANEL_MAIN);
        QWidget *window = shownHelpWindow();
        ASSERT_NE(window, nullptr);
        QWidget *target = window;
        // Compares pointers, not text: part is a copy of an element of parts. The third round
        // matches neither test and keeps the window itself as target.
        if (part == parts[0]) target = window->findChild<QTextBrowser *>();
        if (part == parts[1]) target = window->findChild<QPushButton *>();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Escape, Qt::ShiftModifier);
        pmtestProcessEvents();
        EXPECT_EQ(pmtestHelpPanel(help), PANEL_MAIN) << "Shift+Escape is not Escape";
        QTest::keyClick(target, Qt::Key_Escape);
        pmtestProcessEvents();
        // Panel 0 means that no help is shown.
        EXPECT_EQ(pmtestHelpPanel(help), 0) << "the help window is still shown";
        EXPECT_EQ(shownHelpWindow(), nullptr);
        // An Escape that leaked through to the client would raise this count.
        EXPECT_EQ(countReceived(WM_CHAR), 1) << "the main window saw only F1's release";
        // The count above is for one round, so the next must start from zero.
        received.clear();
    }
}

// Follows two links forward, then goes back the same way. The third Back must fail because the
// main panel was the first one shown.
TEST_F(Help, LinksLeadToPanelsAndAnInformLinkInformsTheWindow)
{
    WinSendMsg(help, HM_EXT_HELP, 0, 0);
    ASSERT_TRUE(pmtestFollowHelpLink(help, 0));
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_FILE_MENU);
    ASSERT_TRUE(pmtestFollowHelpLink(help, 0)); // on to saving
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_SAVE);
    EXPECT_TRUE(pmtestHelpBack(help));
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_FILE_MENU);
    EXPECT_TRUE(pmtestHelpBack(help));
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_MAIN);
    EXPECT_FALSE(pmtestHelpBack(help));
    // Tries the main panel's links in turn until one sends HM_INFORM to the client. The panel is
    // shown again each time because an ordinary link leaves it; link 0, for instance, led to the
    // file menu above. Running out of links ends the test.
    for (ULONG n = 0; countReceived(HM_INFORM) == 0; ++n) {
        WinSendMsg(help, HM_EXT_HELP, 0, 0);
        ASSERT_TRUE(pmtestFollowHelpLink(help, n)) << "panel 401 has no inform link";
    }
    EXPECT_EQ(pmtestHelpPanel(help), PANEL_MAIN); // an inform link changes no panel
}

// The dialog hook and the dialog procedure are plain functions without access to the fixture, so
// they share the help handle and the result through these globals.
USHORT panelSeenInDialog = 0;
HWND helpInstance = 0;

// Runs while the dialog is up. WinDlgBox returns only after the dialog is dismissed, so the panel
// is noted first and the dismissal comes last.
void askHelpInDialog(HWND hwnd, ULONG)
{
    pmtestPressKey(hwnd, VK_F1, 0, 0);
    panelSeenInDialog = pmtestHelpPanel(helpInstance);
    WinDismissDlg(hwnd, 1);
}

MRESULT plainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Associates the dialog before the user could press a key in it; the message still goes on to
    // the default procedure.
    if (msg == WM_INITDLG) WinAssociateHelpInstance(helpInstance, hwnd);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Help, F1InADialogShowsItsExtendedHelp)
{
    // Must be set before WinDlgBox, since plainDlgProc uses it during WM_INITDLG.
    helpInstance = help;
    pmtestSetDialogHook(askHelpInDialog);
    WinDlgBox(HWND_DESKTOP, frame, plainDlgProc, 0, IDD_TAB, nullptr);
    EXPECT_EQ(panelSeenInDialog, PANEL_TAB);
    // Puts an unrelated panel on show, so that an F1 without effect in the next dialog could not
    // pass for the right answer.
    WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(PANEL_OPEN_FILES), MPFROMSHORT(HM_RESOURCEID));
    // The About dialog has no help of its own: F1 there shows the general
    // panel of the main window that owns it.
    WinDlgBox(HWND_DESKTOP, frame, plainDlgProc, 0, IDD_ABOUT, nullptr);
    EXPECT_EQ(panelSeenInDialog, PANEL_MAIN);
    // Later tests must not have their dialogs dismissed by this hook.
    pmtestSetDialogHook(nullptr);
}

// The help window opens beside the main window where the screen has room,
// else over it, and never over its menu bar.
TEST_F(Help, HelpWindowOpensBesideOrOverTheMainWindowBelowItsMenuBar)
{
    LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    struct Case {
        // y counts up from the bottom of the screen. On a screen 768 high the first frame has y =
        // 768 - 300 = 468, so its top edge touches the top of the screen.
        LONG x, y, cx, cy; // the main frame, PM coordinates
        bool beside;
    } cases[] = {
        {0, screenHeight - 300, 200, 300, true},                 // room to its right
        {screenWidth - 200, screenHeight - 300, 200, 300, true}, // room to its left
        {0, 0, screenWidth, screenHeight, false},                // the whole screen
        {20, 10, screenWidth - 40, screenHeight - 20, false},    // nearly
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.cx));
        // A fresh help instance opens its window anew.
        WinDestroyHelpInstance(help);
        HELPINIT init;
        std::memset(&init, 0, sizeof init);
        init.cb = sizeof init;
        init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
        init.pszHelpLibraryName = (PSZ) "velk.hlp";
        // Stored in the fixture's member, so the next round or TearDown destroys it.
        help = WinCreateHelpInstance(testHab, &init);
        WinAssociateHelpInstance(help, frame);
        // The frame is placed before help is asked for, because the position under test is the one
        // chosen when the help window opens.
        WinSetWindowPos(frame, 0, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
        pmtestProcessEvents();
        WinSendMsg(help, HM_EXT_HELP, 0, 0);
        pmtestProcessEvents();
        RECTL r;
        ASSERT_TRUE(pmtestHelpWindowRect(help, &r));
        SWP main, menu;
        WinQueryWindowPos(frame, &main);
        // The menu's position is relative to the frame, so the frame's own position is added
        // below.
        WinQueryWindowPos(WinWindowFromID(frame, FID_MENU), &menu);
        // The menu bar on the desktop.
        RECTL bar{main.x + menu.x, main.y + menu.y, main.x + menu.x + menu.cx, main.y + menu.y + menu.cy};
        // A bar without height could never be overlapped in the test below, which would then prove
        // nothing.
        ASSERT_GT(menu.cy, 0);
        // Strict comparisons: rectangles that only share an edge do not overlap.
        bool overlapsBar =
            r.xLeft < bar.xRight && r.xRight > bar.xLeft && r.yBottom < bar.yTop && r.yTop > bar.yBottom;
        EXPECT_FALSE(overlapsBar);
        bool overlapsMain = r.xLeft < main.x + main.cx && r.xRight > main.x && r.yBottom < main.y + main.cy &&
                            r.yTop > main.y;
        EXPECT_EQ(overlapsMain, !c.beside);
        // On the screen, and not a sliver.
        EXPECT_GE(r.xLeft, 0);
        EXPECT_GE(r.yBottom, 0);
        EXPECT_LE(r.xRight, screenWidth);
        EXPECT_LE(r.yTop, screenHeight);
        EXPECT_GT(r.xRight - r.xLeft, 150);
        EXPECT_GT(r.yTop - r.yBottom, 150);
    }
}

} // namespace
