// The frame's menu bar built from menu 1, MM_SETITEMATTR, WM_INITMENU, and
// the accelerator table translated before the client sees a key.
#include "pmtest_util.h"
#include "resources/ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Drives a standard frame window with synthetic keys and menu choices, then checks which messages
// come out. Two window procedures do the recording: clientProc appends what the client gets to the
// shared received vector, and frameRecorder, subclassed onto the frame, keeps WM_SYSCOMMAND in
// frameSystemCommands. The Menu fixture builds a new window for each test, and its helpers filter
// received for commands and pull-down updates. A test step clears the recordings, triggers
// something, usually pumps the queue with pmtestProcessEvents and then compares; without the
// clear, messages of an earlier step would be counted again.
std::vector<Received> frameSystemCommands;
// The frame's procedure from before the subclassing. frameRecorder passes each message on to it,
// so it has to be set before the frame gets its next message.
PFNWP frameProcBefore = nullptr;
// What the client does when a pull-down is brought up to date.
std::function<void(USHORT)> onInitMenu;

// Records first and runs the hook second, so whatever the hook changes happens inside the
// WM_INITMENU call, before the sender gets its answer. Answering TRUE to WM_CHAR reports the key
// as handled and keeps it from the default procedure.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    received.push_back({hwnd, msg, mp1, mp2});
    // Calling an empty std::function throws, hence the second condition: most tests install no
    // hook.
    if (msg == WM_INITMENU && onInitMenu) onInitMenu(SHORT1FROMMP(mp1));
    if (msg == WM_CHAR) return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Listens without interfering: system commands are noted and still forwarded, so the frame behaves
// as it does without the subclass.
MRESULT frameRecorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_SYSCOMMAND) frameSystemCommands.push_back({hwnd, msg, mp1, mp2});
    return frameProcBefore(hwnd, msg, mp1, mp2);
}

class Menu : public ::testing::Test {
  protected:
    // Clears the recordings and the hook before creating the window, because creation already
    // sends messages to clientProc. A failed ASSERT leaves SetUp early, and TearDown still runs
    // then.
    void SetUp() override
    {
        received.clear();
        frameSystemCommands.clear();
        onInitMenu = nullptr;
        ASSERT_TRUE(WinRegisterClass(testHab, "MenuTest", clientProc, CS_SIZEREDRAW, 0));
        // Passed by address. ID_VELK serves as the frame's window id and as the id its menu and
        // accelerator table are loaded under.
        ULONG flags = FCF_STANDARD;
        frame =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "MenuTest", nullptr, 0, 0, ID_VELK, &client);
        ASSERT_NE(frame, 0u);
        menu = WinWindowFromID(frame, FID_MENU);
        ASSERT_NE(menu, 0u);
        frameProcBefore = WinSubclassWindow(frame, frameRecorder);
        // The client needs the focus before keys are pressed. What the focus change and the
        // creation left in the queue is pumped and then discarded, so a test starts with an empty
        // recording.
        WinSetFocus(HWND_DESKTOP, client);
        pmtestProcessEvents();
        received.clear();
    }
    void TearDown() override
    {
        // The hook is a global that outlives the fixture, and its lambdas capture this. It goes
        // before the window is destroyed, so nothing sent during destruction can run it.
        onInitMenu = nullptr;
        WinDestroyWindow(frame);
    }
    // MM_SETITEMATTR takes a mask and the new bits. With MIA_DISABLED as the mask, a check mark on
    // the same item stays as it is. TRUE beside the id makes the search include the pull-downs, so
    // one menu bar handle serves for items at both levels.
    void setDisabled(USHORT id, bool disabled)
    {
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                   MPFROM2SHORT(MIA_DISABLED, disabled ? MIA_DISABLED : 0));
    }
    // The pull-downs brought up to date, in order.
    std::vector<USHORT> initMenus()
    {
        std::vector<USHORT> ids;
        for (const Received &r : received)
            if (r.msg == WM_INITMENU) ids.push_back(SHORT1FROMMP(r.mp1));
        return ids;
    }
    // Clears received first, so commands() and initMenus() afterwards describe this one key. It
    // does not clear frameSystemCommands; tests that count system commands have to do that
    // themselves.
    void pressKey(USHORT vk, char ch, USHORT fs)
    {
        received.clear();
        pmtestPressKey(client, vk, ch, fs);
        pmtestProcessEvents();
    }

    // Masks the answer to the checked and disabled bits, so 0 means an enabled item without a
    // check mark.
    USHORT attr(USHORT id)
    {
        return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                       MPFROMSHORT(MIA_CHECKED | MIA_DISABLED)));
    }
    // The ids of the recorded WM_COMMAND messages in order of arrival. Items that act as system
    // commands do not show up here, since those go to the frame.
    std::vector<USHORT> commands()
    {
        std::vector<USHORT> ids;
        for (const Received &r : received)
            if (r.msg == WM_COMMAND) ids.push_back(SHORT1FROMMP(r.mp1));
        return ids;
    }
    HWND frame = 0, client = 0, menu = 0;
};

