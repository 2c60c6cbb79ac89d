// Dialogs built from the templates, their procedures' messages, modal runs
// answered by the test, message boxes and the file dialog.
#include "pmtest_util.h"
#include "resources/ids.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Runs dialogs from the resource templates against the window layer and judges them by window
// queries, return values and a shared message log. The dialog procedures append each message to
// that log and then hand it to the default procedure. For modal runs a test first installs a hook,
// which acts as the user while WinDlgBox is still running, and afterwards filters the log with
// messagesOf. The log and the subclassing state are globals, so they must be reset before a test
// relies on them.
std::vector<Received> dialogMessages;

// Logging comes before the default handling, so messages sent during that handling land later in
// the log than the one that caused them.
MRESULT recordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    dialogMessages.push_back({hwnd, msg, mp1, mp2});
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Returns copies in arrival order, taken from every dialog logged since the last clear, not from
// one particular window.
std::vector<Received> messagesOf(ULONG msg)
{
    std::vector<Received> out;
    for (const Received &r : dialogMessages)
        if (r.msg == msg) out.push_back(r);
    return out;
}

// The items count covers the whole template, while controls names just the ids worth looking up.
// Open Files, for example, lists 11 ids but has 19 items.
struct Expected {
    USHORT id;
    const char *title;
    std::set<USHORT> controls;
    size_t items;
};

const Expected expected[] = {
    {IDD_OPEN_FILES, "Open Files", {101, 102, 103, 104, 105, 106, 107, 108, 1, 2, 3}, 19},
    {IDD_ABOUT, "About", {1}, 6},
    {IDD_COLOURS,
     "Colour definition",
     {121, 122, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 1, 2, 123, 3},
     23},
    {IDD_FONT, "Set Font Used", {141, 142, 143, 1, 2, 3}, 7},
    {IDD_COLOUR_INFO, "Velk Colours", {151, 152, 153, 154, 155, 156, 157, 158, 1}, 19},
    {IDD_TAB, "Tab setting", {161, 1, 2, 3}, 6},
};

class Dialogs : public ::testing::Test {
  protected:
    // The hooks are set through free functions and are not owned by the fixture, so one left
    // installed could answer a dialog of a later test.
    void SetUp() override
    {
        dialogMessages.clear();
        pmtestSetDialogHook(nullptr);
        pmtestSetMessageBoxHook(nullptr);
    }
    void TearDown() override
    {
        pmtestSetDialogHook(nullptr);
        pmtestSetMessageBoxHook(nullptr);
        pmtestSetFileDialogHook(nullptr);
    }
};

TEST_F(Dialogs, EveryTemplateBuildsItsControlsUnderTheirIds)
{
    int params = 0;
    for (const Expected &e : expected) {
        // Without this, the check for exactly one WM_INITDLG would also count those of the
        // templates loaded before.
        dialogMessages.clear();
        HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, recordingDlgProc, 0, e.id, &params);
        ASSERT_NE(dlg, 0u) << e.id;
        char title[64];
        WinQueryWindowText(dlg, sizeof title, title);
        EXPECT_STREQ(title, e.title);
        EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), e.id);
        for (USHORT id : e.controls)
            EXPECT_NE(WinWindowFromID(dlg, id), 0u) << "dialog " << e.id << " control " << id;
        const DLGTEMPLATEDEF *tpl = findDialogResource(e.id);
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl->cItems, e.items) << e.id;
        auto init = messagesOf(WM_INITDLG);
        ASSERT_EQ(init.size(), 1u);
        // The create parameter must arrive unchanged in mp2. The address of params serves as a
        // recognisable value; its content is not used.
        EXPECT_EQ(PVOIDFROMMP(init[0].mp2), &params);
        WinDestroyWindow(dlg);
    }
}

