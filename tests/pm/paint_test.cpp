// Painting into the backing image: the update region, text, lines,
// rectangles, and scrolling that moves pixels and repaints only what it
// exposes. Read back through the window's pixels.
#include "pmtest_util.h"

#include <gtest/gtest.h>

namespace {

const LONG rowHeight = 10;
const LONG colours[] = {CLR_RED,     CLR_GREEN,     CLR_BLUE,     CLR_YELLOW, CLR_CYAN,     CLR_PINK,
                        CLR_DARKRED, CLR_DARKGREEN, CLR_DARKBLUE, CLR_BROWN,  CLR_DARKCYAN, CLR_DARKPINK};
int firstRow = 0;    // the row of `colours` shown at the top
int whiteLine = -1;  // a line of `colours` drawn white instead
int paintedRows = 0; // rows the last paints drew
RECTL lastUpdate;
int sizeMessages = 0;
LONG sizeCx = 0, sizeCy = 0;

LONG rowColour(int row)
{
    return row + firstRow == whiteLine ? CLR_WHITE : colours[(row + firstRow) % 12];
}

// The fixed colours: every index from CLR_WHITE to CLR_PALEGRAY but the two
// theme colours has its RGB value, and painting uses exactly that value.
TEST(Colours, FixedIndicesHaveTheirRgbAndPaintWithIt)
{
    struct Case {
        LONG index;
        BOOL fixed;
        ULONG rgb;
    };
    const Case cases[] = {
        {CLR_WHITE - 1, FALSE, 0},   {CLR_WHITE, TRUE, 0xFFFFFF},    {CLR_BLACK, TRUE, 0x000000},
        {CLR_BACKGROUND, FALSE, 0},  {CLR_BLUE, TRUE, 0x0000FF},     {CLR_YELLOW, TRUE, 0xFFFF00},
        {CLR_NEUTRAL, FALSE, 0},     {CLR_DARKGRAY, TRUE, 0x808080}, {CLR_DARKPINK, TRUE, 0x800080},
        {CLR_BROWN, TRUE, 0x808000}, {CLR_PALEGRAY, TRUE, 0xCCCCCC}, {CLR_PALEGRAY + 1, FALSE, 0},
    };
    for (const Case &c : cases) {
        ULONG rgb = 0x123456;
        EXPECT_EQ(pmFixedColourRGB(c.index, &rgb), c.fixed) << c.index;
        if (c.fixed) {
            EXPECT_EQ(rgb, c.rgb) << c.index;
            EXPECT_EQ(pmtestColourRGB(c.index), c.rgb) << c.index;
        }
    }
}

MRESULT paintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_SIZE:
        ++sizeMessages;
        sizeCx = SHORT1FROMMP(mp2);
        sizeCy = SHORT2FROMMP(mp2);
        return 0;
    case WM_PAINT: {
        RECTL update;
        HPS hps = WinBeginPaint(hwnd, 0, &update);
        lastUpdate = update;
        RECTL all;
        WinQueryWindowRect(hwnd, &all);
        // Paint the rows the update rectangle touches (rows from the top).
        for (LONG row = 0; row * rowHeight < all.yTop; ++row) {
            LONG top = all.yTop - row * rowHeight, bottom = top - rowHeight;
            if (bottom >= update.yTop || top <= update.yBottom) continue;
            RECTL r{0, bottom, all.xRight, top};
            WinFillRect(hps, &r, rowColour(row));
            ++paintedRows;
        }
        WinEndPaint(hps);
        return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class Paint : public ::testing::Test {
  protected:
    void SetUp() override
    {
        firstRow = 0;
        whiteLine = -1;
        sizeMessages = 0;
        ASSERT_TRUE(WinRegisterClass(testHab, "PaintTest", paintProc, CS_SIZEREDRAW, 0));
        hwnd = WinCreateWindow(HWND_DESKTOP, "PaintTest", "", WS_VISIBLE, 0, 0, 120, 100, 0, HWND_TOP, 1,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, 0u);
        pmtestProcessEvents();
        paintedRows = 0;
    }
    void TearDown() override { WinDestroyWindow(hwnd); }

    ULONG pixel(LONG x, LONG y)
    {
        ULONG rgb = 0xDEAD;
        EXPECT_TRUE(pmtestQueryPixel(hwnd, x, y, &rgb));
        return rgb;
    }
    // Every row shows the colour it should, checked at both ends of the row.
    void expectRows()
    {
        for (int row = 0; row < 10; ++row) {
            LONG y = 100 - row * rowHeight - 1;
            EXPECT_EQ(pixel(0, y), pmtestColourRGB(rowColour(row))) << "row " << row;
            EXPECT_EQ(pixel(119, y - rowHeight + 1), pmtestColourRGB(rowColour(row))) << "row " << row;
        }
    }
    HWND hwnd = 0;
};

TEST_F(Paint, FirstPaintFillsTheWholeWindowFromTheTop)
{
    EXPECT_GE(sizeMessages, 1);
    EXPECT_EQ(sizeCx, 120);
    EXPECT_EQ(sizeCy, 100);
    expectRows();
}

TEST_F(Paint, ScrollMovesPixelsAndPaintsOnlyTheExposedRows)
{
    RECTL area{0, 0, 120, 100};
    firstRow = 2; // the view moves down by two rows
    RECTL exposed;
    LONG kind = WinScrollWindow(hwnd, 0, 2 * rowHeight, &area, &area, 0, &exposed, SW_INVALIDATERGN);
    EXPECT_EQ(kind, RGN_RECT);
    EXPECT_EQ(exposed.yBottom, 0);
    EXPECT_EQ(exposed.yTop, 2 * rowHeight);
    // Before painting the moved rows already show their new colours.
    EXPECT_EQ(pixel(5, 95), pmtestColourRGB(rowColour(0)));
    WinUpdateWindow(hwnd);
    EXPECT_EQ(paintedRows, 2);
    EXPECT_EQ(lastUpdate.yBottom, 0);
    EXPECT_EQ(lastUpdate.yTop, 2 * rowHeight);
    expectRows();
}

TEST_F(Paint, ScrollingDownAndBeyondTheArea)
{
    RECTL area{0, 0, 120, 100};
    firstRow = 11; // one row back up (11 = -1 mod 12)
    WinScrollWindow(hwnd, 0, -rowHeight, &area, &area, 0, nullptr, SW_INVALIDATERGN);
    WinUpdateWindow(hwnd);
    EXPECT_EQ(paintedRows, 1);
    expectRows();
    paintedRows = 0;
    firstRow = 5;
    WinScrollWindow(hwnd, 0, 500, &area, &area, 0, nullptr, SW_INVALIDATERGN);
    WinUpdateWindow(hwnd);
    EXPECT_EQ(paintedRows, 10); // the whole area was exposed
    expectRows();
}

TEST_F(Paint, WhatWaitsToBePaintedIsPaintedWhereItWasAndWhereItsPixelsWent)
{
    // An area of 9 whole rows and 7 pixels of a tenth (y 3 to 100). Line 9
    // changes in the row it will have once the area has scrolled by a row
    // (row 8, y 10 to 20), then the area scrolls: the exposed strip (y 3 to
    // 13) covers 3 pixels of that row, the rest holds line 9's old pixels
    // moved up from the partial row.
    RECTL area{0, 3, 120, 100};
    firstRow = 1;
    whiteLine = 9;
    RECTL changed{0, 10, 120, 20};
    WinInvalidateRect(hwnd, &changed, FALSE);
    WinScrollWindow(hwnd, 0, rowHeight, &area, &area, 0, nullptr, SW_INVALIDATERGN);
    WinUpdateWindow(hwnd);
    for (int row = 0; row < 9; ++row) {
        LONG top = 100 - row * rowHeight - 1, bottom = top - rowHeight + 1;
        for (LONG y : {top, bottom})
            EXPECT_EQ(pixel(60, y), pmtestColourRGB(rowColour(row))) << "row " << row;
    }
    EXPECT_EQ(pixel(60, 17), pmtestColourRGB(CLR_WHITE));
    EXPECT_EQ(pixel(60, 5), pmtestColourRGB(rowColour(9)));

    // And where its pixels went: line 3 changes in the row it has now (row
    // 2), then the area scrolls down a row, taking line 3's old pixels to
    // row 3.
    whiteLine = 3;
    RECTL waiting{0, 70, 120, 80};
    WinInvalidateRect(hwnd, &waiting, FALSE);
    firstRow = 0;
    WinScrollWindow(hwnd, 0, -rowHeight, &area, &area, 0, nullptr, SW_INVALIDATERGN);
    WinUpdateWindow(hwnd);
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(pixel(60, 100 - row * rowHeight - 5), pmtestColourRGB(rowColour(row))) << "row " << row;
    EXPECT_EQ(pixel(60, 65), pmtestColourRGB(CLR_WHITE));
}

TEST_F(Paint, ScrollKeepsPixelsOutsideTheClip)
{
    RECTL area{0, 20, 60, 100};
    ULONG outside = pixel(100, 50), below = pixel(10, 5);
    WinScrollWindow(hwnd, 0, rowHeight, &area, &area, 0, nullptr, 0);
    EXPECT_EQ(pixel(100, 50), outside);
    EXPECT_EQ(pixel(10, 5), below);
    EXPECT_EQ(pixel(10, 95), pmtestColourRGB(rowColour(1))); // moved up within the area
}

TEST_F(Paint, PaintingIsClippedToTheUpdateRegion)
{
    firstRow = 6; // every row would now be drawn differently
    RECTL small{0, 40, 120, 50};
    WinInvalidateRect(hwnd, &small, FALSE);
    pmtestProcessEvents();
    EXPECT_EQ(paintedRows, 1);
    EXPECT_EQ(pixel(5, 45), pmtestColourRGB(rowColour(5)));
    firstRow = 0;
    EXPECT_EQ(pixel(5, 55), pmtestColourRGB(rowColour(4))); // untouched
}

TEST_F(Paint, RectanglesLinesAndTextOutsideAPaint)
{
    HPS hps = WinGetPS(hwnd);
    ASSERT_NE(hps, 0u);
    RECTL r{10, 10, 20, 20};
    WinFillRect(hps, &r, CLR_BLACK);
    EXPECT_EQ(pixel(10, 10), 0u);
    EXPECT_EQ(pixel(19, 19), 0u);
    EXPECT_NE(pixel(20, 20), 0u); // right and top edges are outside
    EXPECT_NE(pixel(9, 9), 0u);

    POINTL from{30, 60}, to{50, 60};
    GpiSetColor(hps, CLR_WHITE);
    GpiMove(hps, &from);
    EXPECT_EQ(GpiLine(hps, &to), GPI_OK);
    EXPECT_EQ(pixel(30, 60), 0xFFFFFFu);
    EXPECT_EQ(pixel(50, 60), 0xFFFFFFu); // both ends drawn
    EXPECT_NE(pixel(51, 60), 0xFFFFFFu);

    // Opaque, clipped text: the rectangle gets the back colour, nothing
    // outside it changes, and some glyph pixel has the text colour.
    RECTL box{60, 0, 100, 30};
    ULONG left = pixel(59, 10), above = pixel(70, 30);
    GpiSetColor(hps, CLR_BLACK);
    GpiSetBackColor(hps, CLR_WHITE);
    POINTL at{60, 8};
    const char text[] = "WWWWWWWWWWWWWWWW";
    EXPECT_EQ(GpiCharStringPosAt(hps, &at, &box, CHS_OPAQUE | CHS_CLIP, 16, text, nullptr), GPI_OK);
    EXPECT_EQ(pixel(59, 10), left);
    EXPECT_EQ(pixel(70, 30), above);
    EXPECT_EQ(pixel(99, 29), 0xFFFFFFu);
    int dark = 0;
    for (LONG x = 60; x < 100; ++x)
        for (LONG y = 0; y < 30; ++y)
            if (pixel(x, y) != 0xFFFFFFu) ++dark;
    EXPECT_GT(dark, 10);
    EXPECT_TRUE(WinReleasePS(hps));
}

TEST_F(Paint, SizeRedrawClassRepaintsEverythingOnResize)
{
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
    WinSetWindowPos(hwnd, 0, swp.x, swp.y, 120, 150, SWP_SIZE);
    pmtestProcessEvents();
    EXPECT_EQ(sizeCy, 150);
    EXPECT_EQ(paintedRows, 15);
    EXPECT_EQ(pixel(0, 149), pmtestColourRGB(rowColour(0)));
}

TEST_F(Paint, TextCursorMovesWithoutBeingRecreated)
{
    ASSERT_TRUE(WinCreateCursor(hwnd, 0, 80, 8, 10, CURSOR_FLASH, nullptr));
    HWND owner;
    RECTL r;
    BOOL shown;
    ASSERT_TRUE(pmtestQueryCursor(&owner, &r, &shown));
    EXPECT_EQ(owner, hwnd);
    EXPECT_FALSE(shown);
    WinShowCursor(hwnd, TRUE);
    ASSERT_TRUE(WinCreateCursor(hwnd, 16, 40, 0, 0, CURSOR_SETPOS, nullptr));
    ASSERT_TRUE(pmtestQueryCursor(&owner, &r, &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.xLeft, 16);
    EXPECT_EQ(r.yBottom, 40);
    EXPECT_EQ(r.xRight - r.xLeft, 8); // size kept
    EXPECT_EQ(r.yTop - r.yBottom, 10);
    // The cursor is drawn over the image, never into it.
    EXPECT_EQ(pixel(17, 41), pmtestColourRGB(rowColour(5)));
}

} // namespace

namespace {

int childPaints = 0;

MRESULT childProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        ++childPaints;
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        GpiErase(hps);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Paint, InvalidatingWithChildrenReachesChildWindows)
{
    ASSERT_TRUE(WinRegisterClass(testHab, "PaintChild", childProc, 0, 0));
    HWND child = WinCreateWindow(hwnd, "PaintChild", "", WS_VISIBLE, 10, 10, 30, 30, hwnd, HWND_TOP, 5,
                                 nullptr, nullptr);
    ASSERT_NE(child, 0u);
    pmtestProcessEvents();
    childPaints = 0;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    pmtestProcessEvents();
    EXPECT_EQ(childPaints, 0);
    WinInvalidateRect(hwnd, nullptr, TRUE);
    pmtestProcessEvents();
    EXPECT_EQ(childPaints, 1);
    RECTL away{80, 60, 120, 100}; // not over the child
    WinInvalidateRect(hwnd, &away, TRUE);
    pmtestProcessEvents();
    EXPECT_EQ(childPaints, 1);
}

} // namespace
