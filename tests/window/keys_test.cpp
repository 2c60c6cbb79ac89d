// The keys beside the cursor keys: Ctrl+Home and Ctrl+End to the view's
// ends, Home and End to the lines' start and end sideways, and Shift with
// Up, Down, Page Up and Page Down extending the marks in the composite as a
// drag does. Keys go in through the windowing layer, as a user types them.
#include "tests/window/clientfixture.h"

#include <string>

#include "engine/linetable.h"
#include "resources/ids.h"
#include "window/window.h"

class KeysTest : public ClientTest {
  protected:
    void press(USHORT vk, USHORT flags)
    {
        pmtestPressKey(client, vk, 0, flags);
        process();
    }
    // The composite positions (1-based) whose lines are marked.
    std::vector<LONG> markedRows()
    {
        std::vector<LONG> rows;
        LONG row = 1;
        for (LONG x = compositeNext[0]; x != 0; x = compositeNext[x], ++row)
            if (markFlag[x]) rows.push_back(row);
        return rows;
    }
    LONG marksInTable()
    {
        LONG n = 0;
        for (LONG x = 1; x < entryCount; ++x) n += markFlag[x] != 0;
        return n;
    }
};

TEST_F(KeysTest, CtrlHomeAndCtrlEndGoToTheViewsEnds)
{
    compare(numberedLines("a", 50), numberedLines("a", 30) + numberedLines("b", 40));
    sizeForPage(10, 40);
    for (USHORT view : {CMD_SHOW_FILE_A, CMD_SHOW_FILE_B, CMD_SHOW_COMPOSITE}) {
        SCOPED_TRACE(view);
        command(view);
        LONG n = lineCount[currentView];
        cursorTo(7);
        press(VK_END, KC_VIRTUALKEY | KC_CTRL);
        EXPECT_EQ(position.cursorRow, n);
        EXPECT_EQ(position.topRow, n - 9);
        const LONG first[3] = {1, lineCount[0] + 1, compositeNext[0]};
        const LONG last[3] = {lineCount[0], totalLines, compositePrev[0]};
        EXPECT_EQ(stepLine(position.topLine, position.cursorRow - position.topRow), last[currentView]);
        press(VK_HOME, KC_VIRTUALKEY | KC_CTRL);
        EXPECT_EQ(position.cursorRow, 1);
        EXPECT_EQ(position.topRow, 1);
        EXPECT_EQ(position.topLine, first[currentView]);
    }
    // The top line follows the rows: the last page starts at line n - 9.
    command(CMD_SHOW_FILE_A);
    press(VK_END, KC_VIRTUALKEY | KC_CTRL);
    EXPECT_EQ(position.topLine, 41);
}

TEST_F(KeysTest, HomeAndEndShowTheLinesStartAndEnd)
{
    std::string longLine(120, 'x');
    compare("short\n" + longLine + "\n", "short\n");
    sizeForPage(10, 40);
    LONG widest = widestLine();
    ASSERT_GT(widest, 40);
    cursorTo(2);
    press(VK_END, KC_VIRTUALKEY);
    EXPECT_EQ(position.leftColumn, widest + 1 - layout.columnsPerPage);
    EXPECT_EQ(position.cursorRow, 2) << "End moves sideways only";
    press(VK_END, KC_VIRTUALKEY);
    EXPECT_EQ(position.leftColumn, widest + 1 - layout.columnsPerPage);
    press(VK_HOME, KC_VIRTUALKEY);
    EXPECT_EQ(position.leftColumn, 1);
    EXPECT_EQ(position.cursorRow, 2);
}

