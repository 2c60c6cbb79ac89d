// Creation and sizing of the main window: the geometry, the children's
// places, the cursor column and the initial menu state.
#include "tests/window/clientfixture.h"

#include <cstdlib>

#include "editing/fonts.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

// Checks how the main window lays itself out and what it takes from the settings, the desktop's
// font and the desktop's colours when it is created. The sizing tests send or cause a size change
// and then read the results from the shared `layout` and, through `placeOf`, from the child
// windows themselves. The creation tests work in a fixed order: destroy the frame, change the
// global state, call `createWindow`, then look at the menu, the pixels or `currentFont`. Window
// coordinates start at the bottom left, so the title line has the largest y and the horizontal
// scroll bar sits at y 0.
static SWP placeOf(HWND hwnd)
{
    // Zeroed first, so the members are defined even if the query fills nothing in.
    SWP swp = {};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

TEST_F(ClientTest, LayoutOf640By480WithScrollBarWidth16AndTitle20)
{
    // Both metrics must be set before the message, because the expected numbers follow from them:
    // textWidth is 640 - 7 * 16 = 528, fileALeft is 640 - 5 * 16 = 560 and textTop is 480 - 20 =
    // 460. scrollBarHeight keeps its real value, so the checks name it instead of a number.
    scrollBarWidth = 16;
    titleHeight = 20;
    // Sent directly with the new size in the second parameter, so the arithmetic is tested without
    // resizing the real window.
    WinSendMsg(client, WM_SIZE, 0, MPFROM2SHORT(640, 480));
    EXPECT_EQ(layout.clientWidth, 640);
    EXPECT_EQ(layout.clientHeight, 480);
    EXPECT_EQ(layout.textWidth, 528);
    EXPECT_EQ(layout.fileALeft, 560);
    EXPECT_EQ(layout.fileARight, 576);
    EXPECT_EQ(layout.fileBLeft, 608);
    EXPECT_EQ(layout.fileBRight, 624);
    EXPECT_EQ(layout.textTop, 460);
    EXPECT_GT(layout.charWidth, 0);
    EXPECT_GT(layout.lineHeight, 0);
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
    // The title spans the text and the vertical scroll bar beside it: 528 + 16.
    EXPECT_EQ(t.cx, 544);
    EXPECT_EQ(t.cy, 20);
}

// Checks the placement with the metrics left as they are instead of fixed ones, so the
// expectations are formulas.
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

TEST_F(ClientTest, TooSmallClientGivesNegativeSizesAndPaintsSafely)
{
    compare("one\ntwo\n", "one\nthree\n");
    // With a scroll bar 16 wide the text width would be 40 - 7 * 16 = -72.
    sizeClient(40, 30);
    EXPECT_LT(layout.textWidth, 0);
    // Integer division rounds towards zero, so a small negative height or width can give a count
    // of 0; hence "at most 0" here and "below 0" for the width.
    EXPECT_LE(layout.linesPerPage, 0);
    EXPECT_LE(layout.columnsPerPage, 0);
    SWP v = placeOf(hwndVScroll);
    EXPECT_EQ(v.x, layout.textWidth);
    // Keys, scroll bars and a paint do nothing harmful at this size.
    key(VK_DOWN);
    key(VK_RIGHT);
    WinSendMsg(client, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_PAGEDOWN));
    repaint();
    // Rows and columns count from 1, and a page of zero or fewer lines must not push them below
    // that.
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
    // The cursor box covers the first row: its top edge lies one pixel below textTop and it
    // extends one line height down.
    EXPECT_EQ(box.yBottom, layout.textTop - 1 - layout.lineHeight);

    command(CMD_LINE_NUMBERS);
    ASSERT_TRUE(pmtestQueryCursor(&owner, &box, &shown));
    // Line numbers take five character cells on the left, which moves the mark column and the
    // cursor with it.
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
    // Both bits are in the mask, so the item has to be checked and disabled at once.
    EXPECT_EQ(itemAttr(CMD_SHOW_COMPOSITE, MIA_CHECKED | MIA_DISABLED), MIA_CHECKED | MIA_DISABLED);
}

