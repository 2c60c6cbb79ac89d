// The overview strip: block rectangles, connectors, unmatched runs and the
// page markers beside the two file columns.
#include "tests/window/clientfixture.h"

#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

class OverviewTest : public ClientTest {
  protected:
    LONG h() { return layout.clientHeight; }
    LONG midA() { return (layout.fileALeft + layout.fileARight) / 2; }
    LONG midB() { return (layout.fileBLeft + layout.fileBRight) / 2; }
    LONG markerA()
    {
        return (layout.clientWidth - 11 * scrollBarWidth / 2 + layout.clientWidth - 21 * scrollBarWidth / 4) /
               2;
    }
    LONG markerB()
    {
        return (layout.clientWidth - 3 * scrollBarWidth / 4 + layout.clientWidth - scrollBarWidth / 2) / 2;
    }
    // Height band of line k of a file.
    LONG top(LONG k) { return h() - (k - 1) * h() / overviewScale; }
    LONG bottom(LONG k) { return h() - k * h() / overviewScale - 1; }
    // The lowest and highest y of a column x painted in `rgb`, -1 when none.
    void extent(LONG x, ULONG value, LONG *low, LONG *high)
    {
        *low = *high = -1;
        for (LONG y = 0; y < h(); ++y)
            if (pixel(x, y) == value) {
                if (*low < 0) *low = y;
                *high = y;
            }
    }
};

TEST_F(OverviewTest, IdenticalFilesAreOneBlockJoinedAtMidHeight)
{
    compare(numberedLines("same ", 100), numberedLines("same ", 100));
    sizeClient(400, 400);
    repaint();
    ULONG block = rgb(settings.colour[foreSlot[1]]);
    for (LONG y : {0L, 1L, 199L, 200L, 398L, 399L}) {
        EXPECT_EQ(pixel(layout.fileALeft, y), block) << y;
        EXPECT_EQ(pixel(layout.fileARight - 1, y), block) << y;
        EXPECT_EQ(pixel(layout.fileBLeft, y), block) << y;
        EXPECT_EQ(pixel(layout.fileBRight - 1, y), block) << y;
    }
    EXPECT_NE(pixel(layout.fileARight, 100), block) << "the column ends before its right edge";
    // One horizontal connector at height 199 between the columns.
    LONG middle = (layout.fileARight + layout.fileBLeft) / 2;
    EXPECT_EQ(pixel(middle, 199), block);
    EXPECT_NE(pixel(middle, 198), block);
    EXPECT_NE(pixel(middle, 200), block);
    EXPECT_NE(pixel(middle, 100), block);
}

TEST_F(OverviewTest, ShorterFileFillsAProportionalPartFromTheTop)
{
    compare(numberedLines("same ", 50), numberedLines("same ", 50) + numberedLines("more ", 50));
    sizeClient(400, 400);
    repaint();
    ULONG block = rgb(settings.colour[foreSlot[1]]);
    ULONG fileB = rgb(settings.colour[6]);
    LONG low, high;
    extent(midA(), block, &low, &high);
    EXPECT_EQ(high, 399);
    EXPECT_EQ(low, bottom(50));
    EXPECT_EQ(low, 199);
    EXPECT_EQ(pixel(midA(), 150), rgb(CLR_BACKGROUND));
    extent(midB(), block, &low, &high);
    EXPECT_EQ(high, 399);
    // File B's unmatched run, drawn after the blocks, reaches from the
    // bottom up to its top edge, just below the block's band.
    EXPECT_EQ(low, bottom(50) + 1);
    extent(midB(), fileB, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, bottom(50));
}

