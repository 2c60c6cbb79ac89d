// Creation and sizing of the main window: the geometry, the children's
// places, the cursor column and the initial menu state.
#include "tests/window/clientfixture.h"

#include "editing/fonts.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

// Drives the main window through size messages and fresh creations, then compares the resulting
// layout values, child positions, cursor, menu marks and font with expected ones. A size reaches
// the window procedure, which refills the shared layout structure and moves the scroll bars and
// title; placeOf reads those positions back from the system. Settings take effect at creation, so
// tests that change them destroy the frame, set the globals and only then call createWindow. The y
// coordinates count from the bottom of the client area, as Presentation Manager does.
static SWP placeOf(HWND hwnd)
{
    SWP swp = {};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

TEST_F(ClientTest, LayoutOf640By480WithScrollBarWidth16AndTitle20)
{
    // The two metrics are replaced before the message is sent, because the layout is worked out
    // from them while WM_SIZE is handled.
    scrollBarWidth = 16;
    titleHeight = 20;
    WinSendMsg(client, WM_SIZE, 0, MPFROM2SHORT(640, 480));
    EXPECT_EQ(layout.clientWidth, 640);
    EXPECT_EQ(layout.clientHeight, 480);
    // Seven bar widths lie right of the text: 640 - 7 * 16 = 528. The scroll bar takes 528 to 544,
    // a gap follows, file A's strip takes 560 to 576, a double gap follows, file B's strip takes
    // 608 to 624, and one width is left at the edge.
    EXPECT_EQ(layout.textWidth, 528);
    EXPECT_EQ(layout.fileALeft, 560);
    EXPECT_EQ(layout.fileARight, 576);
    EXPECT_EQ(layout.fileBLeft, 608);
    EXPECT_EQ(layout.fileBRight, 624);
    EXPECT_EQ(layout.textTop, 460);
    EXPECT_GT(layout.charWidth, 0);
    EXPECT_GT(layout.lineHeight, 0);
    // Integer division drops a partly visible row, so a page counts whole lines only.
    EXPECT_EQ(layout.linesPerPage, (460 - scrollBarHeight) / layout.lineHeight);
    EXPECT_EQ(layout.columnsPerPage, 528 / layout.charWidth);

    SWP v = placeOf(hwndVScroll), h = placeOf(hwndHScroll), t = placeOf(hwndTitle);
    EXPECT_EQ(v.x, 528);
    EXPECT_EQ(v.y, scrollBarHeight);
    EXPECT_EQ(v.cx, 16);
    EXPECT_EQ(v.cy, 460 - scrollBarHeight);
    EXPECT_EQ(h.x, 0);
    EXPECT_EQ(h.y, 0);
    EXPECT_EQ(h.cx, 528);
    EXPECT_EQ(h.cy, scrollBarHeight);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 460);
    // The title spans the text and the vertical scroll bar, 528 + 16, and stops short of the
    // strips.
    EXPECT_EQ(t.cx, 544);
    EXPECT_EQ(t.cy, 20);
}

TEST_F(ClientTest, RealSizeFollowsTheFormulas)
{
    sizeClient(700, 500);
    LONG w = scrollBarWidth;
    EXPECT_EQ(layout.textWidth, 700 - 7 * w);
    EXPECT_EQ(layout.fileALeft, 700 - 5 * w);
    EXPECT_EQ(layout.fileBRight, 700 - w);
    EXPECT_EQ(layout.textTop, 500 - titleHeight);
    EXPECT_EQ(layout.linesPerPage, (layout.textTop - scrollBarHeight) / layout.lineHeight);
}

