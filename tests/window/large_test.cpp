// Views past the 16-bit scroll range: a composite of 80,000 lines (40,000
// from each file) scrolled to its end by the keys and the thumb, line steps
// and thumb drags anywhere in it, differences found far from the cursor and
// again after an edit, line numbers of six digits, and the overview strip of
// thousands of blocks drawn by what each pixel row mostly is.
#include "tests/window/clientfixture.h"

#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

class LargeViewTest : public ClientTest {
  protected:
    // 40,000 lines in each file, none alike: every line is in the composite.
    void eightyThousandLines()
    {
        compare(numberedLines("a", 40000), numberedLines("b", 40000));
        ASSERT_EQ(lineCount[VIEW_COMPOSITE], 80000);
        sizeForPage(20, 60);
        repaint();
    }
    void ctrlKey(USHORT vk)
    {
        WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_CTRL), MPFROM2SHORT(0, vk));
        process();
    }
    void vscroll(USHORT command, USHORT position = 0)
    {
        WinSendMsg(client, WM_VSCROLL, MPFROMSHORT(ID_VSCROLL), MPFROM2SHORT(position, command));
        process();
    }
    LONG barPosition() { return (USHORT)SHORT1FROMMR(WinSendMsg(hwndVScroll, SBM_QUERYPOS, 0, 0)); }
    LONG barLast() { return (USHORT)SHORT2FROMMR(WinSendMsg(hwndVScroll, SBM_QUERYRANGE, 0, 0)); }
    // The top line agrees with a walk of the list from its head.
    void expectTopLineFromTheHead()
    {
        EXPECT_EQ(position.topLine, stepLine(compositeNext[0], position.topRow - 1)) << position.topRow;
    }
};

TEST_F(LargeViewTest, CtrlEndAndTheThumbsLastPositionShowTheLastPage)
{
    eightyThousandLines();
    LONG lastTop = 80000 - 19;
    EXPECT_EQ(barLast(), 65535) << "the range fills the bar";
    EXPECT_EQ(barPosition(), 1);

    ctrlKey(VK_END);
    EXPECT_EQ(position.cursorRow, 80000);
    EXPECT_EQ(position.topRow, lastTop);
    expectTopLineFromTheHead();
    EXPECT_EQ(stepLine(position.topLine, 19), compositePrev[0]) << "the last row shows the last line";
    repaint();
    EXPECT_EQ(barPosition(), 65535);
    vscroll(SB_LINEDOWN);
    EXPECT_EQ(position.topRow, lastTop);
    EXPECT_EQ(position.cursorRow, 80000);

    ctrlKey(VK_HOME);
    EXPECT_EQ(position.topRow, 1);
    EXPECT_EQ(position.topLine, compositeNext[0]);
    repaint();
    EXPECT_EQ(barPosition(), 1);

    // The thumb dragged from the top to the trough's far end.
    RECTL thumb, trough;
    ASSERT_TRUE(pmtestScrollBarParts(hwndVScroll, &thumb, &trough));
    LONG x = (thumb.xLeft + thumb.xRight) / 2;
    pmtestDrag(hwndVScroll, x, (thumb.yBottom + thumb.yTop) / 2, x, trough.yBottom - 10);
    process();
    EXPECT_EQ(position.topRow, lastTop);
    expectTopLineFromTheHead();
    EXPECT_EQ(barPosition(), 65535);
}

TEST_F(LargeViewTest, ALineStepMovesOneLineAndADragLandsOnTheProportionalLine)
{
    eightyThousandLines();
    LONG lastTop = 80000 - 19;
    for (LONG bar : {1000L, 32768L, 50000L, 65000L}) {
        SCOPED_TRACE(bar);
        // A drag sends the position more than once; the page settles on it.
        vscroll(SB_SLIDERTRACK, (USHORT)bar);
        vscroll(SB_SLIDERTRACK, (USHORT)bar);
        double proportional = 1 + (double)(bar - 1) * (lastTop - 1) / 65534;
        EXPECT_NEAR(position.topRow, proportional, 1.0);
        expectTopLineFromTheHead();
        repaint();
        EXPECT_EQ(barPosition(), bar) << "the bar stays where it was dragged";
        // A further track to the same position moves nothing.
        LONG top = position.topRow;
        vscroll(SB_SLIDERTRACK, (USHORT)bar);
        EXPECT_EQ(position.topRow, top);

        // Line down and line up move exactly one line, though a bar position
        // stands for more than one.
        LONG cursor = position.cursorRow, line = position.topLine;
        vscroll(SB_LINEDOWN);
        EXPECT_EQ(position.cursorRow, cursor + 1);
        EXPECT_EQ(position.topRow, top + 1);
        EXPECT_EQ(position.topLine, stepLine(line, 1));
        repaint();
        EXPECT_GE(barPosition(), bar);
        vscroll(SB_LINEUP);
        EXPECT_EQ(position.cursorRow, cursor);
        EXPECT_EQ(position.topRow, top);
        EXPECT_EQ(position.topLine, line);
        vscroll(SB_PAGEDOWN);
        EXPECT_EQ(position.cursorRow, cursor + 19);
        expectTopLineFromTheHead();
    }
    // The thumb keeps the share of the trough that the page has of the view.
    RECTL thumb, trough;
    ASSERT_TRUE(pmtestScrollBarParts(hwndVScroll, &thumb, &trough));
    EXPECT_LT(thumb.yTop - thumb.yBottom, (trough.yTop - trough.yBottom) / 4);
}

