// Marking with the mouse and the Space key: drags away from, back toward
// and across the anchor, auto-scroll, presses that mark nothing (among them
// the press that activates the window) and the marks' display.
#include "tests/editing/editfixture.h"

#include <chrono>
#include <thread>

#include "services/services.h"

#include "engine/linetable.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "window/window.h"
#include "tests/lib/timerbarrier.h"

class MarkingTest : public EditTest {
  protected:
    // A composite of `lines` lines (identical files) on a page of `rows`.
    void showComposite(int lines, LONG rows)
    {
        compare(numberedLines("line ", lines), numberedLines("line ", lines));
        sizeForPage(rows, 40);
        repaint();
    }
    // View positions of the marked composite lines.
    std::vector<LONG> markedRows()
    {
        std::vector<LONG> rows;
        std::vector<LONG> lines = compositeLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (markFlag[lines[i]]) rows.push_back((LONG)i + 1);
        return rows;
    }
    // The pixels of a row's text, right of the mark and separator columns:
    // they change only when the row is drawn in another font.
    std::vector<ULONG> textPixels(LONG r)
    {
        std::vector<ULONG> pixels;
        for (LONG y = rowBottom(r); y <= rowTop(r); ++y)
            for (LONG x = 2 * layout.charWidth; x < 12 * layout.charWidth; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    }
    // The same row's text pixels as they are drawn while its line is not
    // marked (the mark flipped for one paint).
    std::vector<ULONG> textPixelsUnmarked(LONG r)
    {
        LONG line = lineAtRow(position.topRow + r);
        SHORT mark = markFlag[line];
        markFlag[line] = 0;
        RECTL area = textAreaRect();
        WinInvalidateRect(client, &area, FALSE);
        WinUpdateWindow(client);
        std::vector<ULONG> pixels = textPixels(r);
        markFlag[line] = mark;
        WinInvalidateRect(client, &area, FALSE);
        WinUpdateWindow(client);
        return pixels;
    }
    // Every pixel of the text area's left part: the mark and separator
    // columns and the start of the text, at every pixel row.
    std::vector<ULONG> textAreaPixels()
    {
        std::vector<ULONG> pixels;
        for (LONG y = scrollBarHeight; y < layout.textTop; ++y)
            for (LONG x = 0; x < 8 * layout.charWidth; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    }
};

static std::vector<LONG> range(LONG first, LONG last)
{
    std::vector<LONG> rows;
    for (LONG r = first; r <= last; ++r) rows.push_back(r);
    return rows;
}

TEST_F(MarkingTest, DragDownMarksEachLineAndDraggingBackUndoesThem)
{
    showComposite(30, 20);
    std::vector<std::vector<ULONG>> before;
    for (LONG r = 8; r <= 13; ++r) before.push_back(textPixels(r));

    press(9); // position 10
    moveToRow(12);
    EXPECT_EQ(markedRows(), range(10, 13));
    EXPECT_EQ(markedCount, 4);
    // Rows 9..12 are drawn again with "*" and in italics, their neighbours
    // as before.
    for (LONG r = 8; r <= 13; ++r) {
        bool marked = r >= 9 && r <= 12;
        EXPECT_EQ(textPixels(r) != before[r - 8], marked) << "row " << r;
        LONG foreground, background;
        formatLine(lineAtRow(r + 1), 1, &foreground, &background);
        EXPECT_EQ(lineBuffer[0], marked ? '*' : ' ') << "row " << r;
    }

    moveToRow(10);
    EXPECT_EQ(markedRows(), range(10, 11));
    EXPECT_EQ(markedCount, 2);
    release();
    moveToRow(15); // no drag any more
    EXPECT_EQ(markedRows(), range(10, 11));
}

TEST_F(MarkingTest, PressOnAMarkedLineStartsAnUnmarkingDrag)
{
    showComposite(20, 15);
    command(CMD_MARK_ALL);
    press(3); // position 4
    moveToRow(5);
    std::vector<LONG> expected = range(1, 3);
    for (LONG r = 7; r <= 20; ++r) expected.push_back(r);
    EXPECT_EQ(markedRows(), expected);
    EXPECT_EQ(markedCount, 17);
    moveToRow(4); // back: position 6 is marked again
    expected.insert(expected.begin() + 3, 6);
    EXPECT_EQ(markedRows(), expected);
}

TEST_F(MarkingTest, CrossingTheAnchorInOneMoveOrStepByStep)
{
    struct {
        bool stepwise;
        std::vector<LONG> marked;
    } cases[] = {
        // One jump from 3 above the anchor (6) to 2 below leaves the lines
        // above as they were and extends the change below.
        {false, {3, 4, 5, 6, 7, 8}},
        // The same motion a row at a time undoes the lines above first.
        {true, {6, 7, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stepwise ? "stepwise" : "jump");
        showComposite(20, 15);
        press(5);     // position 6
        moveToRow(2); // position 3
        EXPECT_EQ(markedRows(), range(3, 6));
        if (c.stepwise)
            for (LONG r = 3; r <= 7; ++r) moveToRow(r);
        else
            moveToRow(7);
        EXPECT_EQ(markedRows(), c.marked);
        EXPECT_EQ(markedCount, (LONG)c.marked.size());
        release();
        command(CMD_UNMARK_ALL);
    }
}

TEST_F(MarkingTest, DraggingBelowScrollsToTheEndAndTheDragFollowsThePointerBack)
{
    showComposite(40, 10);
    press(5); // position 6
    LONG cursorOnScreen = position.cursorRow - position.topRow;
    pointerAt(10, 2);        // on the horizontal scroll bar
    moveTo(scrollBarHeight); // the first step
    EXPECT_EQ(position.topRow, 2);
    EXPECT_EQ(markedRows(), range(6, 11));

    // The timer takes it on, one line per tick, to the end of the composite.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (position.topRow < 31 && std::chrono::steady_clock::now() < deadline) {
        process();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(position.topRow, 31);
    EXPECT_EQ(position.topLine, lineAtRow(31));
    EXPECT_EQ(position.cursorRow - position.topRow, cursorOnScreen);
    EXPECT_EQ(markedRows(), range(6, 40));
    EXPECT_EQ(markedCount, 35);

    // At the end the ticks change nothing: three more come while a timer of
    // the same rate, started after them, ticks three times. Back inside the
    // text area the drag follows the pointer again.
    ASSERT_TRUE(awaitTimerTicks(hab, (ULONG)scrollRate, 3)) << "the barrier timer did not tick";
    process();
    EXPECT_EQ(position.topRow, 31);
    pointerAt(10, rowY(4));
    moveToRow(4); // position 35
    EXPECT_EQ(markedRows(), range(6, 35));
    release();
    ASSERT_TRUE(awaitTimerTicks(hab, (ULONG)scrollRate, 3)) << "the barrier timer did not tick";
    process();
    EXPECT_EQ(position.topRow, 31);
    EXPECT_EQ(markedRows(), range(6, 35));
}

TEST_F(MarkingTest, WhileTheDragScrollsEveryRowShowsWhatItHolds)
{
    // A text area of 10 whole rows and half of one more, so that the strip a
    // one-row scroll exposes covers only part of the last whole row, where
    // each step marks the line that comes into it.
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "dragging below" : "dragging above");
        showComposite(40, 10);
        ASSERT_NE((layout.textTop - scrollBarHeight) % layout.lineHeight, 0);
        if (!down) { // from the end of the composite up
            for (int page = 0; page < 5; ++page) key(VK_PAGEDOWN);
            ASSERT_EQ(position.topRow, 31);
        }
        press(down ? 5 : 4);
        LONG outside = down ? 2 : layout.textTop + 3;
        pointerAt(10, outside);
        moveTo(outside);
        LONG endTop = down ? 31 : 1;
        LONG lastTop = -1, steps = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (position.topRow != lastTop) {
                lastTop = position.topRow;
                ++steps;
                // The pixels as the steps left them, against a paint of the
                // whole text area from the line table.
                std::vector<ULONG> shown = textAreaPixels();
                RECTL area = textAreaRect();
                WinInvalidateRect(client, &area, FALSE);
                WinUpdateWindow(client);
                ASSERT_EQ(shown, textAreaPixels()) << "after the step to top row " << lastTop;
                if (lastTop == endTop) break;
            }
            process();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(position.topRow, endTop);
        EXPECT_GT(steps, 20);
        // The line at the end of the composite is marked and drawn so.
        LONG endRow = down ? 9 : 0;
        EXPECT_TRUE(markFlag[lineAtRow(position.topRow + endRow)]);
        EXPECT_NE(textPixels(endRow), textPixelsUnmarked(endRow));
        release();
    }
}

TEST_F(MarkingTest, DraggingAboveOnTheFirstPageMovesNothing)
{
    showComposite(40, 10);
    press(1);                   // position 2
    moveTo(layout.textTop + 3); // above the text area, with line 1 on top
    EXPECT_EQ(position.topRow, 1);
    moveTo(layout.textTop + 3);
    EXPECT_EQ(position.topRow, 1);
    EXPECT_EQ(markedRows(), std::vector<LONG>{2});
    moveToRow(3);
    EXPECT_EQ(markedRows(), range(2, 4));
}

TEST_F(MarkingTest, PressesThatMarkNothing)
{
    enum Where { FILE_A_VIEW, STRIP, BELOW_LAST_LINE, RUN_PENDING, NO_FOCUS };
    for (Where where : {FILE_A_VIEW, STRIP, BELOW_LAST_LINE, RUN_PENDING, NO_FOCUS}) {
        SCOPED_TRACE(where);
        showComposite(5, 10);
        LONG x = 10, r = 2;
        if (where == FILE_A_VIEW) command(CMD_SHOW_FILE_A);
        if (where == STRIP) x = layout.textWidth + 2;
        if (where == BELOW_LAST_LINE) r = 6;
        if (where == RUN_PENDING) startComparison(STAGE_MATCH);
        if (where == NO_FOCUS) WinSetFocus(HWND_DESKTOP, hwndVScroll);
        MRESULT result = WinSendMsg(client, WM_BUTTON1DOWN, MPFROM2SHORT(x, rowY(r)), 0);
        moveToRow(1);
        EXPECT_EQ(SHORT1FROMMR(result), 0);
        for (LONG line = 0; line < entryCount; ++line) EXPECT_EQ(markFlag[line], 0) << line;
        EXPECT_EQ(markedCount, 0);
        release();
        if (where == FILE_A_VIEW) command(CMD_SHOW_COMPOSITE);
        WinSetFocus(HWND_DESKTOP, client);
    }
}

// A comparison requested during a drag ends it: the drag's rows and lines
// belong to the old result, even when the new one has already arrived.
TEST_F(MarkingTest, ADragEndsWhenAComparisonIsRequested)
{
    showComposite(20, 15);
    press(2);
    moveToRow(3);
    ASSERT_EQ(markedCount, 2);
    startComparison(STAGE_ORDER);
    runPending(STAGE_ORDER);
    ASSERT_TRUE(resultsReady);
    moveToRow(8);
    EXPECT_EQ(markedRows(), range(3, 4)); // marks survive an order-only run
    MRESULT released = WinSendMsg(client, WM_BUTTON1UP, MPFROM2SHORT(10, rowY(8)), 0);
    EXPECT_EQ(SHORT1FROMMR(released), 0);
}

TEST_F(MarkingTest, SpaceTogglesTheCursorLineInTheCompositeOnly)
{
    showComposite(10, 8);
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_SPACE);
    EXPECT_EQ(markedRows(), std::vector<LONG>{3});
    key(VK_SPACE);
    EXPECT_TRUE(markedRows().empty());
    key(VK_SPACE);
    command(CMD_SHOW_FILE_B);
    MRESULT handled = WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_SPACE));
    EXPECT_EQ(SHORT1FROMMR(handled), 0);
    EXPECT_EQ(markedCount, 1);
    command(CMD_SHOW_COMPOSITE);
    EXPECT_EQ(markedRows(), std::vector<LONG>{3});
}

