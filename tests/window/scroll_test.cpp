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

TEST_F(ScrollTest, HorizontalScrollingStaysWithinTheLongestLine)
{
    std::string text(72, 'w');
    compare(text + "\nshort\n", text + "\n");
    sizeForPage(20, 60);
    repaint();
    ASSERT_EQ(longestLine, 80);
    key(VK_LEFT);
    EXPECT_EQ(position.leftColumn, 1);
    for (int i = 0; i < 25; ++i) key(VK_RIGHT);
    EXPECT_EQ(position.leftColumn, 21);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_PAGELEFT));
    EXPECT_EQ(position.leftColumn, 1);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_PAGERIGHT));
    EXPECT_EQ(position.leftColumn, 21);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(5, SB_SLIDERTRACK));
    EXPECT_EQ(position.leftColumn, 5);
    // A wider window brings an out-of-range column back at the next move.
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(21, SB_SLIDERTRACK));
    sizeForPage(20, 75);
    key(VK_RIGHT);
    EXPECT_EQ(position.leftColumn, 6);
}

TEST_F(ScrollTest, LinesNarrowerThanThePageNeverScrollSideways)
{
    viewOf(10, 20, 60);
    ASSERT_LT(longestLine, 60);
    key(VK_RIGHT);
    WinSendMsg(client, WM_HSCROLL, 0, MPFROM2SHORT(0, SB_PAGERIGHT));
    EXPECT_EQ(position.leftColumn, 1);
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