TEST_F(Menu, ClientIsCreatedInsideTheFrameWithTheMenuAlreadyThere)
{
    // The frame and the client have to find each other both ways: by parent from the client, and
    // by FID_CLIENT from the frame.
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), (ULONG)ID_VELK);
}

TEST_F(Menu, InitialStatesComeFromTheResource)
{
    // The composite item starts with both bits set, so the expected value is their union; the
    // items for the two files start with neither.
    EXPECT_EQ(attr(CMD_SHOW_COMPOSITE), MIA_CHECKED | MIA_DISABLED);
    EXPECT_EQ(attr(CMD_SHOW_FILE_A), 0);
    EXPECT_EQ(attr(CMD_SHOW_FILE_B), 0);
    for (USHORT id : std::vector<USHORT>{CMD_UNDO, CMD_REDO, CMD_CUT, CMD_COPY, CMD_DELETE})
        EXPECT_EQ(attr(id), MIA_DISABLED) << id;
    for (USHORT id : std::vector<USHORT>{CMD_PASTE, CMD_MARK_ALL, CMD_UNMARK_ALL, CMD_IGNORE_ALL,
                                         CMD_LINE_NUMBERS, CMD_SAVE_COMPOSITE, CMD_ABOUT, IDM_EDIT})
        EXPECT_EQ(attr(id), 0) << id;
}

// In the texts a tilde precedes the mnemonic letter and a tab separates the name from the key
// names. These key names are only displayed; whether a key works is tested with the accelerators
// below.
TEST_F(Menu, EveryCommandHasItsTextAndKey)
{
    struct Item {
        USHORT id;
        const char *text;
    };
    const Item items[] = {
        {CMD_OPEN_FILES, "~Open files...\tAlt+O, Ctrl+O"},
        {CMD_SAVE_COMPOSITE, "~Save composite...\tAlt+V, Ctrl+S"},
        {CMD_REFRESH, "~Refresh\tAlt+R, F5"},
        {CMD_EXIT, "E~xit\tF3, Ctrl+Q"},
        {CMD_UNDO, "U~ndo\tCtrl+Z"},
        {CMD_REDO, "~Redo\tCtrl+Shift+Z, Ctrl+Y"},
        {CMD_CUT, "Cu~t\tShift+Del, Ctrl+X"},
        {CMD_COPY, "~Copy\tCtrl+Ins, Ctrl+C"},
        {CMD_PASTE, "~Paste\tShift+Ins, Ctrl+V"},
        {CMD_DELETE, "~Delete\tDel, Alt+Del"},
        {CMD_MARK_ALL, "~Mark all\tAlt+M, Ctrl+A"},
        {CMD_UNMARK_ALL, "~Unmark All\tAlt+W"},
        {CMD_SHOW_FILE_A, "File ~A\tAlt+A"},
        {CMD_SHOW_FILE_B, "File ~B\tAlt+B"},
        {CMD_SHOW_COMPOSITE, "~Composite\tAlt+C"},
        {CMD_NEXT_DIFFERENCE, "Next ~difference\tF7, Alt+Down"},
        {CMD_PREV_DIFFERENCE, "P~revious difference\tShift+F7, Alt+Up"},
        {CMD_IGNORE_LEADING, "Ignore ~leading blanks\tAlt+L"},
        {CMD_IGNORE_TRAILING, "Ignore ~trailing blanks\tAlt+T"},
        {CMD_IGNORE_ALL, "~Ignore all blanks\tAlt+I"},
        {CMD_CASE_SENSITIVE, "Case ~sensitive\tAlt+S"},
        {CMD_INTERLEAVE, "Interleave ~unmatched lines\tAlt+U"},
        {CMD_MATCH_REPEATED, "Match re~peated lines\tAlt+P"},
        {CMD_LINE_NUMBERS, "Show line ~numbers\tAlt+N"},
        {CMD_DEFINE_COLOURS, "Define ~colours used...\tAlt+D"},
        {CMD_SET_FONT, "Set ~font used...\tAlt+F"},
        {CMD_SET_TAB, "Set TAB e~quivalent...\tAlt+Q"},
        {CMD_HELP_FOR_HELP, "~Help for help...\tShift+F10"},
        {SC_HELPEXTENDED, "~Extended help...\tF2"},
        {SC_HELPKEYS, "~Keys help...\tF9"},
        {SC_HELPINDEX, "Help ~index...\tF11"},
        {CMD_ABOUT, "~About..."},
        {IDM_FILE, "~File"},
        {IDM_EDIT, "~Edit"},
        {IDM_VIEW, "~View"},
        {IDM_OPTIONS, "~Options"},
        {IDM_HELP, "~Help"},
    };
    char text[100];
    for (const Item &item : items) {
        // A length of 0 means the item was not found. The ASSERT stops there, so text left over
        // from the previous item is not compared.
        ASSERT_GT(pmtestMenuItemText(frame, item.id, sizeof text, text), 0) << item.id;
        EXPECT_STREQ(text, item.text);
    }
}