TEST_F(Dialogs, ControlsArePlacedFromTheBottomLeft)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, recordingDlgProc, 0, IDD_OPEN_FILES, nullptr);
    SWP entry, list, open, cancel, dialog;
    WinQueryWindowPos(WinWindowFromID(dlg, 101), &entry);
    WinQueryWindowPos(WinWindowFromID(dlg, 105), &list);
    WinQueryWindowPos(WinWindowFromID(dlg, 1), &open);
    WinQueryWindowPos(WinWindowFromID(dlg, 2), &cancel);
    WinQueryWindowPos(dlg, &dialog);
    // y grows upwards and names a window's bottom edge, so y + cy - 1 is its top row. A list at y
    // 30 with height 120 covers rows 30 to 149, and the entry field must start at 150 or higher.
    EXPECT_GT(entry.y, list.y + list.cy - 1); // the entry field is above the list
    EXPECT_LT(open.y, list.y);                // the buttons are at the bottom
    EXPECT_GT(cancel.x, open.x + open.cx - 1);
    // 360 x 200 dialog units: width / height keeps the units' ratio.
    const DLGTEMPLATEDEF *tpl = findDialogResource(IDD_OPEN_FILES);
    // Comparing ratios keeps the test independent of the pixel size of a dialog unit. 80 of 360
    // units is about 0.222, so anything from 0.202 to 0.242 passes, which leaves room for
    // rounding.
    EXPECT_NEAR((double)list.cx / dialog.cx, 80.0 / tpl->cx, 0.02);
    EXPECT_NEAR((double)list.cy / dialog.cy, 120.0 / tpl->cy, 0.02);
    WinDestroyWindow(dlg);
}

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The halving drops the remainder: x 10 with width 101 gives 60. The callers compare with a
// tolerance of a few pixels for that reason.
LONG centreX(const SWP &swp)
{
    return swp.x + swp.cx / 2;
}

LONG centreY(const SWP &swp)
{
    return swp.y + swp.cy / 2;
}

// Every dialog opens centred on its owner, in its template's size; with no
// main window, centred on the screen; never partly off the screen.
TEST_F(Dialogs, DialogsOpenCentredOnTheirOwnerInTheirTemplateSize)
{
    LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.id);
        // This loop has to run before the frame below is created, because a dialog without an
        // owner centres on the main window once there is one.
        HWND alone = WinLoadDlg(HWND_DESKTOP, 0, recordingDlgProc, 0, e.id, nullptr);
        SWP onScreen;
        WinQueryWindowPos(alone, &onScreen);
        EXPECT_NEAR(centreX(onScreen), screenWidth / 2, 2);
        EXPECT_NEAR(centreY(onScreen), screenHeight / 2, 2);
        WinDestroyWindow(alone);
    }
    ASSERT_TRUE(WinRegisterClass(testHab, "OwnerTest", ownerProc, 0, 0));
    ULONG flags = FCF_TITLEBAR | FCF_MENU;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "OwnerTest", nullptr, 0, 0, ID_VELK, &client);
    ASSERT_NE(frame, 0u);
    struct Place {
        // The last place is a tiny window in the screen's corner, where a larger dialog cannot be
        // centred and still stay on the screen.
        LONG x, y, cx, cy;
    } places[] = {{40, 60, 500, 400}, {300, 200, 400, 300}, {0, 0, 120, 90}};
    for (const Place &p : places) {
        WinSetWindowPos(frame, 0, p.x, p.y, p.cx, p.cy, SWP_MOVE | SWP_SIZE);
        pmtestProcessEvents();
        SWP owner;
        WinQueryWindowPos(frame, &owner);
        for (const Expected &e : expected) {
            SCOPED_TRACE(std::to_string(e.id) + " over " + std::to_string(p.x) + "," + std::to_string(p.y));
            HWND alone = WinLoadDlg(HWND_DESKTOP, 0, recordingDlgProc, 0, e.id, nullptr);
            HWND owned = WinLoadDlg(HWND_DESKTOP, frame, recordingDlgProc, 0, e.id, nullptr);
            SWP a, d;
            WinQueryWindowPos(alone, &a);
            WinQueryWindowPos(owned, &d);
            EXPECT_EQ(d.cx, a.cx); // the template's size, wherever it opens
            EXPECT_EQ(d.cy, a.cy);
            EXPECT_GE(d.x, 0);
            EXPECT_GE(d.y, 0);
            EXPECT_LE(d.x + d.cx, screenWidth);
            EXPECT_LE(d.y + d.cy, screenHeight);
            // Centring is demanded only where the screen edge does not interfere. A dialog 300
            // wide passes over the 400 wide owner by the first test. Over the 120 wide owner at
            // 0,0 it fails both, since 0 is not above 150, and then just the size and screen
            // bounds are checked.
            bool fits = d.cx <= owner.cx || (owner.x > d.cx / 2 && owner.y > d.cy / 2);
            if (fits) {
                EXPECT_NEAR(centreX(d), centreX(owner), 3);
                EXPECT_NEAR(centreY(d), centreY(owner), 3);
            }
            // Without an owner it still centres on the main window.
            EXPECT_NEAR(centreX(a), centreX(d), 1);
            WinDestroyWindow(owned);
            WinDestroyWindow(alone);
        }
    }
    WinDestroyWindow(frame);
    pmtestProcessEvents();
}