// The click that activates the window only brings it forward; the next one
// marks. Driven through the windowing layer as the desktop delivers clicks.
TEST_F(MarkingTest, TheActivatingClickMarksNothing)
{
    showComposite(10, 8);
    // Another program's window, here one of this process.
    WinRegisterClass(hab, "MarkingTestOther", WinDefWindowProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND otherClient = NULLHANDLE;
    HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "MarkingTestOther", nullptr, 0,
                                    NULLHANDLE, 0, &otherClient);
    ASSERT_NE(other, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, otherClient);
    process();

    // A click on the inactive window.
    pmtestSetActivationClickTime(0);
    pmtestClick(client, 10, rowY(1));
    EXPECT_EQ(markedCount, 0);

    // The first click right after the window was activated.
    WinSetFocus(HWND_DESKTOP, client);
    process();
    pmtestSetActivationClickTime(600000);
    pmtestClick(client, 10, rowY(1));
    EXPECT_EQ(markedCount, 0);
    // The next one marks.
    pmtestClick(client, 10, rowY(1));
    EXPECT_EQ(markedRows(), std::vector<LONG>{2});

    // Long after an activation the first click marks too.
    WinSetFocus(HWND_DESKTOP, otherClient);
    process();
    WinSetFocus(HWND_DESKTOP, client);
    process();
    pmtestSetActivationClickTime(0);
    pmtestClick(client, 10, rowY(3));
    EXPECT_EQ(markedRows(), (std::vector<LONG>{2, 4}));

    pmtestSetActivationClickTime(250);
    WinDestroyWindow(other);
    process();
}
