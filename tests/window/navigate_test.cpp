// Moving by content: the keys from difference to difference (moved blocks
// included) in each view, a click on the overview strip, the standard keys
// of the accelerator table, and which menu items show a check mark.
#include "tests/window/clientfixture.h"

#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/window.h"

namespace {

// File A and File B: a kept start and end, an unmatched run of both files
// after "s2", and the block "m1 m2" moved from before "s4" in File A to the
// end of File B, with an unmatched File A line just before it.
const char *fileA = "s1\ns2\na-only1\na-only2\ns3\na-gap\nm1\nm2\ns4\ns5\ns6\n";
const char *fileB = "s1\ns2\nb-only1\ns3\ns4\ns5\ns6\nm1\nm2\n";

// The cursor line as "A:text" or "B:text".
std::string cursorLineName()
{
    LONG line = stepLine(position.topLine, position.cursorRow - position.topRow);
    if (line <= 0) return "none";
    std::string text((const char *)lineBytes(line), (size_t)(lineBytesEnd(line) - lineBytes(line)));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return std::string(line <= lineCount[0] ? "A:" : "B:") + text;
}

class NavigateTest : public ClientTest {
  protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        compare(fileA, fileB);
        sizeForPage(4, 40);
        repaint();
        WinSetFocus(HWND_DESKTOP, client);
        process();
    }
    // Presses a key as the keyboard would; the frame's accelerators turn it
    // into a command.
    void press(USHORT vk, USHORT flags)
    {
        pmtestPressKey(client, vk, 0, flags);
        process();
    }
    // The cursor lines that presses of `vk` visit, until it stays put.
    std::vector<std::string> visits(USHORT vk, USHORT flags)
    {
        std::vector<std::string> seen;
        for (int tries = 0; tries < 8; ++tries) {
            LONG before = position.cursorRow;
            press(vk, flags);
            if (position.cursorRow == before) break;
            seen.push_back(cursorLineName());
            // The page is centred on the cursor where the view allows it.
            LONG n = lineCount[currentView], page = layout.linesPerPage;
            LONG top = position.cursorRow - page / 2;
            if (top > n - page + 1) top = n - page + 1;
            EXPECT_EQ(position.topRow, top < 1 ? 1 : top) << seen.back();
        }
        return seen;
    }
};

