// Scrolling and keyboard navigation: cursor movement and page positions,
// the slider, horizontal limits, and that moved pixels agree with a fresh
// paint.
#include "tests/window/clientfixture.h"

#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

// The client's text area and strip, pixel by pixel.
static std::vector<ULONG> snapshot(HWND client)
{
    std::vector<ULONG> pixels;
    for (LONG y = scrollBarHeight; y < layout.textTop; ++y)
        for (LONG x = 0; x < layout.clientWidth; ++x) {
            if (x >= layout.textWidth && x < layout.textWidth + scrollBarWidth)
                continue; // the vertical scroll bar is a child window
            ULONG value = 0;
            pmtestQueryPixel(client, x, y, &value);
            pixels.push_back(value);
        }
    return pixels;
}

class ScrollTest : public ClientTest {
  protected:
    void viewOf(int lines, LONG rows = 20, LONG columns = 60)
    {
        compare(numberedLines("line ", lines), numberedLines("line ", lines));
        sizeForPage(rows, columns);
        repaint();
    }
    // Pixels after scrolling equal a full repaint of the same position.
    void expectPixelsLikeAFullPaint()
    {
        std::vector<ULONG> scrolled = snapshot(client);
        repaint();
        std::vector<ULONG> painted = snapshot(client);
        ASSERT_EQ(scrolled.size(), painted.size());
        size_t differing = 0;
        for (size_t i = 0; i < scrolled.size(); ++i) differing += scrolled[i] != painted[i];
        EXPECT_EQ(differing, 0u);
    }
};

TEST_F(ScrollTest, DownMovesTheCursorThenThePage)
{
    viewOf(100);
    for (int i = 0; i < 10; ++i) key(VK_DOWN);
    EXPECT_EQ(position.cursorRow, 11);
    EXPECT_EQ(position.topRow, 1);
    key(VK_DOWN);
    EXPECT_EQ(position.cursorRow, 12);
    EXPECT_EQ(position.topRow, 2);
    EXPECT_EQ(position.topLine, 2);
    key(VK_PAGEDOWN);
    EXPECT_EQ(position.cursorRow, 31);
    EXPECT_EQ(position.topRow, 21);
    EXPECT_EQ(position.topLine, 21);
    key(VK_PAGEUP);
    EXPECT_EQ(position.cursorRow, 12);
    EXPECT_EQ(position.topRow, 2);
    key(VK_UP);
    EXPECT_EQ(position.cursorRow, 11);
    EXPECT_EQ(position.topRow, 1);
}

TEST_F(ScrollTest, MoveCursorClampsToTheLastPage)
{
    viewOf(100);
    moveCursor(client, 1000);
    EXPECT_EQ(position.cursorRow, 100);
    EXPECT_EQ(position.topRow, 81);
    EXPECT_EQ(position.topLine, stepLine(compositeNext[0], 80));
    moveCursor(client, -1000);
    EXPECT_EQ(position.cursorRow, 1);
    EXPECT_EQ(position.topRow, 1);
    EXPECT_EQ(position.topLine, compositeNext[0]);
}

TEST_F(ScrollTest, ShortViewNeverMovesThePage)
{
    viewOf(5);
    for (int i = 0; i < 8; ++i) key(VK_DOWN);
    EXPECT_EQ(position.cursorRow, 5);
    EXPECT_EQ(position.topRow, 1);
    key(VK_PAGEDOWN);
    key(VK_PAGEUP);
    EXPECT_EQ(position.cursorRow, 1);
    EXPECT_EQ(position.topRow, 1);
}

TEST_F(ScrollTest, SliderTrackMovesTheCursorBySliderDistance)
{
    viewOf(1000);
    WinSendMsg(client, WM_VSCROLL, MPFROMSHORT(ID_VSCROLL), MPFROM2SHORT(500, SB_SLIDERTRACK));
    process();
    EXPECT_EQ(position.cursorRow, 500);
    EXPECT_EQ(position.topRow, 490);
    EXPECT_EQ(position.topLine, stepLine(compositeNext[0], 489));
    WinSendMsg(client, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_LINEDOWN));
    EXPECT_EQ(position.cursorRow, 501);
    WinSendMsg(client, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_PAGEUP));
    EXPECT_EQ(position.cursorRow, 482);
    WinSendMsg(client, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_ENDSCROLL));
    EXPECT_EQ(position.cursorRow, 482);
}

