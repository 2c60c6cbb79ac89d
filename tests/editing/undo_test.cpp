// Undo and redo of Delete, Cut and Paste, through the keys and the window
// procedure: each edit and a mixed run of them taken back and done again,
// checked against records of the composite taken around each edit; the
// history starting again with every comparison run; the questions asked only
// when the composite differs from the one saved or compared; the menu items'
// state; and an edit refused whole when the history gets no memory.
#include "tests/editing/editfixture.h"

#include <algorithm>
#include <functional>

#include "editing/editing.h"
#include "editing/undo.h"
#include "engine/linetable.h"
#include "engine/pastedtext.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/window.h"

namespace {

// What an undo must bring back: the composite's order and count, every mark
// in the line table with the count, and the view position.
struct Record {
    std::vector<LONG> order;
    LONG count;
    std::vector<LONG> marked;
    LONG markedCount;
    LONG topLine, topRow, cursorRow;
};

} // namespace

class UndoTest : public EditTest {
  protected:
    void SetUp() override
    {
        EditTest::SetUp();
        undoRefuseMemory = FALSE;
        // Matched blocks, a moved block and unmatched lines of both files.
        compare(numberedLines("a", 8) + numberedLines("moved", 4) + numberedLines("c", 8) + "a-only\n",
                numberedLines("moved", 4) + numberedLines("a", 8) + "b-only1\nb-only2\n" +
                    numberedLines("c", 8));
        sizeForPage(10, 40);
    }
    void TearDown() override
    {
        undoRefuseMemory = FALSE;
        EditTest::TearDown();
    }

    Record take()
    {
        Record r;
        r.order = compositeLines();
        r.count = lineCount[VIEW_COMPOSITE];
        for (LONG x = 1; x < entryCount; ++x)
            if (markFlag[x]) r.marked.push_back(x);
        r.markedCount = markedCount;
        r.topLine = position.topLine;
        r.topRow = position.topRow;
        r.cursorRow = position.cursorRow;
        return r;
    }
    void expectSame(const Record &now, const Record &expected, const std::string &what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(now.order, expected.order);
        EXPECT_EQ(now.count, expected.count);
        EXPECT_EQ(now.marked, expected.marked);
        EXPECT_EQ(now.markedCount, expected.markedCount);
        EXPECT_EQ(now.topLine, expected.topLine);
        EXPECT_EQ(now.topRow, expected.topRow);
        EXPECT_EQ(now.cursorRow, expected.cursorRow);
        // The list read backwards is the same list.
        std::vector<LONG> backward;
        for (LONG x = compositePrev[0]; x != 0 && backward.size() <= now.order.size(); x = compositePrev[x])
            backward.push_back(x);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, now.order);
    }
    void undoKey()
    {
        pmtestPressKey(client, 0, 'z', KC_CTRL);
        process();
    }
    void redoKey(bool withY)
    {
        if (withY)
            pmtestPressKey(client, 0, 'y', KC_CTRL);
        else
            pmtestPressKey(client, 0, 'z', KC_CTRL | KC_SHIFT);
        process();
    }
};

