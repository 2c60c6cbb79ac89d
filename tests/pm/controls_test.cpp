// Controls inside a client window: list box order and texts, scroll bar
// state and notifications, check box, spin button, static text colours.
#include "pmtest_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Logs each message before passing it to the default procedure, so a test can read in received
// which notifications a control sent to its owner and in what order.
MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    received.push_back({hwnd, msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Gives each test a fresh 300 by 200 client window on the desktop. Controls made inside it report
// to ownerProc, whose log the tests then inspect.
class Controls : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(WinRegisterClass(testHab, "ControlsTest", ownerProc, 0, 0));
        owner = WinCreateWindow(HWND_DESKTOP, "ControlsTest", "", WS_VISIBLE, 0, 0, 300, 200, 0, HWND_TOP, 1,
                                nullptr, nullptr);
        ASSERT_NE(owner, 0u);
        // Events left over from creating the window are drained first and the log is emptied after
        // that. In the other order, late creation messages would show up in a test's counts.
        pmtestProcessEvents();
        received.clear();
    }
    // Child windows go down with their parent, so the tests do not destroy the controls they make.
    void TearDown() override { WinDestroyWindow(owner); }
    // The client window is passed both as parent and as owner: the first fixes the coordinates,
    // the second is what makes the control's WM_CONTROL and scroll messages arrive in ownerProc.
    HWND make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id)
    {
        return WinCreateWindow(owner, cls, text, style | WS_VISIBLE, x, y, cx, cy, owner, HWND_TOP, id,
                               nullptr, nullptr);
    }
    // Reads one item's text through a local buffer. The limit is in bytes and counts the closing
    // NUL, so max must not exceed 64, the size of that buffer.
    std::string item(HWND list, int i, int max = 64)
    {
        char text[64];
        WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, max), MPFROMP(text));
        return text;
    }
    HWND owner = 0;
};

// The order ignores case first and falls back on the raw bytes for a tie, so "Alpha" precedes
// "alpha" because 'A' is 0x41 and 'a' is 0x61. "[C:]" comes before the letters only if folding
// goes to lower case: '[' is 0x5B, above 'A' but below 'a'.
TEST_F(Controls, ListBoxKeepsSortedInsertionsInAscendingOrder)
{
    HWND list = make(WC_LISTBOX, "", WS_TABSTOP, 10, 10, 100, 100, 105);
    for (const char *name : {"beta", "Alpha", "gamma", "[C:]", "..", "alpha", "Beta2"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(name));
    const char *order[] = {"..", "[C:]", "Alpha", "alpha", "beta", "Beta2", "gamma"};
    ASSERT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(item(list, i), order[i]) << i;
    // LIT_END ignores the sorting and returns the new index. With seven items present that is 7,
    // although "aaa" would have sorted in right after "[C:]".
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("aaa"))), 7);
    EXPECT_EQ(item(list, 7), "aaa");
    EXPECT_EQ(item(list, 6, 4), "gam"); // the size includes the NUL
    // Insertions made by the program must not look like user actions to the owner.
    EXPECT_EQ(countReceived(WM_CONTROL), 0);
}

// A name that is not UTF-8 (a Latin-1 directory, say) is shown decoded but
// reads back as the bytes it was given, so a path built from it still names
// the same file; text the user typed over it reads back as UTF-8.
TEST_F(Controls, TextsReadBackAsTheBytesThatWereSet)
{
    // Neither 0xE9 followed by '/' nor a lone 0xB3 is valid UTF-8, so this name forces the
    // controls to keep the given bytes apart from the characters they display.
    const char *name = "/tmp/caf\xE9/\xB3x";
    HWND label = make(WC_STATIC, "", SS_TEXT, 0, 180, 200, 10, 103);
    HWND entry = make(WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP, 0, 160, 200, 12, 101);
    HWND list = make(WC_LISTBOX, "", WS_TABSTOP, 10, 10, 100, 100, 105);
    char text[64];
    for (HWND hwnd : {label, entry}) {
        ASSERT_TRUE(WinSetWindowText(hwnd, name));
        // Lengths count the original bytes, 12 here. The decoded text checked at the end of this
        // test takes 15 bytes before the 'y', so a length taken from the displayed text would
        // fail.
        EXPECT_EQ(WinQueryWindowText(hwnd, sizeof text, text), (LONG)std::strlen(name));
        EXPECT_STREQ(text, name);
        EXPECT_EQ(WinQueryWindowTextLength(hwnd), (LONG)std::strlen(name));
    }
    // Text given at creation takes a different route from WinSetWindowText and has to keep its
    // bytes as well.
    HWND created = make(WC_STATIC, name, SS_TEXT, 0, 140, 200, 10, 104);
    WinQueryWindowText(created, sizeof text, text);
    EXPECT_STREQ(text, name);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP("b"));
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(name));
    // '/' is 0x2F and sorts before 'b', so the later insertion lands at index 0.
    EXPECT_EQ(item(list, 0), name);
    EXPECT_EQ(item(list, 1), "b");
    EXPECT_EQ(item(list, 0, 9), "/tmp/caf"); // cut short by bytes, as given

    // End moves the cursor behind the existing text, so that the 'y' is appended and not put in
    // the middle.
    pmtestPressKey(entry, VK_END, 0, KC_VIRTUALKEY);
    WinSetFocus(HWND_DESKTOP, entry);
    pmtestPressKey(entry, 0, 'y', KC_CHAR);
    WinQueryWindowText(entry, sizeof text, text);
    EXPECT_STREQ(text, "/tmp/caf\xCE\x98/\xE2\x94\x82xy"); // what the user saw, typed on
}