TEST_F(ScrollTest, ScrollBarsShowThePositionAfterAPaint)
{
    viewOf(100);
    moveCursor(client, 50);
    repaint();
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndVScroll, SBM_QUERYPOS, 0, 0)), position.topRow);
    MRESULT range = WinSendMsg(hwndVScroll, SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ(SHORT1FROMMR(range), 1);
    EXPECT_EQ(SHORT2FROMMR(range), 100 + 1 - 20);
}

// The last column the horizontal scroll bar reaches.
static LONG horizontalRangeEnd()
{
    return SHORT2FROMMR(WinSendMsg(hwndHScroll, SBM_QUERYRANGE, 0, 0));
}

TEST_F(ScrollTest, HorizontalScrollingStaysWithinTheWidestLine)
{
    std::string text(72, 'w'); // 72 text columns and the mark and separator: 74 drawn
    compare(text + "\nshort\n", text + "\n");
    sizeForPage(20, 60);
    repaint();
    EXPECT_EQ(horizontalRangeEnd(), 74 + 1 - 60);
    key(VK_LEFT);
    EXPECT_EQ(position.leftColumn, 1);
    for (int i = 0; i < 25; ++i) key(VK_RIGHT);
    EXPECT_EQ(position.leftColumn, 15);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_PAGELEFT));
    EXPECT_EQ(position.leftColumn, 1);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_PAGERIGHT));
    EXPECT_EQ(position.leftColumn, 15);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(5, SB_SLIDERTRACK));
    EXPECT_EQ(position.leftColumn, 5);
    // A wider window brings an out-of-range column back at the next move.
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(15, SB_SLIDERTRACK));
    sizeForPage(20, 70);
    key(VK_RIGHT);
    EXPECT_EQ(position.leftColumn, 5);
}

// The range counts drawn columns: each tab as the tab width's blanks, the
// fixed columns shown, and no more than the 512 a line can show.
TEST_F(ScrollTest, HorizontalRangeCountsTabsAtTheTabWidth)
{
    struct Case {
        const char *line;
        LONG tabWidth;
        USHORT lineNumbers;
        LONG drawn; // the widest line's drawn columns
    } cases[] = {
        {"a\t\t\t\tb", 8, 0, 2 + 34},          {"a\t\t\t\tb", 4, 0, 2 + 18},
        {"a\t\t\t\tb", 0, 0, 2 + 2},           {"a\t\t\t\tb", 8, 1, 7 + 34},
        {"\t\t\t\t\t\t\t\t\t\t", 60, 0, 512},  {"ab\tc", 1, 0, 2 + 4},
        {"\xC3\xA9t\xC3\xA9\t!", 3, 0, 2 + 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " tab " + std::to_string(c.tabWidth));
        settings.tabWidth = c.tabWidth;
        settings.showLineNumbers = c.lineNumbers;
        compare(std::string("x\n") + c.line + "\n", "x\n");
        sizeForPage(20, 20);
        repaint();
        LONG end = c.drawn + 1 - 20 > 1 ? c.drawn + 1 - 20 : 1;
        EXPECT_EQ(horizontalRangeEnd(), end);
        // At the end of the range the line's last drawn column is on the page.
        WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(600, SB_SLIDERTRACK));
        EXPECT_EQ(position.leftColumn, end);
        LONG foreground, background;
        LONG bytes = formatLine(2, position.leftColumn, &foreground, &background); // File A's second line
        std::string shown(lineBuffer, bytes);
        if (c.drawn < 512) {
            EXPECT_LE(c.drawn - end + 1, 20) << "the last column lies right of the page";
            EXPECT_EQ(shown.back(), std::string(c.line).back());
        }
    }
}

TEST_F(ScrollTest, TabWidthChangeKeepsTheHorizontalRangeInStep)
{
    settings.tabWidth = 8;
    compare("a\t\t\t\tb\n", "a\t\t\t\tb\n");
    sizeForPage(20, 20);
    repaint();
    ASSERT_EQ(horizontalRangeEnd(), 17);
    for (int i = 0; i < 30; ++i) key(VK_RIGHT);
    ASSERT_EQ(position.leftColumn, 17);
    // The tab dialog sets a narrower tab: the column comes back into the
    // new range and the scroll bar shows it.
    settings.tabWidth = 4;
    dialogAnswer = 1;
    command(CMD_SET_TAB);
    EXPECT_EQ(position.leftColumn, 1);
    EXPECT_EQ(horizontalRangeEnd(), 1);
    settings.tabWidth = 12;
    command(CMD_SET_TAB);
    EXPECT_EQ(horizontalRangeEnd(), 2 + 50 + 1 - 20);
}