TEST_F(UndoTest, EachEditIsUndoneAndRedone)
{
    struct Case {
        const char *name;
        std::vector<LONG> marked;
        LONG cursor;
        USHORT command;
        const char *clipboard;
    } cases[] = {
        {"delete scattered lines and the top line", {1, 3, 4, 9, 15}, 6, CMD_DELETE, ""},
        {"delete a run at the start", {1, 2, 3, 4, 5}, 8, CMD_DELETE, ""},
        {"delete every line from the top to the end", {}, 12, CMD_DELETE, ""},
        {"cut a run and a lone line", {10, 11, 12, 20}, 12, CMD_CUT, ""},
        {"paste after the cursor line", {}, 7, CMD_PASTE, "p1\np2\r\nlast"},
        {"paste at the end", {}, 1000, CMD_PASTE, "tail\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runPending(STAGE_LOAD);
        cursorTo(c.cursor);
        std::vector<LONG> marked = c.marked;
        if (marked.empty() && c.command == CMD_DELETE)
            for (LONG row = 4; row <= lineCount[VIEW_COMPOSITE]; ++row) marked.push_back(row);
        markPositions(marked);
        if (*c.clipboard) setClipboardText(c.clipboard);
        Record before = take();
        command(c.command);
        Record after = take();
        ASSERT_NE(after.order, before.order) << "the edit changed nothing";
        LONG entries = entryCount;

        undoKey();
        expectSame(take(), before, "undone");
        EXPECT_FALSE(compositeEdited) << "back to the compared composite";
        EXPECT_EQ(windowText(hwndTitle), "Composite");
        undoKey();
        expectSame(take(), before, "nothing more to undo");

        redoKey(false);
        expectSame(take(), after, "redone with Ctrl+Shift+Z");
        EXPECT_TRUE(compositeEdited);
        EXPECT_EQ(windowText(hwndTitle), "Composite (EDITED)");
        redoKey(true);
        expectSame(take(), after, "nothing more to redo");
        undoKey();
        expectSame(take(), before, "undone again");
        redoKey(true);
        expectSame(take(), after, "redone with Ctrl+Y");
        EXPECT_EQ(entryCount, entries) << "undo and redo add no entries";
    }
}

TEST_F(UndoTest, AMixedRunGoesBackToTheComparedCompositeAndForwardAgain)
{
    // Each step sets the marks, the cursor and the clipboard it needs, then
    // makes one edit. The marks a step leaves behind are none: Delete and
    // Cut take every marked line, and the pastes come after them.
    struct Step {
        std::function<void()> prepare;
        USHORT command;
    };
    std::vector<Step> steps = {
        {[&] {
             markPositions({2, 3, 10});
         },
         CMD_DELETE},
        {[&] {
             cursorTo(4);
             setClipboardText("p1\np2\np3\n");
         },
         CMD_PASTE},
        // A pasted line, the line before the paste and one far below.
        {[&] {
             markPositions({4, 6, 18});
         },
         CMD_CUT},
        {[&] {
             cursorTo(1);
             setClipboardText("q1\n");
         },
         CMD_PASTE},
        {[&] { command(CMD_MARK_ALL); }, CMD_DELETE},
        {[&] { setClipboardText("into the empty composite\nsecond\n"); }, CMD_PASTE},
        {[&] {
             cursorTo(2);
             setClipboardText("r1\n");
         },
         CMD_PASTE},
        {[&] {
             markPositions({1, 2});
         },
         CMD_DELETE},
    };
    std::vector<Record> before, after;
    for (Step &step : steps) {
        step.prepare();
        before.push_back(take());
        command(step.command);
        after.push_back(take());
        // The marks, not the edits: they change nothing in the history.
        key(VK_SPACE);
        key(VK_SPACE);
    }
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], 1);

    for (size_t i = steps.size(); i-- > 0;) {
        EXPECT_TRUE(compositeEdited) << i;
        undoKey();
        expectSame(take(), before[i], "undo of step " + std::to_string(i));
        // The lines a delete brought back are marked as they were; the
        // marks are no step of their own, so the next undo starts unmarked.
        command(CMD_UNMARK_ALL);
    }
    EXPECT_FALSE(compositeEdited);
    EXPECT_EQ(itemAttr(CMD_UNDO, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(itemAttr(CMD_REDO, MIA_DISABLED), 0);

    markPositions({2, 3, 10}); // as step 0 found them
    for (size_t i = 0; i < steps.size(); ++i) {
        redoKey(i % 2 == 1);
        expectSame(take(), after[i], "redo of step " + std::to_string(i));
    }
    EXPECT_TRUE(compositeEdited);

    // Two steps back, then a new edit: the two can no longer be redone.
    undoKey();
    undoKey();
    command(CMD_UNMARK_ALL);
    markPositions({1});
    Record marked = take();
    command(CMD_DELETE);
    EXPECT_EQ(itemAttr(CMD_REDO, MIA_DISABLED), MIA_DISABLED);
    Record afterNew = take();
    redoKey(true);
    expectSame(take(), afterNew, "nothing to redo after a new edit");
    undoKey();
    expectSame(take(), marked, "the new edit undone");
    command(CMD_UNMARK_ALL);
    undoKey();
    expectSame(take(), before[5], "and the steps before it");
}

TEST_F(UndoTest, UndoOfAPasteTakesTheMarksOfItsLinesAway)
{
    cursorTo(3);
    setClipboardText("p1\np2\n");
    Record before = take();
    command(CMD_PASTE);
    std::vector<LONG> lines = compositeLines();
    LONG pasted = lines[3];
    markPositions({4, 10});
    undoKey();
    EXPECT_EQ(compositeLines(), before.order);
    EXPECT_EQ(markFlag[pasted], 0);
    EXPECT_EQ(markedCount, 1) << "the mark of the line that stays";
    EXPECT_EQ(markFlag[lines[9]], -1);
    redoKey(false);
    EXPECT_EQ(compositeLines(), lines);
    EXPECT_EQ(markedCount, 1);
}

TEST_F(UndoTest, EveryComparisonRunStartsANewHistory)
{
    struct Case {
        USHORT command;
        USHORT stage;
    } cases[] = {
        {CMD_REFRESH, STAGE_LOAD},
        {CMD_IGNORE_ALL, STAGE_MATCH},
        {CMD_INTERLEAVE, STAGE_ORDER},
    };
    boxAnswer = MBID_YES;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        markPositions({1, 2});
        command(CMD_DELETE);
        ASSERT_EQ(itemAttr(CMD_UNDO, MIA_DISABLED), 0);
        command(c.command);
        EXPECT_EQ(itemAttr(CMD_UNDO, MIA_DISABLED), MIA_DISABLED) << "no undo while the run is pending";
        Record pending = take();
        undoKey();
        EXPECT_EQ(take().order, pending.order);
        runPending(c.stage);
        Record fresh = take();
        EXPECT_EQ(itemAttr(CMD_UNDO, MIA_DISABLED), MIA_DISABLED);
        EXPECT_EQ(itemAttr(CMD_REDO, MIA_DISABLED), MIA_DISABLED);
        undoKey();
        expectSame(take(), fresh, "the edit of the last result is not undone in the new one");
        EXPECT_FALSE(compositeEdited);
    }
}