TEST_F(Controls, ListBoxSelectionNotifiesAndDeleteAllDoesNot)
{
    HWND list = make(WC_LISTBOX, "", WS_TABSTOP, 10, 10, 100, 100, 107);
    for (const char *name : {"one", "two", "three"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name));
    // The cast to SHORT matters: the macro extracts an unsigned half, in which the negative
    // LIT_NONE would read as 65535 and never compare equal.
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), LIT_NONE);
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 2);
    // Selecting through a message notifies the owner just as a user's choice would. The low half
    // of mp1 holds the control's id and the high half the notification code.
    ASSERT_EQ(countReceived(WM_CONTROL), 1);
    EXPECT_EQ(SHORT1FROMMP(received.back().mp1), 107);
    EXPECT_EQ(SHORT2FROMMP(received.back().mp1), LN_SELECT);
    // Drops the LN_SELECT from above, so the zero count below speaks for LM_DELETEALL alone.
    received.clear();
    WinSendMsg(list, LM_DELETEALL, 0, 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 0);
    EXPECT_EQ(countReceived(WM_CONTROL), 0);
}

TEST_F(Controls, ListBoxDoubleClickIsEnter)
{
    HWND list = make(WC_LISTBOX, "", WS_TABSTOP, 0, 100, 100, 100, 108);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("first"));
    pmtestProcessEvents();
    // Positions count from the bottom: in a list 100 high, y = 92 is 8 below the top edge, where
    // the only item is drawn.
    pmtestDoubleClick(list, 20, 92);
    pmtestProcessEvents();
    bool enter = false;
    // Searches the whole log because the clicks of a double click may bring other notifications,
    // such as a selection, along with LN_ENTER.
    for (const Received &r : received)
        if (r.msg == WM_CONTROL && SHORT2FROMMP(r.mp1) == LN_ENTER) enter = true;
    EXPECT_TRUE(enter);
}

// The bar only reports what the user wants; moving the thumb is up to the owner. ownerProc does
// not do so, which is why the position must still be 5 after the click.
TEST_F(Controls, ScrollBarReportsTheUserAndKeepsTheOwnersPosition)
{
    HWND bar = make(WC_SCROLLBAR, nullptr, SBS_VERT, 280, 0, 20, 200, 1);
    // The range fits the thumb set next: with 20 of 100 lines visible, the first visible line runs
    // from 1 to 100 - 20 + 1 = 81.
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(1, 81));
    WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 100), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), 5);
    MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ(SHORT1FROMMR(range), 1);
    EXPECT_EQ(SHORT2FROMMR(range), 81);
    pmtestProcessEvents();
    pmtestClick(bar, 10, 2); // the arrow at the bottom end
    pmtestProcessEvents();
    // A click may produce more than one scroll message, for instance one that ends the scrolling,
    // so at least one is required and the first is examined.
    ASSERT_GE(countReceived(WM_VSCROLL), 1);
    const Received *first = nullptr;
    for (const Received &r : received)
        if (r.msg == WM_VSCROLL && !first) first = &r;
    // For scrolling, mp1 carries the bar's id, while mp2 holds the position in its low half and
    // the command in its high half.
    EXPECT_EQ(SHORT1FROMMP(first->mp1), 1);
    EXPECT_EQ(SHORT2FROMMP(first->mp2), SB_LINEDOWN);
    EXPECT_EQ(SHORT1FROMMP(first->mp2), 5);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), 5); // the owner did not move it
}

// BS_CHECKBOX does not toggle by itself: a click sends BN_CLICKED and leaves the state at 0 until
// the owner sets it with BM_SETCHECK.
TEST_F(Controls, PlainCheckBoxChangesOnlyWhenTold)
{
    HWND box = make(WC_BUTTON, "Bold", BS_CHECKBOX | WS_TABSTOP, 10, 10, 80, 20, 143);
    WinSendMsg(box, BM_CLICK, 0, 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, 0, 0)), 0);
    ASSERT_EQ(countReceived(WM_CONTROL), 1);
    EXPECT_EQ(SHORT2FROMMP(received.back().mp1), BN_CLICKED);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, 0, 0)), 1);
}

// Values outside the limits are pulled to the nearest one, not refused: 900 becomes 511 and -4
// becomes 0.
TEST_F(Controls, SpinButtonKeepsItsLimits)
{
    HWND spin = make(WC_SPINBUTTON, "", SPBS_NUMERICONLY | SPBS_MASTER | WS_TABSTOP, 10, 10, 80, 20, 161);
    // The upper limit comes first, the lower one second.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(511), MPFROMLONG(0));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(8), 0);
    // Starts outside the limits, so a query that stores nothing cannot pass for a valid value.
    LONG value = -1;
    EXPECT_TRUE(
        LONGFROMMR(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))));
    EXPECT_EQ(value, 8);
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(900), 0);
    WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    EXPECT_EQ(value, 511);
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(-4), 0);
    WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    EXPECT_EQ(value, 0);
}