TEST_F(Menu, SetItemAttrChangesCheckAndEnabledStates)
{
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(CMD_IGNORE_ALL, TRUE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    EXPECT_EQ(attr(CMD_IGNORE_ALL), MIA_CHECKED);
    // Mask MIA_DISABLED with value 0 clears that one bit: the item goes from checked and disabled
    // to checked.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(CMD_SHOW_COMPOSITE, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    EXPECT_EQ(attr(CMD_SHOW_COMPOSITE), MIA_CHECKED);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_EDIT, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    EXPECT_EQ(attr(IDM_EDIT), MIA_DISABLED);
    // An id that no item has is reported as FALSE.
    EXPECT_FALSE(LONGFROMMR(
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(777, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED))));
}

TEST_F(Menu, ChoosingAnItemSendsItsCommandAndLeavesTheCheckMarkAlone)
{
    ASSERT_TRUE(pmtestChooseMenuItem(frame, CMD_IGNORE_LEADING));
    pmtestProcessEvents();
    ASSERT_EQ(commands(), std::vector<USHORT>{CMD_IGNORE_LEADING});
    // Relies on the command being the last message recorded; the ASSERT above has made sure
    // received is not empty.
    EXPECT_EQ(SHORT1FROMMP(received.back().mp2), CMDSRC_MENU);
    EXPECT_EQ(attr(CMD_IGNORE_LEADING), 0);             // only the program checks items
    EXPECT_FALSE(pmtestChooseMenuItem(frame, CMD_CUT)); // disabled
}

// The same kind of choice as above, but the item's command goes out as WM_SYSCOMMAND, so it is
// found in the frame's recording and the client's has no WM_COMMAND.
TEST_F(Menu, HelpItemsAreSystemCommandsForTheFrame)
{
    ASSERT_TRUE(pmtestChooseMenuItem(frame, SC_HELPKEYS));
    pmtestProcessEvents();
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(frameSystemCommands.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(frameSystemCommands[0].mp1), SC_HELPKEYS);
}

TEST_F(Menu, OpeningAPullDownSendsInitMenuFirst)
{
    // Nothing is pumped between opening and checking, so WM_INITMENU must have reached the client
    // by the time pmtestOpenMenu returns.
    ASSERT_TRUE(pmtestOpenMenu(frame, IDM_EDIT));
    ASSERT_EQ(countReceived(WM_INITMENU), 1);
    for (const Received &r : received)
        if (r.msg == WM_INITMENU) {
            // The first parameter carries the id of the pull-down, the second the handle of the
            // menu bar it belongs to.
            EXPECT_EQ(SHORT1FROMMP(r.mp1), IDM_EDIT);
            EXPECT_EQ(HWNDFROMMP(r.mp2), menu);
        }
}

