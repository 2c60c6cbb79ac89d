// The overview strip: block rectangles, connectors, unmatched runs and the
// page markers beside the two file columns; while every line has a pixel
// row, exactly as drawing each block and run draws it, and once a row
// stands for several lines, what most of them are.
#include "tests/window/clientfixture.h"

#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

// The strip as walking the lines draws it: every block's two rectangles and
// its connector, then every unmatched run, one call each.
static void drawStripLineByLine(HPS hps, LONG h)
{
    LONG nA = lineCount[0];
    LONG prev = 0, blockA = 0, blockB = 0;
    auto close = [&](LONG endA) {
        LONG yA = drawOverviewBlock(hps, h, blockA, endA);
        LONG yB = drawOverviewBlock(hps, h, blockB, prev);
        GpiSetColor(hps, slotColour(foreSlot[blockB]));
        POINTL from = {layout.fileARight, yA}, to = {layout.fileBLeft, yB};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
    };
    for (LONG i = 1; i <= nA; ++i) {
        LONG p = partner[i];
        if (prev != 0 && p == prev + 1) {
            prev = p;
            continue;
        }
        if (prev != 0) close(i - 1);
        prev = 0;
        if (p != 0) blockA = i, blockB = p, prev = p;
    }
    if (prev != 0) close(nA);
    LONG run = 0;
    for (LONG i = 1; i <= totalLines; ++i) {
        if (i == nA + 1 && run != 0) drawOverviewBlock(hps, h, run, i - 1), run = 0;
        if (partner[i] != 0) {
            if (run != 0) drawOverviewBlock(hps, h, run, i - 1);
            run = 0;
        } else if (run == 0) {
            run = i;
        }
    }
    if (run != 0) drawOverviewBlock(hps, h, run, totalLines);
}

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
    // The pixels of both columns and the space between them, row by row.
    std::vector<ULONG> strip()
    {
        std::vector<ULONG> pixels;
        for (LONG y = 0; y < h(); ++y)
            for (LONG x = layout.fileALeft; x < layout.fileBRight; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    }
    // The strip as the window drew it against the strip drawn block by
    // block and run by run: the number of pixels that differ.
    size_t differsFromLineByLine()
    {
        std::vector<ULONG> drawn = strip();
        HPS hps = WinGetPS(client);
        RECTL area = {layout.fileALeft, 0, layout.fileBRight, h()};
        WinFillRect(hps, &area, CLR_BACKGROUND);
        drawStripLineByLine(hps, h());
        WinReleasePS(hps);
        std::vector<ULONG> reference = strip();
        EXPECT_EQ(drawn.size(), reference.size());
        size_t differing = 0;
        for (size_t i = 0; i < drawn.size() && i < reference.size(); ++i)
            differing += drawn[i] != reference[i];
        return differing;
    }
    // Whether pixel row y of a column is its file's colour across its whole width.
    bool wholeRowIs(LONG left, LONG right, LONG y, ULONG value)
    {
        for (LONG x = left; x < right; ++x)
            if (pixel(x, y) != value) return false;
        return true;
    }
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

// Files whose lines each have a pixel row or more look exactly as drawing
// every block and every run in turn draws them.
TEST_F(OverviewTest, WhileEveryLineHasAPixelRowTheStripIsDrawnBlockByBlock)
{
    std::string alternatingA, alternatingB, everyFifthA, everyFifthB;
    for (int i = 1; i <= 100; ++i) {
        alternatingA += "common " + std::to_string(i) + "\nonly in A " + std::to_string(i) + "\n";
        alternatingB += "common " + std::to_string(i) + "\nonly in B " + std::to_string(i) + "\n";
    }
    // 400 lines in a strip 400 pixels high: one pixel row per line.
    for (int i = 1; i <= 400; ++i) {
        everyFifthA += "l" + std::to_string(i) + "\n";
        everyFifthB += (i % 5 == 0 ? "x" : "l") + std::to_string(i) + "\n";
    }
    std::string kept = numberedLines("kept ", 150), moved = numberedLines("moved ", 50);
    struct Case {
        const char *name;
        std::string a, b;
    } cases[] = {
        {"identical", numberedLines("same ", 100), numberedLines("same ", 100)},
        {"shorter File A", numberedLines("same ", 50),
         numberedLines("same ", 50) + numberedLines("more ", 50)},
        {"one matched line", "anchor\n" + numberedLines("only a ", 9),
         numberedLines("only b ", 4) + "anchor\n" + numberedLines("only b ", 5, 5)},
        {"alternating", alternatingA, alternatingB},
        {"moved block", kept + moved, moved + kept},
        {"one row per line", everyFifthA, everyFifthB},
        {"nothing alike", numberedLines("a", 399), numberedLines("b", 400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare(c.a, c.b);
        sizeClient(400, 400);
        repaint();
        ASSERT_EQ(h(), 400);
        ASSERT_LE(overviewScale, h());
        EXPECT_EQ(differsFromLineByLine(), 0u);
    }
}

// Three lines to a pixel row: a row is drawn in what most of its lines are,
// and a row with an unmatched line among matched ones keeps the block's
// colour with a mark over the outer third of the column.
TEST_F(OverviewTest, ARowOfSeveralLinesIsDrawnInWhatMostOfThemAre)
{
    sizeClient(400, 400);
    ASSERT_EQ(h(), 400);
    // Row r (from the top) holds lines 3r + 1 .. 3r + 3. Row 10 has one line
    // changed, row 20 two, row 30 all three.
    std::string a, b;
    for (int i = 1; i <= 1200; ++i) {
        bool changed = i == 31 || i == 61 || i == 62 || (i >= 91 && i <= 93);
        a += "l" + std::to_string(i) + "\n";
        b += (changed ? "x" : "l") + std::to_string(i) + "\n";
    }
    compare(a, b);
    sizeClient(400, 400);
    repaint();
    ASSERT_EQ(overviewScale, 3 * h());
    ULONG backA = rgb(settings.colour[SLOT_FILE_A_BACK]), backB = rgb(settings.colour[SLOT_FILE_B_BACK]);
    LONG width = layout.fileARight - layout.fileALeft, third = width / 3;
    ASSERT_GE(third, 2);
    struct Row {
        LONG row, line; // a matched line of the row, 0 for none
        bool marked;
    } rows[] = {{5, 16, false}, {10, 32, true}, {20, 63, true}, {30, 0, false}, {31, 95, false}};
    // Row 20 has one matched line and two unmatched: unmatched wins.
    rows[2] = {20, 0, false};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.row);
        LONG y = h() - 1 - r.row;
        if (r.line == 0) {
            EXPECT_TRUE(wholeRowIs(layout.fileALeft, layout.fileARight, y, backA));
            EXPECT_TRUE(wholeRowIs(layout.fileBLeft, layout.fileBRight, y, backB));
            continue;
        }
        ULONG blockA = rgb(settings.colour[foreSlot[r.line]]);
        ULONG blockB = rgb(settings.colour[foreSlot[partner[r.line]]]);
        for (LONG x = 0; x < width; ++x) {
            bool outer = r.marked && x < third;
            EXPECT_EQ(pixel(layout.fileALeft + x, y), outer ? backA : blockA) << x;
            EXPECT_EQ(pixel(layout.fileBRight - 1 - x, y), outer ? backB : blockB) << x;
        }
    }
}

// A row of one matched line and one unmatched one: neither is most, and
// the row keeps the block's colour with the mark beside it.
TEST_F(OverviewTest, ATiedRowKeepsTheBlockAndTheMark)
{
    sizeClient(400, 400);
    std::string a, b;
    for (int i = 1; i <= 800; ++i) {
        a += "l" + std::to_string(i) + "\n";
        b += (i == 41 ? "x" : "l") + std::to_string(i) + "\n";
    }
    compare(a, b);
    sizeClient(400, 400);
    repaint();
    ASSERT_EQ(overviewScale, 2 * h());
    LONG y = h() - 1 - 20; // lines 41 and 42
    ULONG backA = rgb(settings.colour[SLOT_FILE_A_BACK]);
    EXPECT_EQ(pixel(layout.fileALeft, y), backA);
    EXPECT_EQ(pixel(layout.fileARight - 1, y), rgb(settings.colour[foreSlot[42]]));
}

// Two files of a million lines with one line in a hundred changed: the
// columns show mostly matched rows, each with its mark, and the connectors
// leave space between them.
TEST_F(OverviewTest, AMillionLinesMostlyKeptReadAsMostlyKept)
{
    std::string a, b;
    a.reserve(10000000);
    b.reserve(10000000);
    for (int i = 1; i <= 1000000; ++i) {
        std::string n = std::to_string(i);
        a += "line " + n + "\n";
        b += (i % 100 == 37 ? "changed " : "line ") + n + "\n";
    }
    compare(a, b);
    sizeClient(500, 400);
    repaint();
    LONG kept = 0;
    for (LONG i = 1; i <= lineCount[0]; ++i) kept += partner[i] != 0;
    ASSERT_GE(kept, 990000);
    ULONG background = rgb(CLR_BACKGROUND);
    ULONG backA = rgb(settings.colour[SLOT_FILE_A_BACK]), backB = rgb(settings.colour[SLOT_FILE_B_BACK]);
    LONG wholeA = 0, wholeB = 0, markedA = 0, markedB = 0;
    for (LONG y = 0; y < h(); ++y) {
        wholeA += wholeRowIs(layout.fileALeft, layout.fileARight, y, backA);
        wholeB += wholeRowIs(layout.fileBLeft, layout.fileBRight, y, backB);
        markedA += pixel(layout.fileALeft, y) == backA && pixel(layout.fileARight - 1, y) != backA;
        markedB += pixel(layout.fileBRight - 1, y) == backB && pixel(layout.fileBLeft, y) != backB;
    }
    EXPECT_LE(wholeA, h() / 10);
    EXPECT_LE(wholeB, h() / 10);
    EXPECT_GE(markedA, h() / 2) << "the changed lines stay visible";
    EXPECT_GE(markedB, h() / 2);
    // Where the connectors leave the File A column, no two of them in one
    // pair of pixel rows, and yet enough to join the columns.
    LONG x = layout.fileARight, connectors = 0;
    for (LONG y = 0; y + 1 < h(); y += 2) {
        bool low = pixel(x, y) != background, high = pixel(x, y + 1) != background;
        EXPECT_FALSE(low && high) << y;
        connectors += low || high;
    }
    EXPECT_GE(connectors, h() / 8);
}