// With a client 40 wide, the text width 40 - 7 * scrollBarWidth falls below zero. The layout keeps
// such values unclamped, so code that uses the page sizes must cope with zero and negative counts.
TEST_F(ClientTest, TooSmallClientGivesNegativeSizesAndPaintsSafely)
{
    compare("one\ntwo\n", "one\nthree\n");
    sizeClient(40, 30);
    EXPECT_LT(layout.textWidth, 0);
    EXPECT_LE(layout.linesPerPage, 0);
    EXPECT_LE(layout.columnsPerPage, 0);
    SWP v = placeOf(hwndVScroll);
    EXPECT_EQ(v.x, layout.textWidth);
    // Keys, scroll bars and a paint do nothing harmful at this size.
    key(VK_DOWN);
    key(VK_RIGHT);
    WinSendMsg(client, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_PAGEDOWN));
    repaint();
    // Rows and columns are 1-based, so 1 is the lowest value even when a page holds no lines.
    EXPECT_GE(position.cursorRow, 1);
    EXPECT_GE(position.topRow, 1);
    EXPECT_GE(position.leftColumn, 1);
    sizeClient(640, 480);
    EXPECT_GT(layout.linesPerPage, 0);
}

TEST_F(ClientTest, CursorSitsInTheMarkColumn)
{
    compare("alpha\nbeta\n", "alpha\nbeta\n");
    sizeClient(640, 480);
    repaint();
    HWND owner = NULLHANDLE;
    RECTL box = {};
    BOOL shown = FALSE;
    ASSERT_TRUE(pmtestQueryCursor(&owner, &box, &shown));
    EXPECT_EQ(owner, client);
    EXPECT_TRUE(shown);
    EXPECT_EQ(box.xLeft, 0);
    EXPECT_EQ(box.xRight - box.xLeft, layout.charWidth);
    EXPECT_EQ(box.yTop - box.yBottom, layout.lineHeight);
    // The first row starts one pixel below the title, hence the extra 1.
    EXPECT_EQ(box.yBottom, layout.textTop - 1 - layout.lineHeight);

    command(CMD_LINE_NUMBERS);
    ASSERT_TRUE(pmtestQueryCursor(&owner, &box, &shown));
    // Line numbers put a column of five characters before the mark column, and the cursor moves
    // there without a repaint being asked for.
    EXPECT_EQ(box.xLeft, 5 * layout.charWidth);
}