TEST_F(Controls, StaticTextTakesItsColoursAndText)
{
    HWND title = make(WC_STATIC, "Composite", SS_TEXT | DT_CENTER, 0, 150, 200, 20, 3);
    LONG colour = CLR_YELLOW;
    ASSERT_TRUE(WinSetPresParam(title, PP_BACKGROUNDCOLORINDEX, sizeof colour, &colour));
    // The new colour reaches the pixels only when the window is painted, so pending events are
    // handled before sampling.
    pmtestProcessEvents();
    ULONG rgb = 0;
    // Samples the bottom left corner, clear of the centred text, so that the background is what
    // gets read.
    ASSERT_TRUE(pmtestQueryPixel(title, 1, 1, &rgb));
    EXPECT_EQ(rgb, 0xFFFF00u);
    WinSetWindowText(title, "Composite (EDITED)");
    char text[40];
    WinQueryWindowText(title, sizeof text, text);
    EXPECT_STREQ(text, "Composite (EDITED)");
    // The size covers the nine characters of "8.Courier" and the closing NUL.
    EXPECT_TRUE(WinSetPresParam(title, PP_FONTNAMESIZE, 10, (PVOID) "8.Courier"));
}

// The parent grows by 60 while the child must stay at y = 0. A child that kept its distance from
// the top, 200 - 16 = 184, would end up at 260 - 16 - 184 = 60.
TEST_F(Controls, ChildWindowsKeepTheirPlaceFromTheBottomLeft)
{
    HWND bar = make(WC_SCROLLBAR, nullptr, SBS_HORZ, 0, 0, 250, 16, 2);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(bar, &swp));
    EXPECT_EQ(swp.x, 0);
    EXPECT_EQ(swp.y, 0);
    EXPECT_EQ(swp.cx, 250);
    SWP ownerPos;
    WinQueryWindowPos(owner, &ownerPos);
    // SWP_SIZE alone changes only the size; the position passed along is not applied.
    WinSetWindowPos(owner, 0, ownerPos.x, ownerPos.y, 300, 260, SWP_SIZE);
    pmtestProcessEvents();
    ASSERT_TRUE(WinQueryWindowPos(bar, &swp));
    EXPECT_EQ(swp.y, 0); // still at the bottom after the parent grew
    WinSetWindowPos(bar, HWND_BOTTOM, 10, 20, 100, 16, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ASSERT_TRUE(WinQueryWindowPos(bar, &swp));
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
}

} // namespace

namespace {

// Checks many sorted insertions against the ordering rule itself, including names that differ only
// in case and exact duplicates.
TEST_F(Controls, SortedInsertionMatchesAFullSort)
{
    HWND list = make(WC_LISTBOX, "", WS_TABSTOP, 10, 10, 100, 100, 106);
    std::vector<std::string> names;
    // A fixed seed and wrapping unsigned arithmetic give the same names on each run, so a failure
    // can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 500; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string name;
        // The bound is read again from the changing seed on each pass. A name has at least 1 and
        // at most 16 characters, which fits the buffer in item().
        for (int k = 0; k < 1 + (int)(seed >> 28); ++k) {
            seed = seed * 1103515245u + 12345u;
            // '_' and '[' lie between the upper and lower case letters, so folding to the wrong
            // case would change the order.
            name += "aBbAc._["[(seed >> 16) % 8];
        }
        names.push_back(name);
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(name.c_str()));
    }
    ASSERT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 500);
    // Comparing neighbours is enough, since the ordering is transitive. Equal names pass because
    // of the <=.
    for (int i = 1; i < 500; ++i) {
        std::string a = item(list, i - 1), b = item(list, i);
        std::string la = a, lb = b;
        for (char &c : la) c = (char)std::tolower((unsigned char)c);
        for (char &c : lb) c = (char)std::tolower((unsigned char)c);
        EXPECT_TRUE(la < lb || (la == lb && a <= b)) << i << ": " << a << " before " << b;
    }
}

} // namespace

namespace {

TEST_F(Controls, EnterInAListBoxIsEnter)
{
    HWND list = make(WC_LISTBOX, "", WS_TABSTOP, 10, 10, 100, 100, 107);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("sub"));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    WinSetFocus(HWND_DESKTOP, list);
    // The selection above has already notified the owner, so the log is emptied to count only what
    // the key causes.
    received.clear();
    pmtestPressKey(list, VK_NEWLINE, 0, 0);
    ASSERT_EQ(countReceived(WM_CONTROL), 1);
    for (const Received &r : received)
        if (r.msg == WM_CONTROL) {
            EXPECT_EQ(SHORT1FROMMP(r.mp1), 107);
            EXPECT_EQ(SHORT2FROMMP(r.mp1), LN_ENTER);
        }
}

} // namespace