TEST_F(ClientTest, CreationChecksEveryFlagThatIsSet)
{
    // The window is made anew because the check marks under test are set at creation. Every flag
    // gets the opposite of its default, so marks left at the default state would fail.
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

// How light a colour is, 0 to 255.
static int grey(ULONG rgb)
{
    // The weights 11, 16 and 5 add up to the divisor 32, so a colour with equal channels keeps its
    // value: 0x242424 gives 36 and 0xF1F1F1 gives 241, a distance of 205. The result is signed, so
    // callers can subtract two of them.
    return (int)((((rgb >> 16) & 0xFF) * 11 + ((rgb >> 8) & 0xFF) * 16 + (rgb & 0xFF) * 5) / 32);
}

TEST_F(ClientTest, TitleLineShowsTheCompositeInTheDesktopsColoursLightOrDark)
{
    // The desktop's own (light) theme, then a dark one as Adwaita-dark
    // gives: the title line takes the desktop's background and its text
    // stands out from it; the text area keeps the profile's colours.
    const struct {
        const char *theme;
        bool dark;
        // Read only for the dark theme; the desktop row leaves them 0.
        ULONG window, text;
    } themes[] = {{"desktop", false, 0, 0}, {"dark", true, 0x242424, 0xF1F1F1}};
    for (const auto &t : themes) {
        SCOPED_TRACE(t.theme);
        WinDestroyWindow(frame);
        // Set before `createWindow`, so that the new window is created under this palette.
        if (t.dark) pmtestSetDesktopPalette(t.window, t.text);
        createWindow();
        compare("same\n", "same\n");
        sizeClient(640, 480);
        repaint();
        EXPECT_EQ(windowText(hwndTitle), "Composite");
        ULONG back = 0, ink = 0;
        ASSERT_TRUE(pmtestQueryPixel(hwndTitle, 1, 1, &back));
        EXPECT_EQ(back, pmtestColourRGB(CLR_BACKGROUND));
        if (t.dark) {
            EXPECT_EQ(back, t.window);
        }
        SWP title;
        WinQueryWindowPos(hwndTitle, &title);
        for (LONG y = 0; y < title.cy; ++y)
            for (LONG x = 0; x < title.cx; ++x) {
                ULONG p = 0;
                if (!pmtestQueryPixel(hwndTitle, x, y, &p)) continue;
                if (std::abs(grey(p) - grey(back)) > std::abs(grey(ink) - grey(back))) ink = p;
            }
        EXPECT_GT(std::abs(grey(ink) - grey(back)), 128) << "the title's text stands out";
        // "same" is far too short to reach this pixel near the right edge, so it shows plain row
        // background.
        EXPECT_EQ(pixel(layout.textWidth - 2, rowBottom(0)), rgb(settings.colour[SLOT_MATCHED_BACK]))
            << "the text area keeps the profile's colours";
        // Comes after the colour checks, which need the palette in force, and keeps it from
        // carrying over to later windows.
        pmtestResetDesktopPalette();
    }
}

TEST_F(ClientTest, ChosenFontIsTheDesktopsAndSizingWithoutFontReportsNothing)
{
    ASSERT_NE(fontList, nullptr);
    ASSERT_NE(currentFont, nullptr);
    CHAR face[FACESIZE];
    SHORT size = 0;
    ASSERT_TRUE(pmQueryDesktopFixedFont(face, &size)) << "the desktop's fixed-pitch face is not offered";
    EXPECT_STREQ(currentFont->attrs.szFacename, face);
    EXPECT_EQ(currentFont->pointSize, size);
    // With no font chosen, sizing must still arrive at usable character metrics and must not put
    // up a message box.
    currentFont = nullptr;
    sizeClient(600, 400);
    EXPECT_GT(layout.lineHeight, 0);
    EXPECT_GT(layout.charWidth, 0);
    EXPECT_TRUE(boxesSeen.empty());
}

TEST_F(ClientTest, FirstStartDrawsInTheDesktopsFontWithRoomBelowUnderscores)
{
    // The desktop's fixed-pitch font, large and at a size the list does not
    // offer of its own, or small, where the underscore is the font's lowest
    // glyph: the first start draws in it, and the underscore of
    // "enum_class" (text column 5, after the mark and the separator) lies
    // below the baseline and above the row's last pixel row, so that it
    // does not run into the row below. (DejaVu Sans Mono comes with
    // fonts-dejavu-core.)
    const struct {
        const char *desktop;
        SHORT points;
    } cases[] = {{"19.DejaVu Sans Mono", 19}, {"8.DejaVu Sans Mono", 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop);
        WinDestroyWindow(frame);
        pmtestSetDesktopFixedFont(c.desktop);
        createWindow();
        // The override is needed only while the window is created, so it is dropped at once.
        pmtestSetDesktopFixedFont(nullptr);
        ASSERT_NE(currentFont, nullptr);
        EXPECT_STREQ(currentFont->attrs.szFacename, "DejaVu Sans Mono");
        EXPECT_EQ(currentFont->pointSize, c.points);
        // The first line has no partner in File B, so its background is File A's colour, which the
        // scan below compares against.
        compare("enum_class._member_names_\nsame\n", "same\n");
        sizeClient(640, 480);
        repaint();
        // Points to pixels at 96 per inch, multiplied before dividing: 19 * 96 / 72 = 25 and 8 *
        // 96 / 72 = 10.
        EXPECT_GE(layout.lineHeight, c.points * 96 / 72) << "rows of the desktop's size";
        ULONG back = rgb(settings.colour[SLOT_FILE_A_BACK]);
        // Text column 5 has index 4 and two cells come before the text, so the scan covers the
        // cell from 6 to 7 character widths.
        LONG left = (2 + 4) * layout.charWidth, right = (2 + 5) * layout.charWidth;
        LONG baseline = rowTop(0) + 1 - layout.ascent;
        LONG lowest = -1;
        // Goes upwards from the row's bottom and ends after the first pixel row with ink, so
        // `lowest` is the underscore's lower edge, or -1 if nothing was drawn below the baseline.
        for (LONG y = rowBottom(0); y < baseline && lowest < 0; ++y)
            for (LONG x = left; x < right; ++x)
                if (pixel(x, y) != back) lowest = y;
        ASSERT_GE(lowest, rowBottom(0)) << "no underscore below the baseline";
        EXPECT_GT(lowest, rowBottom(0)) << "the underscore is on the row's last pixel row";
    }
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
    // Cleared after the choice was copied into the settings, so the new window has to find the
    // font again by its saved face and size.
    fontList = currentFont = nullptr;
    createWindow();
    ASSERT_NE(currentFont, nullptr);
    EXPECT_STREQ(currentFont->attrs.szFacename, settings.fontFaceName);
    EXPECT_EQ(currentFont->pointSize, settings.fontPointSize);
    EXPECT_EQ(currentFont->attrs.fsSelection, FATTR_SEL_BOLD);
}

TEST_F(ClientTest, FontThatCannotBeMadeIsReportedAndSizingGoesOn)
{
    // Static, because `currentFont` points to it and the storage must outlive an early return from
    // a failed ASSERT.
    static FontChoice missing = {};
    missing.attrs.usRecordLength = sizeof(FATTRS);
    missing.attrs.lMatch = 99999;
    std::snprintf(missing.attrs.szFacename, sizeof missing.attrs.szFacename, "No Such Face Velk");
    missing.pointSize = 77;
    currentFont = &missing;
    WinSendMsg(client, WM_SIZE, 0, MPFROM2SHORT(500, 300));
    // Stops the test here if no box was shown, since the lines below index the first one.
    ASSERT_FALSE(boxesSeen.empty());
    const std::string prefix = "GpiCreateLogFont error number 0x";
    EXPECT_EQ(boxesSeen[0].text.compare(0, prefix.size(), prefix), 0) << boxesSeen[0].text;
    std::string code = boxesSeen[0].text.substr(prefix.size());
    // Checked on its own, because an empty string would pass the search for non-hex characters.
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos) << code;
    EXPECT_EQ(boxesSeen[0].caption, "Problem");
    EXPECT_EQ(layout.textWidth, 500 - 7 * scrollBarWidth);
    EXPECT_GT(layout.lineHeight, 0);
    // Takes the unusable font out of the global again, so that later sizing does not try to create
    // it.
    currentFont = nullptr;
}
