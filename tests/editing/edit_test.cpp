// Composite editing: Delete with the top line, the lines from the top to the
// end or every line marked, Mark all and Unmark All, the edited label, and
// the editing commands held off while a comparison run is pending.
#include "tests/editing/editfixture.h"

#include <algorithm>

#include "editing/editing.h"
#include "engine/linetable.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "window/window.h"

class EditingTest : public EditTest {
  protected:
    // 30 composite lines on a page of 10, the cursor on position 12 and
    // the top row at 7.
    void showComposite()
    {
        compare(numberedLines("line ", 30), numberedLines("line ", 30));
        sizeForPage(10, 40);
        moveCursor(client, 11);
        process();
        ASSERT_EQ(position.topRow, 7);
        ASSERT_EQ(position.cursorRow, 12);
    }
    // The composite list read backwards is the forward list reversed.
    void expectListConsistent()
    {
        std::vector<LONG> forward = compositeLines(), backward;
        for (LONG x = compositePrev[0]; x != 0 && backward.size() <= forward.size(); x = compositePrev[x])
            backward.push_back(x);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward);
        EXPECT_EQ(lineCount[VIEW_COMPOSITE], (LONG)forward.size());
    }
};

static std::vector<LONG> range(LONG first, LONG last)
{
    std::vector<LONG> rows;
    for (LONG r = first; r <= last; ++r) rows.push_back(r);
    return rows;
}

TEST_F(EditingTest, DeleteKeepsTheTopLineAndTheCursorWhereTheyBelong)
{
    struct Case {
        const char *name;
        std::vector<LONG> marked;
        LONG count, topPosition, topRow, cursorRow; // topPosition: old position of the new top line
    } cases[] = {
        // The first unmarked line after the deleted top line comes to the
        // top at its new position; the cursor keeps its distance.
        {"top line marked", {3, 7, 8}, 27, 9, 6, 11},
        // Everything from the top down went: the last line left is on top
        // and the cursor on it.
        {"top to end marked", range(7, 30), 6, 6, 6, 6},
        {"every line marked", range(1, 30), 0, 0, 0, 0},
        {"nothing marked", {}, 30, 7, 7, 12},
        {"lines below the top", {20, 21, 30}, 27, 7, 7, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showComposite();
        std::vector<LONG> before = compositeLines();
        std::vector<LONG> expected;
        for (LONG row = 1; row <= 30; ++row)
            if (std::find(c.marked.begin(), c.marked.end(), row) == c.marked.end())
                expected.push_back(before[row - 1]);
        markPositions(c.marked);
        command(CMD_DELETE);

        EXPECT_EQ(compositeLines(), expected);
        expectListConsistent();
        EXPECT_EQ(lineCount[VIEW_COMPOSITE], c.count);
        EXPECT_EQ(position.topLine, c.topPosition ? before[c.topPosition - 1] : 0);
        EXPECT_EQ(position.topRow, c.topRow);
        EXPECT_EQ(position.cursorRow, c.cursorRow);
        EXPECT_EQ(markedCount, 0);
        for (LONG row : c.marked) EXPECT_EQ(markFlag[before[row - 1]], 0) << row;
        EXPECT_TRUE(compositeEdited);
        EXPECT_EQ(windowText(hwndTitle), "Composite (EDITED)");
    }
}

TEST_F(EditingTest, DeletedFileLinesStayInTheirFileView)
{
    compare("a1\na2\na3\n", "b1\na2\nb3\n");
    std::vector<LONG> before = compositeLines();
    for (LONG line : before) markFlag[line] = -1;
    markedCount = (LONG)before.size();
    command(CMD_DELETE);
    EXPECT_TRUE(compositeLines().empty());
    EXPECT_EQ(lineCount[0], 3);
    EXPECT_EQ(lineCount[1], 3);
    for (LONG line = 1; line <= 6; ++line) EXPECT_EQ(markFlag[line], 0) << line;
    EXPECT_EQ(lineText(1), "a1\n");
    EXPECT_EQ(lineText(6), "b3\n");
    command(CMD_SHOW_FILE_A);
    LONG foreground, background;
    LONG length = formatLine(1, 1, &foreground, &background);
    EXPECT_EQ(std::string(lineBuffer + 2, length - 2), "a1");
}

TEST_F(EditingTest, MarkAllAndUnmarkAllCoverTheCompositeOnly)
{
    compare("same\nonly a\n", "same\nonly b\n");
    // File B's "same" (entry 3) is not in the composite: its flag is its own.
    std::vector<LONG> lines = compositeLines();
    ASSERT_EQ(std::count(lines.begin(), lines.end(), 3), 0);
    markFlag[3] = -1;
    command(CMD_MARK_ALL);
    EXPECT_EQ(markedCount, lineCount[VIEW_COMPOSITE]);
    for (LONG line : compositeLines()) EXPECT_EQ(markFlag[line], -1) << line;
    EXPECT_FALSE(compositeEdited);
    command(CMD_UNMARK_ALL);
    EXPECT_EQ(markedCount, 0);
    for (LONG line : compositeLines()) EXPECT_EQ(markFlag[line], 0) << line;
    EXPECT_EQ(markFlag[3], -1);

    command(CMD_MARK_ALL);
    command(CMD_DELETE);
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], 0);
    EXPECT_EQ(compositeNext[0], 0);
    EXPECT_EQ(compositePrev[0], 0);
}

TEST_F(EditingTest, EditingAndSavingWaitWhileARunIsPending)
{
    compare("x\ny\n", "x\nz\n");
    markFlag[compositeNext[0]] = -1;
    markedCount = 1;
    setClipboardText("pasted\n");
    saveAnswer = tempDir + "/out.txt";
    std::vector<LONG> before = compositeLines();
    LONG entries = entryCount;
    startComparison(STAGE_ORDER);
    for (USHORT id : {CMD_DELETE, CMD_CUT, CMD_PASTE, CMD_MARK_ALL, CMD_UNMARK_ALL, CMD_SAVE_COMPOSITE}) {
        command(id);
        key(VK_SPACE);
        EXPECT_EQ(compositeLines(), before) << id;
        EXPECT_EQ(entryCount, entries) << id;
        EXPECT_EQ(markedCount, 1) << id;
    }
    EXPECT_EQ(saveDialogs, 0);
    EXPECT_FALSE(compositeEdited);
    EXPECT_EQ(clipboardText(), "pasted\n");
}