TEST_F(KeysTest, ShiftWithTheCursorKeysMarksAsADragDoes)
{
    struct Key {
        USHORT vk, flags;
        CHAR ch = 0;
    };
    const Key down = {VK_DOWN, KC_SHIFT}, up = {VK_UP, KC_SHIFT};
    const Key pageDown = {VK_PAGEDOWN, KC_SHIFT}, pageUp = {VK_PAGEUP, KC_SHIFT};
    const Key plainDown = {VK_DOWN, 0}, plainUp = {VK_UP, 0};
    // Shift or Ctrl pressed and released on its own, as between two cursor
    // keys when the user lets go of Shift.
    const Key shiftAlone = {VK_SHIFT, KC_SHIFT}, ctrlAlone = {VK_CTRL, KC_CTRL};
    const Key right = {VK_RIGHT, 0}, shiftRight = {VK_RIGHT, KC_SHIFT}, end = {VK_END, 0};
    const Key copy = {0, KC_CTRL, 'c'}, space = {VK_SPACE, 0}, ctrlEnd = {VK_END, KC_CTRL};
    struct Case {
        const char *name;
        std::vector<LONG> markedBefore;
        std::vector<Key> keys;
        std::vector<LONG> marked;
        LONG cursor;
    } cases[] = {
        {"two down mark the anchor and two more", {}, {down, down}, {5, 6, 7}, 7},
        {"back up unmarks the line left", {}, {down, down, up}, {5, 6}, 6},
        {"past the anchor marks the other way", {}, {down, up, up}, {4, 5}, 4},
        {"a page down", {}, {pageDown}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 14},
        {"a page down and back", {}, {pageDown, pageUp}, {5}, 5},
        {"on a marked line the keys unmark", {5, 6, 8}, {down, down}, {8}, 7},
        {"a plain key starts a new anchor", {}, {down, plainDown, down}, {5, 6, 7, 8}, 8},
        {"the first line stops the cursor", {}, {up, up, up, up, up, up}, {1, 2, 3, 4, 5}, 1},
        // Shift let go and pressed again does not start a new anchor.
        {"Shift released between the keys", {}, {down, shiftAlone, down, shiftAlone, down}, {5, 6, 7, 8}, 8},
        {"back up after Shift was released", {}, {down, down, down, shiftAlone, up}, {5, 6, 7}, 7},
        {"back past the anchor after a release", {}, {down, down, shiftAlone, up, up, up}, {4, 5}, 4},
        {"Ctrl alone", {}, {down, ctrlAlone, down}, {5, 6, 7}, 7},
        {"sideways keys move no cursor line", {}, {down, right, shiftRight, end, down}, {5, 6, 7}, 7},
        {"a copy changes no mark", {}, {down, copy, down}, {5, 6, 7}, 7},
        // What ends it: a cursor move without Shift, a mark changed otherwise.
        {"a plain move back and Shift again", {}, {down, down, plainUp, down}, {5}, 7},
        {"Ctrl+End and Shift+Up", {}, {down, ctrlEnd, up}, {5, 6, 29, 30}, 29},
        {"Space on the cursor line", {}, {down, space, down}, {5, 6, 7}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare(numberedLines("line ", 30), numberedLines("line ", 30));
        sizeForPage(10, 40);
        cursorTo(5);
        std::vector<LONG> lines;
        for (LONG x = compositeNext[0]; x != 0; x = compositeNext[x]) lines.push_back(x);
        for (LONG row : c.markedBefore) {
            markFlag[lines[row - 1]] = -1;
            ++markedCount;
        }
        for (const Key &k : c.keys) {
            pmtestPressKey(client, k.vk, k.ch, KC_VIRTUALKEY | k.flags);
            process();
        }
        EXPECT_EQ(markedRows(), c.marked);
        EXPECT_EQ(markedCount, (LONG)c.marked.size());
        EXPECT_EQ(marksInTable(), markedCount);
        EXPECT_EQ(position.cursorRow, c.cursor);
    }
}

TEST_F(KeysTest, ShiftMarksStartAfreshAfterACommandAndOnlyInTheComposite)
{
    compare(numberedLines("line ", 30), numberedLines("line ", 30));
    sizeForPage(10, 40);
    cursorTo(5);
    press(VK_DOWN, KC_VIRTUALKEY | KC_SHIFT);
    ASSERT_EQ(markedRows(), (std::vector<LONG>{5, 6}));
    // Unmark All leaves the cursor where it was; the next Shift+Up starts a
    // new extension there instead of unmarking back toward the old anchor.
    command(CMD_UNMARK_ALL);
    press(VK_UP, KC_VIRTUALKEY | KC_SHIFT);
    EXPECT_EQ(markedRows(), (std::vector<LONG>{5, 6}));
    EXPECT_EQ(position.cursorRow, 5);

    command(CMD_UNMARK_ALL);
    command(CMD_SHOW_FILE_A);
    press(VK_DOWN, KC_VIRTUALKEY | KC_SHIFT);
    press(VK_PAGEDOWN, KC_VIRTUALKEY | KC_SHIFT);
    EXPECT_EQ(position.cursorRow, 11) << "the cursor still moves";
    EXPECT_EQ(markedCount, 0);
    EXPECT_EQ(marksInTable(), 0);
}