// The questions, and the title line with them.
TEST_F(UndoTest, TheQuestionsFollowWhatTheCompositeIsNotWhatWasDone)
{
    saveAnswer = tempDir + "/saved.txt";
    auto deleteFirst = [&] {
        markPositions({1});
        command(CMD_DELETE);
    };
    auto paste = [&] {
        setClipboardText("p\n");
        command(CMD_PASTE);
    };
    auto save = [&] { command(CMD_SAVE_COMPOSITE); };
    auto undo = [&] { undoKey(); };
    auto redo = [&] { redoKey(true); };
    struct Case {
        const char *name;
        std::vector<std::function<void()>> actions;
        bool differs;
    } cases[] = {
        {"an edit undone", {deleteFirst, undo}, false},
        {"undone and redone", {deleteFirst, undo, redo}, true},
        {"saved, then undone", {deleteFirst, save, undo}, true},
        {"saved, undone and redone", {deleteFirst, save, undo, redo}, false},
        {"two edits saved, both undone and redone",
         {deleteFirst, paste, save, undo, undo, redo, redo},
         false},
        {"undone, then a new edit undone", {deleteFirst, undo, paste, undo}, false},
        // The saved composite was reached by an edit that is forgotten:
        // the compared one is shown, and it differs from the saved one.
        {"saved, undone, a new edit undone", {deleteFirst, save, undo, paste, undo}, true},
        {"saved twice", {deleteFirst, save, paste, save}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runPending(STAGE_LOAD);
        for (auto &action : c.actions) action();
        EXPECT_EQ(compositeEdited, c.differs);
        EXPECT_EQ(windowText(hwndTitle), c.differs ? "Composite (EDITED)" : "Composite");
        boxesSeen.clear();
        boxAnswer = MBID_NO;
        ULONG request = compareRequest.load();
        command(CMD_REFRESH);
        EXPECT_EQ(boxesSeen.size(), c.differs ? 1u : 0u) << "the question before a refresh";
        if (!c.differs) {
            EXPECT_EQ(compareRequest.load(), request + 1);
            runPending(STAGE_LOAD);
        }
    }

    // And on close: an edit undone closes at once.
    runPending(STAGE_LOAD);
    deleteFirst();
    undoKey();
    boxesSeen.clear();
    command(CMD_EXIT);
    EXPECT_TRUE(boxesSeen.empty());
}

TEST_F(UndoTest, ClosingAsksWhenTheSavedCompositeWasUndone)
{
    saveAnswer = tempDir + "/saved.txt";
    markPositions({1});
    command(CMD_DELETE);
    command(CMD_SAVE_COMPOSITE);
    undoKey();
    boxAnswer = MBID_CANCEL;
    command(CMD_EXIT);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, "Do you want to save the changed composite?");
    EXPECT_TRUE(WinIsWindow(hab, frame));
}