// Kept outside the hook so that the test can still ask about the handle after the modal run has
// returned.
HWND lastDialog = 0;
ULONG lastDialogId = 0;

// Only clicks the button. The resulting WM_COMMAND reaches the default dialog procedure, which
// ends the run with the button's id.
void pressOpen(HWND hwnd, ULONG id)
{
    lastDialog = hwnd;
    lastDialogId = id;
    WinSendDlgItemMsg(hwnd, DID_ACCEPT, BM_CLICK, 0, 0);
}

void pressEscape(HWND hwnd, ULONG)
{
    pmtestPressKey(hwnd, VK_ESC, 0, 0);
}

TEST_F(Dialogs, ModalRunEndsWithTheCommandOfItsButton)
{
    pmtestSetDialogHook(pressOpen);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, recordingDlgProc, 0, IDD_TAB, nullptr), 1u);
    EXPECT_EQ(lastDialogId, (ULONG)IDD_TAB);
    EXPECT_FALSE(WinIsWindow(testHab, lastDialog)); // taken down
    auto commands = messagesOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), DID_ACCEPT);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_PUSHBUTTON);
}

// recordingDlgProc has no code for Escape, so the DID_CANCEL result has to come from the default
// handling.
TEST_F(Dialogs, EscapeIsCancel)
{
    pmtestSetDialogHook(pressEscape);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, recordingDlgProc, 0, IDD_ABOUT, nullptr), (ULONG)DID_CANCEL);
}

void closeIt(HWND hwnd, ULONG)
{
    WinSendMsg(hwnd, WM_CLOSE, 0, 0);
}

TEST_F(Dialogs, CloseIsCancelToo)
{
    pmtestSetDialogHook(closeIt);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, recordingDlgProc, 0, IDD_FONT, nullptr), (ULONG)DID_CANCEL);
}

// List indexes start at 0, so selecting 1 picks "Mono 10". The dismissal value 7 is none of the
// button ids expected in this dialog, which shows that WinDlgBox hands back exactly what
// WinDismissDlg was given.
void fontDialogUser(HWND hwnd, ULONG)
{
    HWND list = WinWindowFromID(hwnd, 141);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Mono 8"));
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Mono 10"));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    WinSendDlgItemMsg(hwnd, 143, BM_CLICK, 0, 0);
    WinDismissDlg(hwnd, 7);
}

TEST_F(Dialogs, ProcedureGetsSelectionAndClickNotifications)
{
    pmtestSetDialogHook(fontDialogUser);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, recordingDlgProc, 0, IDD_FONT, nullptr), 7u);
    auto controls = messagesOf(WM_CONTROL);
    std::vector<std::pair<USHORT, USHORT>> seen;
    // The low half of mp1 is the control's id and the high half its notification code. The whole
    // list is compared, so an extra notification, for instance from inserting items, fails the
    // test as well as a wrong order.
    for (const Received &r : controls) seen.push_back({SHORT1FROMMP(r.mp1), SHORT2FROMMP(r.mp1)});
    std::vector<std::pair<USHORT, USHORT>> wanted = {{141, LN_SELECT}, {143, BN_CLICKED}};
    EXPECT_EQ(seen, wanted);
}

HWND subclassedEntry = 0;
ULONG subclassedId = 0;
PFNWP entryProcBefore = nullptr;
std::vector<Received> entryKeys;

// Everything is forwarded to the former procedure; a key swallowed here would never become text in
// the field.
MRESULT entrySubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR) entryKeys.push_back({hwnd, msg, mp1, mp2});
    return entryProcBefore(hwnd, msg, mp1, mp2);
}