TEST_F(Menu, EveryAcceleratorReachesItsCommand)
{
    // A key is given either by virtual key or by character, with the other left 0. The system flag
    // tells which recording the command has to appear in.
    struct Key {
        USHORT vk;
        char ch;
        USHORT fs;
        USHORT cmd;
        bool system;
    };
    // The modifiers are part of the match. VK_DELETE is listed three times: with Shift it cuts,
    // with Alt or alone it deletes.
    const Key keys[] = {
        {VK_F2, 0, 0, SC_HELPEXTENDED, true},
        {VK_F3, 0, 0, CMD_EXIT, false},
        {VK_F9, 0, 0, SC_HELPKEYS, true},
        {VK_F10, 0, KC_SHIFT, CMD_HELP_FOR_HELP, false},
        {VK_F11, 0, 0, SC_HELPINDEX, true},
        {VK_INSERT, 0, KC_CTRL, CMD_COPY, false},
        {VK_INSERT, 0, KC_SHIFT, CMD_PASTE, false},
        {VK_DELETE, 0, KC_SHIFT, CMD_CUT, false},
        {VK_DELETE, 0, KC_ALT, CMD_DELETE, false},
        {VK_DELETE, 0, 0, CMD_DELETE, false},
        {0, 'a', KC_ALT, CMD_SHOW_FILE_A, false},
        {0, 'b', KC_ALT, CMD_SHOW_FILE_B, false},
        {0, 'c', KC_ALT, CMD_SHOW_COMPOSITE, false},
        {0, 'd', KC_ALT, CMD_DEFINE_COLOURS, false},
        {0, 'f', KC_ALT, CMD_SET_FONT, false},
        {0, 'i', KC_ALT, CMD_IGNORE_ALL, false},
        {0, 'l', KC_ALT, CMD_IGNORE_LEADING, false},
        {0, 'm', KC_ALT, CMD_MARK_ALL, false},
        {0, 'n', KC_ALT, CMD_LINE_NUMBERS, false},
        {0, 'o', KC_ALT, CMD_OPEN_FILES, false},
        {0, 'o', KC_CTRL, CMD_OPEN_FILES, false},
        {0, 'p', KC_ALT, CMD_MATCH_REPEATED, false},
        {0, 'q', KC_ALT, CMD_SET_TAB, false},
        {0, 'r', KC_ALT, CMD_REFRESH, false},
        {0, 's', KC_ALT, CMD_CASE_SENSITIVE, false},
        {0, 't', KC_ALT, CMD_IGNORE_TRAILING, false},
        {0, 'u', KC_ALT, CMD_INTERLEAVE, false},
        {0, 'v', KC_ALT, CMD_SAVE_COMPOSITE, false},
        {0, 'w', KC_ALT, CMD_UNMARK_ALL, false},
    };
    // Every item offered, as the program would have it when each key is
    // meant to act (the resource starts some of them disabled).
    for (const Key &k : keys)
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(k.cmd, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    for (const Key &k : keys) {
        // Both recordings are emptied for each key, so a command that arrives twice or in the
        // wrong recording cannot be mistaken for the next key's.
        received.clear();
        frameSystemCommands.clear();
        pmtestPressKey(client, k.vk, k.ch, k.fs);
        pmtestProcessEvents();
        for (const Received &r : received) // key releases are not translated
            if (r.msg == WM_CHAR) {
                EXPECT_TRUE(SHORT1FROMMP(r.mp1) & KC_KEYUP) << "the client saw key " << k.vk << k.ch;
            }
        if (k.system) {
            EXPECT_TRUE(commands().empty());
            ASSERT_EQ(frameSystemCommands.size(), 1u) << k.cmd;
            EXPECT_EQ(SHORT1FROMMP(frameSystemCommands[0].mp1), k.cmd);
        } else {
            // Comparing the whole list rejects a second command as well as a missing one.
            ASSERT_EQ(commands(), std::vector<USHORT>{k.cmd}) << "key " << k.vk << k.ch;
            EXPECT_EQ(SHORT1FROMMP(received.back().mp2), CMDSRC_ACCELERATOR);
        }
    }
}

// The steps share one window and build on each other: Cut stays enabled after the second step, and
// the Edit pull-down stays disabled from the fourth on. Moving a step changes what the later ones
// start from.
TEST_F(Menu, AKeyActsOnlyWhenItsItemIsOfferedAfterItsPullDownIsBroughtUpToDate)
{
    // Cut starts disabled and nothing enables it: the key does nothing, and
    // the client does not get it as a character either.
    pressKey(VK_DELETE, 0, KC_SHIFT);
    EXPECT_TRUE(commands().empty());
    // The pull-down is brought up to date although the item is disabled, because the update may be
    // what enables it.
    EXPECT_EQ(initMenus(), std::vector<USHORT>{IDM_EDIT});
    for (const Received &r : received)
        if (r.msg == WM_CHAR) {
            EXPECT_TRUE(SHORT1FROMMP(r.mp1) & KC_KEYUP);
        }

    // The client's WM_INITMENU decides: enabling the item there lets the
    // key act at once, and the pull-down is brought up to date before it.
    onInitMenu = [this](USHORT id) {
        // WM_INITMENU comes for other pull-downs too, so the hook checks which one is meant.
        if (id == IDM_EDIT) setDisabled(CMD_CUT, false);
    };
    pressKey(VK_DELETE, 0, KC_SHIFT);
    ASSERT_EQ(commands(), std::vector<USHORT>{CMD_CUT});
    EXPECT_EQ(initMenus(), std::vector<USHORT>{IDM_EDIT});
    // Walks up to the first WM_INITMENU; a command met on the way arrived too early.
    for (const Received &r : received) {
        if (r.msg == WM_COMMAND) ADD_FAILURE() << "the command came before WM_INITMENU";
        if (r.msg == WM_INITMENU) break;
    }

    // An item enabled until now but disabled by the update: nothing.
    onInitMenu = [this](USHORT id) {
        if (id == IDM_EDIT) setDisabled(CMD_PASTE, true);
    };
    // Paste has to be enabled before the key is pressed, otherwise the missing command would not
    // show that the update disabled it.
    ASSERT_EQ(attr(CMD_PASTE), 0);
    pressKey(VK_INSERT, 0, KC_SHIFT);
    EXPECT_TRUE(commands().empty());
    onInitMenu = nullptr;

    // An enabled item in a disabled pull-down: nothing, and the pull-down,
    // which cannot be opened, is not brought up to date either.
    setDisabled(IDM_EDIT, true);
    // The item itself is still enabled, so it is the disabled pull-down that holds the command
    // back.
    ASSERT_EQ(attr(CMD_MARK_ALL), 0);
    pressKey(0, 'm', KC_ALT);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(initMenus().empty());

    // Items of other pull-downs follow the same rule.
    pressKey(0, 'l', KC_ALT);
    EXPECT_EQ(commands(), std::vector<USHORT>{CMD_IGNORE_LEADING});
    EXPECT_EQ(initMenus(), std::vector<USHORT>{IDM_OPTIONS});
    setDisabled(CMD_IGNORE_LEADING, true);
    pressKey(0, 'l', KC_ALT);
    EXPECT_TRUE(commands().empty());

    // A system command's item too.
    setDisabled(SC_HELPKEYS, true);
    // pressKey leaves this recording alone. Cleared once here, it must be empty after the first F9
    // and hold exactly one entry after the second.
    frameSystemCommands.clear();
    pressKey(VK_F9, 0, 0);
    EXPECT_TRUE(frameSystemCommands.empty());
    setDisabled(SC_HELPKEYS, false);
    pressKey(VK_F9, 0, 0);
    EXPECT_EQ(frameSystemCommands.size(), 1u);

    // Open files, on the File pull-down, is brought up to date there too.
    pressKey(0, 'o', KC_ALT);
    EXPECT_EQ(commands(), std::vector<USHORT>{CMD_OPEN_FILES});
    EXPECT_EQ(initMenus(), std::vector<USHORT>{IDM_FILE});
}

TEST_F(Menu, AKeyIsCheckedAgainstTheStateWhenItsCommandIsHandled)
{
    // A change still waiting in the queue when the key is pressed (as a view
    // switch typed just before) is in effect when the key's command would be
    // carried out.
    ASSERT_EQ(attr(CMD_MARK_ALL), 0);
    // Posted and not sent, so the change is still in the queue when the key is pressed. A check
    // made at the press would find the pull-down enabled and let the command through.
    WinPostMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_EDIT, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    pressKey(0, 'm', KC_ALT);
    EXPECT_EQ(attr(IDM_EDIT), MIA_DISABLED);
    EXPECT_TRUE(commands().empty());

    // The reverse case: the pull-down is disabled at the press and enabled once the queue has been
    // worked off, so the command must go out.
    WinPostMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_EDIT, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    pressKey(0, 'm', KC_ALT);
    EXPECT_EQ(commands(), std::vector<USHORT>{CMD_MARK_ALL});
}

TEST_F(Menu, OtherKeysReachTheClientAsCharacterMessages)
{
    // Uses pmtestPressKey directly, because pressKey would clear the recording between the keys
    // and the messages of all three are examined together.
    pmtestPressKey(client, VK_DOWN, 0, 0);
    pmtestPressKey(client, 0, 'x', 0);
    pmtestPressKey(client, 0, 'j', KC_CTRL); // not in the table
    std::vector<Received> chars;
    for (const Received &r : received)
        if (r.msg == WM_CHAR) chars.push_back(r);
    ASSERT_EQ(chars.size(), 6u); // each key down and up
    // Down and up alternate: 0 and 1 are the arrow key, 2 and 3 the x, 4 and 5 Ctrl+J. In mp2 the
    // high word holds the virtual key and the low word the character.
    USHORT fs = SHORT1FROMMP(chars[0].mp1);
    EXPECT_TRUE(fs & KC_VIRTUALKEY);
    EXPECT_FALSE(fs & KC_KEYUP);
    EXPECT_EQ(SHORT2FROMMP(chars[0].mp2), VK_DOWN);
    EXPECT_TRUE(SHORT1FROMMP(chars[1].mp1) & KC_KEYUP);
    EXPECT_TRUE(SHORT1FROMMP(chars[2].mp1) & KC_CHAR);
    EXPECT_EQ(SHORT1FROMMP(chars[2].mp2), 'x');
    EXPECT_TRUE(SHORT1FROMMP(chars[4].mp1) & KC_CTRL);
}

} // namespace