TEST_F(ScrollTest, LinesNarrowerThanThePageNeverScrollSideways)
{
    viewOf(10, 20, 60);
    ASSERT_LT(widestLine(), 60);
    key(VK_RIGHT);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_PAGERIGHT));
    EXPECT_EQ(position.leftColumn, 1);
    EXPECT_EQ(horizontalRangeEnd(), 1);
}

// A view of more than 32767 lines: the thumb is a small part of the trough,
// dragging it to the middle shows the middle of the view, a click in the
// trough moves by a page.
TEST_F(ScrollTest, FortyThousandLineViewScrollsWithTheBar)
{
    compare(numberedLines("line ", 40000), numberedLines("line ", 10));
    sizeForPage(20, 60);
    repaint();
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], 40000);
    EXPECT_EQ(SHORT2FROMMR(WinSendMsg(hwndVScroll, SBM_QUERYRANGE, 0, 0)), 40000 + 1 - 20);

    RECTL thumb, trough;
    ASSERT_TRUE(pmtestScrollBarParts(hwndVScroll, &thumb, &trough));
    LONG thumbLength = thumb.yTop - thumb.yBottom, troughLength = trough.yTop - trough.yBottom;
    ASSERT_GT(troughLength, 40);
    EXPECT_LT(thumbLength, troughLength / 4) << "the thumb fills the trough";
    EXPECT_EQ(thumb.yTop, trough.yTop) << "the thumb is not at the top";

    LONG x = (thumb.xLeft + thumb.xRight) / 2;
    LONG middle = (trough.yBottom + trough.yTop) / 2;
    pmtestDrag(hwndVScroll, x, (thumb.yBottom + thumb.yTop) / 2, x, middle);
    process();
    // One pixel of thumb travel stands for this many lines.
    LONG perPixel = (40000 + 1 - 20) / (troughLength - thumbLength) + 1;
    EXPECT_NEAR(position.cursorRow, 20000, 2 * perPixel);
    EXPECT_EQ(position.topRow, position.cursorRow - 10);
    EXPECT_EQ(position.topLine, stepLine(compositeNext[0], position.topRow - 1));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndVScroll, SBM_QUERYPOS, 0, 0)), position.topRow);
    ASSERT_TRUE(pmtestScrollBarParts(hwndVScroll, &thumb, &trough));
    EXPECT_NEAR((thumb.yBottom + thumb.yTop) / 2, middle, 2);

    // A click in the trough below the thumb: a page down.
    LONG before = position.cursorRow;
    pmtestClick(hwndVScroll, x, (trough.yBottom + thumb.yBottom) / 2);
    process();
    EXPECT_EQ(position.cursorRow, before + 19);
    // Above the thumb: a page up.
    ASSERT_TRUE(pmtestScrollBarParts(hwndVScroll, &thumb, &trough));
    pmtestClick(hwndVScroll, x, (thumb.yTop + trough.yTop) / 2);
    process();
    EXPECT_EQ(position.cursorRow, before);

    // The end of the view is reachable too.
    moveCursor(client, 100000);
    repaint();
    EXPECT_EQ(position.topRow, 40000 - 19);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndVScroll, SBM_QUERYPOS, 0, 0)), 40000 - 19);
}