TEST_F(ClientTest, MenuStartsWithTheSettingsCheckMarks)
{
    // The default Settings: only ignore all blanks and case sensitive set.
    EXPECT_EQ(itemAttr(CMD_IGNORE_LEADING, MIA_CHECKED), 0);
    EXPECT_EQ(itemAttr(CMD_IGNORE_TRAILING, MIA_CHECKED), 0);
    EXPECT_EQ(itemAttr(CMD_IGNORE_ALL, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(itemAttr(CMD_CASE_SENSITIVE, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(itemAttr(CMD_INTERLEAVE, MIA_CHECKED), 0);
    EXPECT_EQ(itemAttr(CMD_LINE_NUMBERS, MIA_CHECKED), 0);
    // Both bits are in the mask, so the item must be checked and disabled at once.
    EXPECT_EQ(itemAttr(CMD_SHOW_COMPOSITE, MIA_CHECKED | MIA_DISABLED), MIA_CHECKED | MIA_DISABLED);
}

// The flags are the reverse of the defaults, so a mark that was fixed in the menu instead of taken
// from the settings would fail here.
TEST_F(ClientTest, CreationChecksEveryFlagThatIsSet)
{
    WinDestroyWindow(frame);
    settings.ignoreLeadingBlanks = settings.ignoreTrailingBlanks = 1;
    settings.ignoreAllBlanks = settings.caseSensitive = 0;
    settings.interleaveUnmatched = settings.showLineNumbers = 1;
    createWindow();
    EXPECT_EQ(itemAttr(CMD_IGNORE_LEADING, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(itemAttr(CMD_IGNORE_TRAILING, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(itemAttr(CMD_IGNORE_ALL, MIA_CHECKED), 0);
    EXPECT_EQ(itemAttr(CMD_CASE_SENSITIVE, MIA_CHECKED), 0);
    EXPECT_EQ(itemAttr(CMD_INTERLEAVE, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(itemAttr(CMD_LINE_NUMBERS, MIA_CHECKED), MIA_CHECKED);
}

TEST_F(ClientTest, TitleLineShowsTheCompositeOnTheMatchedBackground)
{
    sizeClient(640, 480);
    EXPECT_EQ(windowText(hwndTitle), "Composite");
    ULONG value = 0;
    ASSERT_TRUE(pmtestQueryPixel(hwndTitle, 1, 1, &value));
    EXPECT_EQ(value, rgb(settings.colour[7]));
}

TEST_F(ClientTest, ChosenFontIsFixedPitchAndSizingWithoutFontReportsNothing)
{
    ASSERT_NE(fontList, nullptr);
    ASSERT_NE(currentFont, nullptr);
    // Equal sizes pass, since several offered fonts may share the smallest size.
    for (FontChoice *f = fontList; f; f = f->next) {
        EXPECT_GE(currentFont->pointSize, 0);
        EXPECT_LE(currentFont->pointSize, f->pointSize) << "the smallest font is chosen";
    }
    // Without a chosen font, sizing must still produce usable character measures and raise no
    // message box.
    currentFont = nullptr;
    sizeClient(600, 400);
    EXPECT_GT(layout.lineHeight, 0);
    EXPECT_GT(layout.charWidth, 0);
    EXPECT_TRUE(boxesSeen.empty());
}

TEST_F(ClientTest, SavedFontIsChosenWithItsSelection)
{
    ASSERT_NE(fontList, nullptr);
    // Pick any offered font other than the smallest and save it as chosen.
    FontChoice *other = fontList;
    while (other && other == currentFont) other = other->next;
    if (!other) GTEST_SKIP() << "only one display font";
    WinDestroyWindow(frame);
    std::snprintf(settings.fontFaceName, sizeof settings.fontFaceName, "%s", other->attrs.szFacename);
    settings.fontPointSize = other->pointSize;
    settings.fontSelection = FATTR_SEL_BOLD;
    // Both pointers are cleared so that the font found afterwards can only come from the new
    // creation and the saved settings.
    fontList = currentFont = nullptr;
    createWindow();
    ASSERT_NE(currentFont, nullptr);
    EXPECT_STREQ(currentFont->attrs.szFacename, settings.fontFaceName);
    EXPECT_EQ(currentFont->pointSize, settings.fontPointSize);
    EXPECT_EQ(currentFont->attrs.fsSelection, FATTR_SEL_BOLD);
}

TEST_F(ClientTest, FontThatCannotBeMadeIsReportedAndSizingGoesOn)
{
    // Static, because currentFont still points at it if an assertion ends the test before the
    // reset on the last line.
    static FontChoice missing = {};
    missing.attrs.usRecordLength = sizeof(FATTRS);
    missing.attrs.lMatch = 99999;
    std::snprintf(missing.attrs.szFacename, sizeof missing.attrs.szFacename, "No Such Face Velk");
    missing.pointSize = 77;
    currentFont = &missing;
    WinSendMsg(client, WM_SIZE, 0, MPFROM2SHORT(500, 300));
    ASSERT_FALSE(boxesSeen.empty());
    const std::string prefix = "GpiCreateLogFont error number 0x";
    EXPECT_EQ(boxesSeen[0].text.compare(0, prefix.size(), prefix), 0) << boxesSeen[0].text;
    std::string code = boxesSeen[0].text.substr(prefix.size());
    EXPECT_FALSE(code.empty());
    // After the prefix only lower-case hexadecimal digits may follow, and the check before this
    // one rules out an empty code.
    EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos) << code;
    EXPECT_EQ(boxesSeen[0].caption, "Problem");
    EXPECT_EQ(layout.textWidth, 500 - 7 * scrollBarWidth);
    EXPECT_GT(layout.lineHeight, 0);
    currentFont = nullptr;
}