MRESULT openDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    dialogMessages.push_back({hwnd, msg, mp1, mp2});
    // The handle doubles as a "done" flag. Subclassing the same field again would store
    // entrySubclass as its own predecessor, and the next message would recurse without end.
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == EN_SETFOCUS && !subclassedEntry) {
        subclassedEntry = WinWindowFromID(hwnd, SHORT1FROMMP(mp1));
        subclassedId = WinQueryWindowUShort(subclassedEntry, QWS_ID);
        WinSendMsg(subclassedEntry, EM_SETTEXTLIMIT, MPFROMSHORT(4096), 0);
        entryProcBefore = WinSubclassWindow(subclassedEntry, entrySubclass);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void typeIntoEntry(HWND hwnd, ULONG)
{
    pmtestPressKey(hwnd, 0, 'a', 0);
    pmtestPressKey(hwnd, VK_NEWLINE, 0, 0);
    WinDismissDlg(hwnd, 1);
}

TEST_F(Dialogs, FirstEntryFieldGetsTheFocusAndItsKeysPassTheSubclass)
{
    // A handle left from an earlier test would make openDlgProc skip the subclassing, and no keys
    // would be recorded.
    subclassedEntry = 0;
    entryKeys.clear();
    pmtestSetDialogHook(typeIntoEntry);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, openDlgProc, 0, IDD_OPEN_FILES, nullptr), 1u);
    ASSERT_NE(subclassedEntry, 0u);
    EXPECT_EQ(subclassedId, 101u);
    // Each press gives a key down and a key up: entries 0 and 1 belong to 'a', 2 and 3 to Enter.
    ASSERT_EQ(entryKeys.size(), 4u);
    EXPECT_EQ(SHORT1FROMMP(entryKeys[0].mp2), 'a');
    USHORT fs = SHORT1FROMMP(entryKeys[2].mp1);
    EXPECT_TRUE(fs & KC_VIRTUALKEY);
    EXPECT_FALSE(fs & KC_KEYUP);
    EXPECT_EQ(SHORT2FROMMP(entryKeys[2].mp2), VK_NEWLINE);
    EXPECT_TRUE(SHORT1FROMMP(entryKeys[3].mp1) & KC_KEYUP);
}

// The comparison is made while the field still exists and leaves the dialog as its result: 1 for
// exactly "xy", otherwise 0.
void typeAndKeep(HWND hwnd, ULONG)
{
    pmtestPressKey(hwnd, 0, 'x', 0);
    pmtestPressKey(hwnd, 0, 'y', 0);
    char text[16];
    WinQueryDlgItemText(hwnd, 101, sizeof text, text);
    WinDismissDlg(hwnd, std::strcmp(text, "xy") == 0 ? 1 : 0);
}

TEST_F(Dialogs, KeysPassedOnReachTheEntryField)
{
    subclassedEntry = 0;
    entryKeys.clear();
    pmtestSetDialogHook(typeAndKeep);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, openDlgProc, 0, IDD_OPEN_FILES, nullptr), 1u);
}

// Text and caption are copied into strings, so the record does not depend on the caller's pointers
// after the box returns.
struct BoxCall {
    std::string text, caption;
    ULONG id, style;
};
BoxCall lastBox;

ULONG answerNo(PCSZ text, PCSZ caption, ULONG id, ULONG style)
{
    lastBox = {text, caption, id, style};
    return MBID_NO;
}

TEST_F(Dialogs, MessageBoxAnsweredByTheTest)
{
    pmtestSetMessageBoxHook(answerNo);
    ULONG style = MB_YESNOCANCEL | MB_ICONQUESTION | MB_HELP;
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Save?", "Exit Velk", IDW_CLOSE_QUESTION, style),
              (ULONG)MBID_NO);
    EXPECT_EQ(lastBox.text, "Save?");
    EXPECT_EQ(lastBox.caption, "Exit Velk");
    EXPECT_EQ(lastBox.id, (ULONG)IDW_CLOSE_QUESTION);
    EXPECT_EQ(lastBox.style, style);
}

// Edits the path in the caller's structure in place, as a user choosing another name would.
LONG chooseFile(PFILEDLG pfild)
{
    std::strcat(pfild->szFullFile, ".new");
    return DID_OK;
}

TEST_F(Dialogs, FileDialogAnsweredByTheTest)
{
    pmtestSetFileDialogHook(chooseFile);
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    EXPECT_EQ(fd.fl, 0x0A09u);
    std::strcpy(fd.szFullFile, "/tmp/b.txt");
    // A nonzero return says just that the dialog ran; which button ended it is in lReturn.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, "/tmp/b.txt.new");
}

} // namespace

namespace {

void enterInSpinButton(HWND hwnd, ULONG)
{
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 161));
    pmtestPressKey(hwnd, VK_NEWLINE, 0, 0);
    pmtestProcessEvents();
    WinDismissDlg(hwnd, 99); // not reached when Enter pressed OK
}

// The result 1 instead of 99 shows that Enter ended the run before the hook's own dismissal
// counted. The single WM_COMMAND shows that it pressed the button once.
TEST_F(Dialogs, EnterPressesTheDefaultButton)
{
    pmtestSetDialogHook(enterInSpinButton);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, recordingDlgProc, 0, IDD_TAB, nullptr), 1u);
    auto commands = messagesOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), DID_ACCEPT);
}

} // namespace