// The wheel moves the page three rows a notch; the cursor keeps its line
// while that is on the page and otherwise rides on the page's edge.
TEST_F(ScrollTest, WheelScrollsThreeRowsANotchAndKeepsTheCursorLine)
{
    viewOf(100);
    struct Step {
        LONG cursorKeys; // Down presses first
        SHORT notches;   // more than 0: away from the user, up
        LONG top, cursor;
    } steps[] = {
        {0, -1, 4, 4},                    // the cursor on line 1 leaves the page: it rides on the top row
        {6, -1, 4, 10},                   // Down re-centres on line 10 (page at 1); the wheel keeps the line
        {0, -2, 10, 10},                  // now on the top row
        {0, 1, 7, 10},                    // back up: the line stays
        {0, 5, 1, 10},                    // the page cannot go above the first line
        {0, -40, 81, 81},                 // nor below the last page
        {0, -1, 81, 81},  {0, 7, 60, 79}, // the cursor rides on the last whole row
    };
    for (const Step &step : steps) {
        for (LONG k = 0; k < step.cursorKeys; ++k) key(VK_DOWN);
        WinSendMsg(client, WM_WHEEL, MPFROM2SHORT(10, 10), MPFROM2SHORT(step.notches, WHEEL_VERTICAL));
        process();
        EXPECT_EQ(position.topRow, step.top) << "notches " << step.notches;
        EXPECT_EQ(position.cursorRow, step.cursor) << "notches " << step.notches;
        EXPECT_EQ(position.topLine, stepLine(compositeNext[0], position.topRow - 1));
    }
    expectPixelsLikeAFullPaint();
}

TEST_F(ScrollTest, SidewaysWheelScrollsColumns)
{
    std::string wide(100, 'w');
    compare(wide + "\n", wide + "\n");
    sizeForPage(20, 60);
    repaint();
    WinSendMsg(client, WM_WHEEL, 0, MPFROM2SHORT(-2, WHEEL_HORIZONTAL));
    EXPECT_EQ(position.leftColumn, 7);
    WinSendMsg(client, WM_WHEEL, 0, MPFROM2SHORT(1, WHEEL_HORIZONTAL));
    EXPECT_EQ(position.leftColumn, 4);
    WinSendMsg(client, WM_WHEEL, 0, MPFROM2SHORT(5, WHEEL_HORIZONTAL));
    EXPECT_EQ(position.leftColumn, 1);
    EXPECT_EQ(position.topRow, 1);
    // While a comparison runs the wheel does nothing.
    command(CMD_REFRESH);
    WinSendMsg(client, WM_WHEEL, 0, MPFROM2SHORT(-2, WHEEL_HORIZONTAL));
    WinSendMsg(client, WM_WHEEL, 0, MPFROM2SHORT(-2, WHEEL_VERTICAL));
    EXPECT_EQ(position.leftColumn, 1);
    EXPECT_EQ(position.topRow, 1);
}

TEST_F(ScrollTest, HomeAndEndDoNothingAndKeyUpIsIgnored)
{
    viewOf(100);
    key(VK_DOWN);
    ViewPosition before = position;
    key(VK_HOME);
    key(VK_END);
    WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_KEYUP), MPFROM2SHORT(0, VK_DOWN));
    EXPECT_EQ(position.cursorRow, before.cursorRow);
    EXPECT_EQ(position.topRow, before.topRow);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_DOWN))),
              1);
}

TEST_F(ScrollTest, NothingMovesWhileAComparisonRuns)
{
    viewOf(100);
    command(CMD_REFRESH);
    ASSERT_FALSE(resultsReady);
    key(VK_DOWN);
    key(VK_PAGEDOWN);
    key(VK_RIGHT);
    WinSendMsg(client, WM_VSCROLL, 0, MPFROM2SHORT(50, SB_SLIDERTRACK));
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_LINERIGHT));
    EXPECT_EQ(position.cursorRow, 1);
    EXPECT_EQ(position.topRow, 1);
    EXPECT_EQ(position.leftColumn, 1);
}

TEST_F(ScrollTest, ScrolledPixelsMatchAFullPaint)
{
    std::string lines;
    for (int i = 1; i <= 200; ++i)
        lines +=
            "line " + std::to_string(i) + std::string(i % 37, '-') + "|" + std::string(i % 11, '\t') + "x\n";
    compare(lines, numberedLines("line ", 150, 20));
    sizeForPage(20, 60);
    repaint();
    moveCursor(client, 15); // the page moves by 5 rows
    ASSERT_EQ(position.topRow, 6);
    expectPixelsLikeAFullPaint();
    key(VK_DOWN);
    expectPixelsLikeAFullPaint();
    key(VK_PAGEDOWN);
    expectPixelsLikeAFullPaint();
    key(VK_UP);
    expectPixelsLikeAFullPaint();
    key(VK_RIGHT);
    key(VK_RIGHT);
    expectPixelsLikeAFullPaint();
    key(VK_LEFT);
    expectPixelsLikeAFullPaint();
    command(CMD_LINE_NUMBERS);
    key(VK_RIGHT);
    expectPixelsLikeAFullPaint();
}