TEST_F(OverviewTest, OneMatchedLineInTheMiddleOfFileB)
{
    // File A: the anchor, then 9 other lines; File B: 10 lines, anchor at 5.
    std::string a = "anchor\n" + numberedLines("only a ", 9);
    std::string b = numberedLines("only b ", 4) + "anchor\n" + numberedLines("only b ", 5, 5);
    compare(a, b);
    ASSERT_EQ(partner[1], 10 + 5);
    sizeClient(400, 400);
    repaint();
    ULONG block = rgb(settings.colour[foreSlot[1]]);
    ULONG backA = rgb(settings.colour[5]), backB = rgb(settings.colour[6]);
    LONG low, high;
    // Each band includes its bottom edge, so the runs drawn after the
    // blocks cover one pixel row of the block next to them.
    extent(midA(), block, &low, &high);
    EXPECT_EQ(high, top(1) - 1);
    EXPECT_EQ(low, bottom(1) + 1);
    extent(midA(), backA, &low, &high);
    EXPECT_EQ(high, bottom(1));
    EXPECT_EQ(low, 0);
    extent(midB(), block, &low, &high);
    EXPECT_EQ(high, bottom(4) - 1);
    EXPECT_EQ(low, bottom(5) + 1);
    EXPECT_EQ(pixel(midB(), top(4) - 1), backB);
    EXPECT_EQ(pixel(midB(), bottom(6)), backB);
    EXPECT_EQ(pixel(midB(), h() - 1), backB);
    // The connector runs from the middle of the A block to that of the B block.
    LONG yA = (bottom(1) + top(1)) / 2, yB = (bottom(5) + top(5)) / 2;
    EXPECT_EQ(pixel(layout.fileARight, yA), block);
    LONG between = (layout.fileARight + layout.fileBLeft) / 2;
    extent(between, block, &low, &high);
    EXPECT_GE(low, yB);
    EXPECT_LE(high, yA);
    EXPECT_GE(high, low) << "the connector crosses the space between the columns";
}

TEST_F(OverviewTest, MarkersShowThePageOfEachFile)
{
    compare(numberedLines("a", 200), numberedLines("a", 200) + numberedLines("b", 200));
    sizeForPage(20, 40);
    sizeClient(layout.clientWidth, layout.clientHeight); // same size, no-op
    repaint();
    ULONG neutral = rgb(CLR_NEUTRAL);
    LONG low, high;
    // The composite starts with a kept block: both markers, lines 1..21.
    extent(markerA(), neutral, &low, &high);
    EXPECT_EQ(high, top(1) - 1);
    EXPECT_EQ(low, bottom(21));
    extent(markerB(), neutral, &low, &high);
    EXPECT_EQ(high, top(1) - 1);
    EXPECT_EQ(low, bottom(21));

    // The markers follow a scroll.
    moveCursor(client, 100);
    LONG first = position.topRow;
    extent(markerA(), neutral, &low, &high);
    EXPECT_EQ(high, top(first) - 1);
    EXPECT_EQ(low, bottom(first + 20));

    // In File B's view only File B's marker shows, past File B's end too.
    command(CMD_SHOW_FILE_B);
    moveCursor(client, 1000);
    process();
    extent(markerA(), neutral, &low, &high);
    EXPECT_EQ(low, -1);
    extent(markerB(), neutral, &low, &high);
    EXPECT_EQ(low, 0) << "the last line reaches the bottom edge";
    EXPECT_EQ(high, top(400 - 19) - 1);

    command(CMD_SHOW_FILE_A);
    extent(markerB(), neutral, &low, &high);
    EXPECT_EQ(low, -1);
    extent(markerA(), neutral, &low, &high);
    EXPECT_EQ(high, top(1) - 1);
}

TEST_F(OverviewTest, MovedBlockInTheCompositeMovesOnlyTheFileBMarker)
{
    // The long block stays in place; the 30 lines that moved appear twice.
    std::string kept = numberedLines("kept ", 100), moved = numberedLines("moved ", 30);
    compare(kept + moved, moved + kept);
    sizeForPage(20, 40);
    repaint();
    LONG nA = lineCount[0];
    // The first composite position that shows a File B line of the moved block.
    LONG line = compositeNext[0], p = 1;
    while (line && !(line > nA && backSlot[line] == 6)) {
        line = compositeNext[line];
        ++p;
    }
    ASSERT_NE(line, 0);
    moveCursor(client, p + 10 - position.cursorRow);
    ASSERT_EQ(position.topRow, p);
    ASSERT_EQ(position.topLine, line);
    ULONG neutral = rgb(CLR_NEUTRAL);
    LONG low, high;
    extent(markerA(), neutral, &low, &high);
    EXPECT_EQ(low, -1) << "the page shows no File A line";
    extent(markerB(), neutral, &low, &high);
    EXPECT_EQ(high, top(line - nA) - 1);
    EXPECT_EQ(low, bottom(line - nA + 20));

    // A page on the kept block moves both markers.
    line = compositeNext[0];
    p = 1;
    while (line && backSlot[line] != 7) {
        line = compositeNext[line];
        ++p;
    }
    ASSERT_NE(line, 0);
    moveCursor(client, p + 10 - position.cursorRow);
    ASSERT_EQ(position.topLine, line);
    extent(markerA(), neutral, &low, &high);
    EXPECT_GE(low, 0);
    extent(markerB(), neutral, &low, &high);
    EXPECT_GE(low, 0);
}