namespace {

// Records into the same vector as clientProc, so the window handle in each entry tells the two
// clients apart. It does not run the onInitMenu hook.
MRESULT secondClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    received.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_CHAR) return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

// A frame shows one of its two clients with that one's menu bar and
// accelerators; the other keeps its menu's states while hidden.
TEST_F(Menu, AFrameSwitchesBetweenClientsWithTheirMenusAndKeys)
{
    ASSERT_TRUE(WinRegisterClass(testHab, "MenuTestSecond", secondClientProc, CS_SIZEREDRAW, 0));
    // Created as a plain child with id 0, no size and not visible. It answers to FID_CLIENT only
    // once pmShowFrameClient has put it in place.
    HWND second = WinCreateWindow(frame, "MenuTestSecond", nullptr, 0, 0, 0, 0, 0, frame, HWND_TOP, 0,
                                  nullptr, nullptr);
    ASSERT_NE(second, 0u);
    // A state that differs from the resource, set so that the end of the test can tell a kept menu
    // from one loaded afresh.
    setDisabled(CMD_SAVE_COMPOSITE, true);
    EXPECT_FALSE(pmShowFrameClient(frame, frame, ID_FOLDERS)) << "not a client of the frame";

    ASSERT_TRUE(pmShowFrameClient(frame, second, ID_FOLDERS));
    pmtestProcessEvents();
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), second);
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), (ULONG)ID_FOLDERS) << "the frame's id finds its help";
    HWND folderMenu = WinWindowFromID(frame, FID_MENU);
    EXPECT_NE(folderMenu, menu);
    char text[64];
    // The lookup goes through the menu the frame shows now: an item of the folder menu is found,
    // and one of the first menu gives 0.
    EXPECT_GT(pmtestMenuItemText(frame, CMD_FOLDER_OPEN, sizeof text, text), 0);
    EXPECT_EQ(pmtestMenuItemText(frame, CMD_SAVE_COMPOSITE, sizeof text, text), 0);
    // Alt+H is the folder window's; the command goes to the client shown.
    received.clear();
    WinSetFocus(HWND_DESKTOP, second);
    pmtestPressKey(second, 0, 'h', KC_ALT);
    pmtestProcessEvents();
    // Hides the fixture's commands(), which does not look at the window. Here the receiving window
    // matters, so the count includes it.
    int commands = 0;
    for (const Received &r : received)
        if (r.msg == WM_COMMAND && r.hwnd == second && SHORT1FROMMP(r.mp1) == CMD_FOLDER_ONLY) commands++;
    EXPECT_EQ(commands, 1);

    ASSERT_TRUE(pmShowFrameClient(frame, client, ID_VELK));
    pmtestProcessEvents();
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), menu) << "the first menu bar again, not a new one";
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(CMD_SAVE_COMPOSITE, TRUE),
                                      MPFROMSHORT(MIA_DISABLED))),
              MIA_DISABLED)
        << "its items kept their states";
    EXPECT_TRUE(WinIsWindow(testHab, second)) << "the hidden client stays";
}