TEST_F(NavigateTest, NextAndPreviousDifferenceInEachView)
{
    struct Case {
        USHORT view;
        std::vector<std::string> forward, backward;
    } cases[] = {
        // Composite: the unmatched run is one difference; the moved block's
        // File A copy starts one although an unmatched line comes before it.
        {CMD_SHOW_COMPOSITE, {"A:a-only1", "A:a-gap", "A:m1", "B:m1"}, {"A:m1", "A:a-gap", "A:a-only1"}},
        {CMD_SHOW_FILE_A, {"A:a-only1", "A:a-gap", "A:m1"}, {"A:a-gap", "A:a-only1"}},
        {CMD_SHOW_FILE_B, {"B:b-only1", "B:m1"}, {"B:b-only1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        command(c.view);
        moveCursor(client, -1000);
        EXPECT_EQ(visits(VK_F7, 0), c.forward);
        EXPECT_EQ(visits(VK_F7, KC_SHIFT), c.backward);
        moveCursor(client, -1000);
        EXPECT_EQ(visits(VK_DOWN, KC_ALT), c.forward);
        EXPECT_EQ(visits(VK_UP, KC_ALT), c.backward);
    }
}

// The columns of the title line, from its first to its last drawn in other
// than the background, on its middle rows: how wide its text is drawn.
LONG titleInkWidth()
{
    RECTL r;
    WinQueryWindowRect(hwndTitle, &r);
    ULONG background = 0;
    if (!pmtestQueryPixel(hwndTitle, 0, 0, &background)) return -1;
    LONG first = -1, last = -1;
    for (LONG y = r.yTop / 2 - 2; y <= r.yTop / 2 + 2; ++y)
        for (LONG x = 0; x < r.xRight; ++x) {
            ULONG rgb = 0;
            if (!pmtestQueryPixel(hwndTitle, x, y, &rgb) || rgb == background) continue;
            if (first < 0 || x < first) first = x;
            if (x > last) last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

// With no further difference that way the cursor stays and the title line
// says so, until the note's time is up or the next key or command.
TEST_F(NavigateTest, NoFurtherDifferenceIsNotedInTheTitleLine)
{
    const std::string below = "No further difference below", above = "No further difference above";
    struct Case {
        USHORT view;
        const char *title;
    } cases[] = {{CMD_SHOW_COMPOSITE, "Composite"}, {CMD_SHOW_FILE_B, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        command(c.view);
        const std::string title = c.title ? c.title : std::string(viewTitle[currentView]);
        ASSERT_EQ(windowText(hwndTitle), title);
        moveCursor(client, 1000);
        LONG last = position.cursorRow;
        LONG titleWidth = titleInkWidth();
        press(VK_F7, 0);
        EXPECT_EQ(position.cursorRow, last);
        EXPECT_EQ(windowText(hwndTitle), below);
        if (c.title) { // drawn too: the note is wider than "Composite"
            EXPECT_GT(titleWidth, 0);
            EXPECT_GT(titleInkWidth(), titleWidth);
        }
        press(VK_DOWN, 0); // any key ends the note
        EXPECT_EQ(windowText(hwndTitle), title);
        EXPECT_EQ(titleInkWidth(), titleWidth);

        moveCursor(client, -1000);
        press(VK_UP, KC_ALT);
        EXPECT_EQ(position.cursorRow, 1);
        EXPECT_EQ(windowText(hwndTitle), above);
        // The next command ends it too, and a difference found says nothing.
        press(VK_F7, 0);
        EXPECT_GT(position.cursorRow, 1);
        EXPECT_EQ(windowText(hwndTitle), title);
        // The menu items do as the keys do.
        moveCursor(client, -1000);
        ASSERT_TRUE(pmtestChooseMenuItem(frame, CMD_PREV_DIFFERENCE));
        process();
        EXPECT_EQ(windowText(hwndTitle), above);
        ASSERT_TRUE(pmtestChooseMenuItem(frame, CMD_NEXT_DIFFERENCE));
        process();
        EXPECT_GT(position.cursorRow, 1);
        EXPECT_EQ(windowText(hwndTitle), title);
    }
    // Left alone, the note goes when its timer ticks; a note ended sooner
    // leaves no timer running.
    EXPECT_FALSE(WinStopTimer(hab, client, TIMER_TITLE_NOTE)) << "a timer outlived its note";
    moveCursor(client, 1000);
    press(VK_F7, 0);
    ASSERT_EQ(windowText(hwndTitle), below);
    WinSendMsg(client, WM_TIMER, MPFROMSHORT(TIMER_TITLE_NOTE), 0);
    EXPECT_EQ(windowText(hwndTitle), std::string(viewTitle[currentView]));
    press(VK_F7, 0);
    ASSERT_EQ(windowText(hwndTitle), below);
    EXPECT_TRUE(WinStopTimer(hab, client, TIMER_TITLE_NOTE)) << "no timer ends the note";
    WinSendMsg(client, WM_TIMER, MPFROMSHORT(TIMER_TITLE_NOTE), 0);
    EXPECT_EQ(windowText(hwndTitle), std::string(viewTitle[currentView]));
    // A view switch shows the new view's title, not the note.
    press(VK_F7, 0);
    command(CMD_SHOW_COMPOSITE);
    EXPECT_EQ(windowText(hwndTitle), "Composite");

    // An empty view has no difference either way.
    compare("", "x\n");
    command(CMD_SHOW_FILE_A);
    ASSERT_EQ(lineCount[VIEW_FILE_A], 0);
    press(VK_F7, 0);
    EXPECT_EQ(windowText(hwndTitle), below);
    press(VK_F7, KC_SHIFT);
    EXPECT_EQ(windowText(hwndTitle), above);
    EXPECT_EQ(position.cursorRow, 1);
}

TEST_F(NavigateTest, DifferenceKeysWaitForAResult)
{
    command(CMD_REFRESH);
    ASSERT_FALSE(resultsReady);
    press(VK_F7, 0);
    EXPECT_EQ(position.cursorRow, 1);
}

// Each standard key sends the command its menu item sends.
TEST_F(NavigateTest, StandardKeysSendTheirCommands)
{
    // Every command offered: two lines deleted and one deletion undone (so
    // that Undo and Redo are offered), lines marked, text on the clipboard.
    for (int edit = 0; edit < 2; edit++) {
        markFlag[compositeNext[0]] = -1;
        markedCount = 1;
        command(CMD_DELETE);
    }
    command(CMD_UNDO);
    command(CMD_MARK_ALL);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    pmSetClipbrdText(hab, "text\n", 5);
    WinCloseClipbrd(hab);
    std::vector<USHORT> sent;
    static std::vector<USHORT> *record = nullptr;
    record = &sent;
    PFNWP old = WinSubclassWindow(client, [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == WM_COMMAND) {
            record->push_back(SHORT1FROMMP(mp1));
            return 0; // recorded, not carried out
        }
        return CLIENTWNDPROC(hwnd, msg, mp1, mp2);
    });
    struct Key {
        USHORT vk;
        CHAR ch;
        USHORT flags;
        USHORT command;
    } keys[] = {
        {0, 'c', KC_CTRL, CMD_COPY},
        {0, 'x', KC_CTRL, CMD_CUT},
        {0, 'v', KC_CTRL, CMD_PASTE},
        {0, 'a', KC_CTRL, CMD_MARK_ALL},
        {0, 's', KC_CTRL, CMD_SAVE_COMPOSITE},
        {0, 'o', KC_CTRL, CMD_OPEN_FILES},
        {0, 'q', KC_CTRL, CMD_EXIT},
        {VK_DELETE, 0, 0, CMD_DELETE},
        {VK_F5, 0, 0, CMD_REFRESH},
        {0, 'z', KC_CTRL, CMD_UNDO},
        {0, 'z', KC_CTRL | KC_SHIFT, CMD_REDO},
        {0, 'y', KC_CTRL, CMD_REDO},
        {VK_F7, 0, 0, CMD_NEXT_DIFFERENCE},
        {VK_F7, 0, KC_SHIFT, CMD_PREV_DIFFERENCE},
        {VK_DOWN, 0, KC_ALT, CMD_NEXT_DIFFERENCE},
        {VK_UP, 0, KC_ALT, CMD_PREV_DIFFERENCE},
        // The keys Velk had before stay.
        {VK_INSERT, 0, KC_CTRL, CMD_COPY},
        {VK_DELETE, 0, KC_SHIFT, CMD_CUT},
        {0, 'v', KC_ALT, CMD_SAVE_COMPOSITE},
        {VK_F3, 0, 0, CMD_EXIT},
    };
    for (const Key &k : keys) {
        sent.clear();
        pmtestPressKey(client, k.vk, k.ch, k.flags);
        process();
        EXPECT_EQ(sent, std::vector<USHORT>{k.command}) << "key " << k.vk << " '" << k.ch << "'";
    }
    WinSubclassWindow(client, old);
}

class StripTest : public ClientTest {
  protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // File B is File A's second half: one kept block, File A 51..100
        // with File B 1..50.
        compare(numberedLines("line ", 100), numberedLines("line ", 50, 51));
        sizeForPage(20, 40);
        repaint();
    }
    // The middle height of line k's band in the strip.
    LONG heightOf(LONG k)
    {
        LONG h = layout.clientHeight;
        LONG top = h - (k - 1) * h / overviewScale, bottom = h - k * h / overviewScale - 1;
        return (top + bottom) / 2;
    }
    LONG columnA() { return layout.fileALeft + scrollBarWidth / 2; }
    LONG columnB() { return layout.fileBLeft + scrollBarWidth / 2; }
    LONG cursorLine() { return stepLine(position.topLine, position.cursorRow - position.topRow); }
};

TEST_F(StripTest, ClickMovesTheViewToTheLinesUnderIt)
{
    LONG nA = lineCount[0];
    struct Case {
        USHORT view;
        bool fileBColumn;
        LONG k;      // the file's line under the click
        LONG cursor; // the line table index the cursor goes to
    } cases[] = {
        {CMD_SHOW_FILE_A, false, 75, 75},
        {CMD_SHOW_FILE_A, true, 10, 60}, // File B line 10 is File A line 60's partner
        {CMD_SHOW_FILE_B, true, 10, nA + 10},
        {CMD_SHOW_FILE_B, false, 75, nA + 25}, // File A line 75's partner
        {CMD_SHOW_FILE_B, false, 20, nA + 1},  // unmatched: the nearest partner before is none
        {CMD_SHOW_COMPOSITE, false, 75, 75},
        {CMD_SHOW_COMPOSITE, true, 10, 60}, // the kept block shows File A's copy
        {CMD_SHOW_COMPOSITE, false, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + (c.fileBColumn ? " B " : " A ") + std::to_string(c.k));
        command(c.view);
        moveCursor(client, -1000);
        pmtestClick(client, c.fileBColumn ? columnB() : columnA(), heightOf(c.k));
        process();
        EXPECT_EQ(cursorLine(), c.cursor);
        LONG top = position.cursorRow - layout.linesPerPage / 2;
        EXPECT_EQ(position.topRow, top < 1 ? 1 : top);
    }
}

TEST_F(StripTest, ClickBelowTheShorterFileGoesToItsLastLine)
{
    command(CMD_SHOW_FILE_B);
    pmtestClick(client, columnB(), heightOf(90)); // File B fills only the upper half
    process();
    EXPECT_EQ(position.cursorRow, 50);
}

TEST_F(StripTest, ClickInTheTextAreaLeavesTheView)
{
    pmtestClick(client, layout.textWidth / 2, heightOf(75));
    process();
    EXPECT_EQ(position.cursorRow, 1);
    EXPECT_EQ(position.topRow, 1);
}

// Only the toggles, the three views and the options with check marks, have
// room for a check mark; it shows exactly when the item is checked.
TEST_F(ClientTest, OnlyTogglesShowACheckMark)
{
    const USHORT toggles[] = {CMD_SHOW_FILE_A,    CMD_SHOW_FILE_B,     CMD_SHOW_COMPOSITE,
                              CMD_IGNORE_LEADING, CMD_IGNORE_TRAILING, CMD_IGNORE_ALL,
                              CMD_CASE_SENSITIVE, CMD_INTERLEAVE,      CMD_LINE_NUMBERS};
    const USHORT plain[] = {CMD_SAVE_COMPOSITE, CMD_REFRESH,     CMD_EXIT,     CMD_DEFINE_COLOURS,
                            CMD_SET_FONT,       CMD_SET_TAB,     CMD_CUT,      CMD_COPY,
                            CMD_PASTE,          CMD_DELETE,      CMD_MARK_ALL, CMD_UNMARK_ALL,
                            CMD_HELP_FOR_HELP,  SC_HELPEXTENDED, SC_HELPKEYS,  SC_HELPINDEX,
                            CMD_ABOUT};
    for (USHORT id : plain) EXPECT_EQ(pmtestMenuItemCheckState(frame, id), 0u) << id;
    for (USHORT id : toggles) {
        ULONG wanted = itemAttr(id, MIA_CHECKED) ? 2 : 1;
        EXPECT_EQ(pmtestMenuItemCheckState(frame, id), wanted) << id;
    }
    // Defaults: the composite shown, all blanks ignored, case sensitive.
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_SHOW_COMPOSITE), 2u);
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_IGNORE_ALL), 2u);
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_LINE_NUMBERS), 1u);
    compare("a\n", "a\n");
    command(CMD_LINE_NUMBERS);
    command(CMD_SHOW_FILE_A);
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_LINE_NUMBERS), 2u);
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_SHOW_FILE_A), 2u);
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_SHOW_COMPOSITE), 1u);
    // Choosing an item without a check mark leaves it without one.
    ASSERT_TRUE(pmtestChooseMenuItem(frame, CMD_SET_TAB));
    process();
    EXPECT_EQ(pmtestMenuItemCheckState(frame, CMD_SET_TAB), 0u);
}

} // namespace