TEST_F(LargeViewTest, DifferencesFarAwayAndAfterAnEdit)
{
    // One changed line near the end of 40,000 equal lines.
    std::string a = numberedLines("same ", 39990) + "old\n" + numberedLines("end ", 9);
    std::string b = numberedLines("same ", 39990) + "new\n" + numberedLines("end ", 9);
    compare(a, b);
    sizeForPage(20, 60);
    repaint();
    LONG n = lineCount[VIEW_COMPOSITE];
    ASSERT_EQ(n, 40001);
    command(CMD_NEXT_DIFFERENCE);
    EXPECT_EQ(position.cursorRow, 39991);
    expectTopLineFromTheHead();
    command(CMD_NEXT_DIFFERENCE);
    EXPECT_EQ(position.cursorRow, 39991) << "there is no second difference";
    ctrlKey(VK_HOME);
    ctrlKey(VK_END);
    command(CMD_PREV_DIFFERENCE);
    EXPECT_EQ(position.cursorRow, 39991);

    // Five lines deleted at the top: the difference is five rows nearer.
    ctrlKey(VK_HOME);
    for (int i = 0; i < 5; ++i) {
        key(VK_SPACE);
        key(VK_DOWN);
    }
    command(CMD_DELETE);
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], n - 5);
    ctrlKey(VK_HOME);
    command(CMD_NEXT_DIFFERENCE);
    EXPECT_EQ(position.cursorRow, 39986);
    expectTopLineFromTheHead();
    ctrlKey(VK_END);
    expectTopLineFromTheHead();
    // Undone, the lines and the difference's row come back.
    command(CMD_UNDO);
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], n);
    ctrlKey(VK_HOME);
    command(CMD_NEXT_DIFFERENCE);
    EXPECT_EQ(position.cursorRow, 39991);
    ctrlKey(VK_END);
    expectTopLineFromTheHead();
}

TEST_F(LargeViewTest, LineNumbersTakeSixDigitsFromAHundredThousandLines)
{
    compare(numberedLines("a", 100000), "b\n");
    settings.showLineNumbers = 1;
    sizeForPage(20, 60);
    repaint();
    LONG fore = 0, back = 0;
    LONG bytes = formatLine(100000, 1, &fore, &back);
    EXPECT_EQ(std::string(lineBuffer, bytes), "100000 \xB3"
                                              "a100000");
    bytes = formatLine(1, 1, &fore, &back);
    EXPECT_EQ(std::string(lineBuffer, bytes), "     1 \xB3"
                                              "a1");
    bytes = formatLine(lineCount[0] + 1, 1, &fore, &back);
    EXPECT_EQ(std::string(lineBuffer, bytes), "     1 \xB3"
                                              "b");
    // The text cursor and the sideways scroll start after the wider column.
    EXPECT_EQ(cursorX(), 6 * layout.charWidth);
    EXPECT_EQ(widestLine(), 6 + 2 + 7);

    // Drawn: on the row of line 100000 the number's first digit is in
    // column 0, which five columns would leave blank; line 1 has a blank
    // there.
    ctrlKey(VK_END);
    repaint();
    LONG row = 0;
    while (row < 20 && stepLine(position.topLine, row) != 100000) ++row;
    ASSERT_LT(row, 20);
    ULONG backA = rgb(settings.colour[backSlot[100000]]);
    EXPECT_TRUE(rowHasOtherThan(row, 0, layout.charWidth, backA));
    ctrlKey(VK_HOME);
    repaint();
    ASSERT_EQ(position.topLine, 1);
    EXPECT_FALSE(rowHasOtherThan(0, 0, layout.charWidth, backA)) << "line 1 is right-aligned";
}

TEST_F(LargeViewTest, StripOfThousandsOfBlocksShowsWhatEachPixelRowMostlyIs)
{
    // Every seventh line changed and a block of 2,000 lines moved to the
    // end: thousands of blocks, several to each pixel row of the strip.
    std::string a, b, moved;
    for (int i = 1; i <= 40000; ++i) {
        a += "l" + std::to_string(i) + "\n";
        std::string line = (i % 7 == 0 ? "x" : "l") + std::to_string(i) + "\n";
        if (i > 10000 && i <= 12000)
            moved += line;
        else
            b += line;
    }
    compare(a, b + moved);
    sizeClient(500, 400);
    repaint();
    LONG h = layout.clientHeight;
    ULONG background = rgb(CLR_BACKGROUND);
    ULONG backA = rgb(settings.colour[SLOT_FILE_A_BACK]), backB = rgb(settings.colour[SLOT_FILE_B_BACK]);
    // Every pixel row of both columns is drawn, in a block colour on the
    // side of the connectors and with the file's colour on the outer side:
    // one line in seven of every row is unmatched.
    for (LONG y = 0; y < h; ++y) {
        ULONG innerA = pixel(layout.fileARight - 1, y), innerB = pixel(layout.fileBLeft, y);
        ASSERT_NE(innerA, background) << y;
        ASSERT_NE(innerB, background) << y;
        EXPECT_NE(innerA, backA) << y;
        EXPECT_NE(innerB, backB) << y;
        EXPECT_EQ(pixel(layout.fileALeft, y), backA) << y;
        EXPECT_EQ(pixel(layout.fileBRight - 1, y), backB) << y;
    }
}