TEST_F(UndoTest, UndoAndRedoItemsFollowTheHistoryAndTheView)
{
    auto undoOff = [&] { return itemAttr(CMD_UNDO, MIA_DISABLED) == MIA_DISABLED; };
    auto redoOff = [&] { return itemAttr(CMD_REDO, MIA_DISABLED) == MIA_DISABLED; };
    EXPECT_TRUE(undoOff());
    EXPECT_TRUE(redoOff());
    markPositions({1});
    command(CMD_DELETE);
    EXPECT_FALSE(undoOff());
    EXPECT_TRUE(redoOff());
    undoKey();
    EXPECT_TRUE(undoOff());
    EXPECT_FALSE(redoOff());

    // Only the composite has a history; the items come back with it.
    Record composite = take();
    command(CMD_SHOW_FILE_A);
    EXPECT_TRUE(undoOff());
    EXPECT_TRUE(redoOff());
    redoKey(true);
    command(CMD_SHOW_COMPOSITE);
    expectSame(take(), composite, "no redo from File A's view");
    EXPECT_TRUE(undoOff());
    EXPECT_FALSE(redoOff());

    // Opening the Edit menu sets them the same way.
    setMenuItemAttr(CMD_REDO, MIA_DISABLED, TRUE);
    setMenuItemAttr(CMD_UNDO, MIA_DISABLED, FALSE);
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(IDM_EDIT), 0);
    EXPECT_TRUE(undoOff());
    EXPECT_FALSE(redoOff());
}

TEST_F(UndoTest, AnEditTheHistoryHasNoRoomForIsRefusedWhole)
{
    markPositions({2, 3});
    setClipboardText("p1\np2\n");
    Record before = take();
    LONG entries = entryCount;
    std::size_t pasted = pastedTextBytes();
    undoRefuseMemory = TRUE;
    for (USHORT id : {CMD_DELETE, CMD_CUT, CMD_PASTE}) {
        SCOPED_TRACE(id);
        boxesSeen.clear();
        command(id);
        ASSERT_EQ(boxesSeen.size(), 1u);
        EXPECT_EQ(boxesSeen[0].text, "Can not allocate memory");
        expectSame(take(), before, "nothing changed");
        EXPECT_EQ(entryCount, entries);
        EXPECT_EQ(pastedTextBytes(), pasted);
        EXPECT_FALSE(compositeEdited);
        EXPECT_EQ(windowText(hwndTitle), "Composite");
    }
    undoRefuseMemory = FALSE;
    command(CMD_DELETE);
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], before.count - 2);
    undoKey();
    expectSame(take(), before, "the edit made with memory is undone");
}
