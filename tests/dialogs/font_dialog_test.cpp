// The display fonts and the Set Font Used dialog: the list and its order,
// which font a start chooses from Settings, Set and Cancel, the Bold switch
// that stays with its font, help, the keyboard, and the window's character
// cell after Set. The expectations come from the fonts the platform
// reports, so they hold whichever fonts the machine has.
#include "tests/dialogs/dialogfixture.h"

#include <cstdio>
#include <cstring>

#include "editing/fonts.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"

namespace {

// The text a list line shows for a reported font. The nominal size is in tenths of a point, so 120
// gives "Face 12"; the integer division drops any fraction.
std::string entryText(const FONTMETRICS &fm)
{
    return std::string(fm.szFacename) + " " + std::to_string(fm.sNominalPointSize / 10);
}

// The same text made from a list entry, whose size is already in whole points and is not divided.
// Both overloads must agree for one font, since tests find a list line by this text.
std::string entryText(const FontChoice *f)
{
    return std::string(f->attrs.szFacename) + " " + std::to_string(f->pointSize);
}

// The program's entries in link order, which is also the order of the dialog's list, so a list box
// position can index this vector. The pointers are borrowed and go stale when a restart makes the
// list again.
std::vector<FontChoice *> entries()
{
    std::vector<FontChoice *> all;
    for (FontChoice *f = fontList; f; f = f->next) all.push_back(f);
    return all;
}

SHORT selectedPosition(HWND dlg)
{
    // The reply is an unsigned 16-bit value, so LIT_NONE arrives as 65535; the cast makes it -1,
    // which callers catch by asking for a position of at least 0.
    return (SHORT)SHORT1FROMMR(
        WinSendDlgItemMsg(dlg, IDC_FONT_LIST, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
}

bool boldChecked(HWND dlg)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDC_FONT_BOLD, BM_QUERYCHECK, 0, 0)) != 0;
}

// A click on the Bold check box.
void clickBold(HWND dlg)
{
    WinSendDlgItemMsg(dlg, IDC_FONT_BOLD, BM_CLICK, 0, 0);
    // Runs whatever the click left in the queue, so the caller can read the check box and the
    // entry's flag straight after this returns.
    pmtestProcessEvents();
}

// Puts a saved font into the Settings in memory only. Nothing reacts until the next restartWindow,
// when the start chooses its font from these three fields.
void saveFont(const char *face, SHORT size, USHORT selection)
{
    // Clearing the whole field leaves no tail of a longer earlier name behind the new one;
    // snprintf then cuts a name that is too long and still ends it with a zero byte.
    std::memset(settings.fontFaceName, 0, sizeof settings.fontFaceName);
    std::snprintf(settings.fontFaceName, sizeof settings.fontFaceName, "%s", face);
    settings.fontPointSize = size;
    settings.fontSelection = selection;
}

// Links the platform's report to the program's font list: the size helpers return an index into
// `reported`, and entryFor turns that index into the entry the dialog works on.
class FontDialog : public DialogTest {
  protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        reported = reportedFonts();
        // A fatal failure in SetUp keeps the test body from running, so the helpers below may read
        // reported[0] without checking.
        ASSERT_FALSE(reported.empty()) << "no fixed-pitch font installed";
    }
    // The entry made from the n-th reported font.
    FontChoice *entryFor(size_t n)
    {
        // Matched by lMatch, the number that picks out one particular font, and not by face and
        // size. The result is null when no entry carries it.
        for (FontChoice *f : entries())
            if (f->attrs.lMatch == reported[n].lMatch) return f;
        return nullptr;
    }
    // The first reported font of the smallest size.
    size_t smallestReported()
    {
        // Sizes are compared in whole points, as the list shows them, and the first of equals
        // wins: 80 and 85 both count as 8, so the earlier one is kept.
        size_t best = 0;
        for (size_t n = 1; n < reported.size(); ++n)
            if (reported[n].sNominalPointSize / 10 < reported[best].sNominalPointSize / 10) best = n;
        return best;
    }
    // The metrics of the logical font made from an entry, as a window
    // drawing it gets them.
    FONTMETRICS drawnMetrics(const FontChoice *choice)
    {
        // Zeroed so that a null entry or a font that can not be made yields all-zero metrics,
        // which then fail the caller's comparison with the real line height.
        FONTMETRICS fm{};
        HPS hps = WinGetPS(client);
        // Only FONT_MATCH means the requested font itself was found; FONT_DEFAULT would mean a
        // substitute, whose metrics say nothing about this entry. The font must also be selected
        // as the character set before its metrics can be queried.
        if (choice && GpiCreateLogFont(hps, nullptr, 1, &choice->attrs) == FONT_MATCH &&
            GpiSetCharSet(hps, 1))
            GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return fm;
    }
    size_t largestReported()
    {
        // Compares tenths of a point, unlike smallestReported, so 125 beats 120; of equal sizes
        // the first reported wins.
        size_t best = 0;
        for (size_t n = 1; n < reported.size(); ++n)
            if (reported[n].sNominalPointSize > reported[best].sNominalPointSize) best = n;
        return best;
    }
    std::vector<FONTMETRICS> reported;
};

TEST_F(FontDialog, ListShowsEveryDisplayFontAsFaceAndSizeInReverseOfTheReport)
{
    LONG resolution[2];
    HPS hps = WinGetPS(client);
    // Two consecutive capabilities are read with one call: the horizontal font resolution goes
    // into element 0 and the vertical one into element 1.
    DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_FONT_RES, 2, resolution);
    WinReleasePS(hps);
    std::vector<std::string> expected;
    // Walks the report backwards: a report of A 12, A 10, B 8 is expected in the list as B 8, A
    // 10, A 12. Fonts that are not fixed pitch, or are made for another device resolution, are
    // left out.
    for (auto fm = reported.rbegin(); fm != reported.rend(); ++fm)
        if ((fm->fsType & FM_TYPE_FIXED) && fm->usCodePage != 65400 && fm->sXDeviceRes == resolution[0] &&
            fm->sYDeviceRes == resolution[1])
            expected.push_back(entryText(*fm));
    // With nothing expected, an empty list would pass the comparison below, even if the script had
    // never run.
    ASSERT_FALSE(expected.empty());

    std::vector<std::string> shown;
    runFontDialog([&](HWND dlg) {
        shown = listItems(dlg, IDC_FONT_LIST);
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(shown, expected);

    // Each entry is the request for exactly its font.
    std::vector<FontChoice *> list = entries();
    // Equal counts are what make the index below valid: with three fonts, entry 0 is reported[2]
    // and entry 2 is reported[0].
    ASSERT_EQ(list.size(), reported.size());
    for (size_t n = 0; n < list.size(); ++n) {
        const FONTMETRICS &fm = reported[reported.size() - 1 - n];
        const FATTRS &a = list[n]->attrs;
        SCOPED_TRACE(entryText(fm));
        EXPECT_EQ(a.usRecordLength, 56);
        EXPECT_EQ(a.lMatch, fm.lMatch);
        EXPECT_STREQ(a.szFacename, fm.szFacename);
        EXPECT_EQ(a.lMaxBaselineExt, fm.lMaxBaselineExt);
        EXPECT_EQ(a.lAveCharWidth, fm.lAveCharWidth);
        EXPECT_EQ(a.fsType, 0);
        EXPECT_EQ(a.fsFontUse, FATTR_FONTUSE_NOMIX);
        EXPECT_EQ(a.fsSelection, 0);
    }

    // The platform reports largest first, so the list reads by face name,
    // each face from its smallest size up.
    for (size_t n = 1; n < list.size(); ++n) {
        // Order between faces ignores case, while the size check below applies only to names that
        // are identical to the letter.
        int byName = strcasecmp(list[n - 1]->attrs.szFacename, list[n]->attrs.szFacename);
        EXPECT_LE(byName, 0) << entryText(list[n]);
        if (std::strcmp(list[n - 1]->attrs.szFacename, list[n]->attrs.szFacename) == 0) {
            // Strictly smaller, so a face can not hold the same size twice. That keeps each
            // entry's text unique, which selecting a list line by its text depends on.
            EXPECT_LT(list[n - 1]->pointSize, list[n]->pointSize) << entryText(list[n]);
        }
    }
}

TEST_F(FontDialog, StartChoosesTheSavedFontWithItsFlagsOrElseTheDesktopsOrElseTheSmallest)
{
    const size_t largest = largestReported(), smallest = smallestReported();
    const char *face = reported[largest].szFacename;
    const SHORT size = reported[largest].sNominalPointSize / 10;
    // The desktop's fixed-pitch font: the face and size of the smallest
    // reported font, one point larger when that face has the size too.
    size_t desktop = smallest;
    // If the smallest font is 80 tenths and its face also has 90, the desktop font becomes the 9
    // point one. The desktop's choice then differs from the last resort, the smallest font, and
    // the cases can tell the two apart.
    for (size_t n = 0; n < reported.size(); ++n)
        if (std::strcmp(reported[n].szFacename, reported[smallest].szFacename) == 0 &&
            reported[n].sNominalPointSize == reported[smallest].sNominalPointSize + 10)
            desktop = n;
    // The desktop setting is written as size, dot, face, with the size in whole points, such as
    // "9.Face".
    std::string desktopFont =
        std::to_string(reported[desktop].sNominalPointSize / 10) + "." + reported[desktop].szFacename;
    // `chosen` is an index into `reported`, and `bold` is the flag expected on that entry. A saved
    // bold flag belongs to the saved font alone: where that font is gone, the font taken instead
    // must start plain.
    const struct {
        const char *what;
        const char *desktop;
        const char *face;
        SHORT size;
        USHORT selection;
        size_t chosen;
        USHORT bold;
    } cases[] = {
        {"first start", desktopFont.c_str(), "", 0, 0, desktop, 0},
        {"saved face gone", desktopFont.c_str(), "No Such Mono", size, FATTR_SEL_BOLD, desktop, 0},
        {"saved size gone", desktopFont.c_str(), face, 99, FATTR_SEL_BOLD, desktop, 0},
        {"saved font", desktopFont.c_str(), face, size, 0, largest, 0},
        {"saved bold font", desktopFont.c_str(), face, size, FATTR_SEL_BOLD, largest, FATTR_SEL_BOLD},
        {"desktop's face not offered", "12.DejaVu Sans", "", 0, 0, smallest, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pmtestSetDesktopFixedFont(c.desktop);
        saveFont(c.face, c.size, c.selection);
        // The restart replaces the font list, so the entries must be looked up after it, and bold
        // flags set by the previous case are gone.
        restartWindow();
        ASSERT_NE(currentFont, nullptr);
        EXPECT_EQ(currentFont, entryFor(c.chosen));
        EXPECT_EQ(currentFont->attrs.fsSelection, c.bold);
        for (FontChoice *f : entries())
            if (f != currentFont) {
                EXPECT_EQ(f->attrs.fsSelection, 0) << entryText(f);
            }
        // The dialog opens on the current font, its Bold switch as the
        // font has it.
        std::vector<FontChoice *> list = entries();
        const FontChoice *expected = currentFont;
        runFontDialog([&](HWND dlg) {
            SHORT at = selectedPosition(dlg);
            ASSERT_GE(at, 0);
            EXPECT_EQ(list[at], expected);
            EXPECT_EQ(boldChecked(dlg), c.bold != 0);
            press(dlg, DID_DISMISS);
        });
    }
}

TEST_F(FontDialog, SetMakesTheHighlightedFontCurrentCancelDoesNot)
{
    FontChoice *start = currentFont;
    FontChoice *other = entryFor(largestReported());
    ASSERT_NE(start, other) << "needs two fonts";
    // Cancel has to come first: it is checked against the starting font, which Set then replaces.
    for (USHORT ending : {DID_DISMISS, DID_ACCEPT}) {
        ULONG result = runFontDialog([&](HWND dlg) {
            ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(other)));
            press(dlg, ending);
        });
        EXPECT_EQ(result, ending == DID_ACCEPT ? 1u : 0u);
        EXPECT_EQ(currentFont, ending == DID_ACCEPT ? other : start);
    }
    // A double click or Enter on a font sets it too.
    ULONG result = runFontDialog([&](HWND dlg) {
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(start)));
        // No button is pressed in this script: entering the list item has to close the dialog by
        // itself, with the same result as Set.
        enterItem(dlg, IDC_FONT_LIST);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(currentFont, start);
}

TEST_F(FontDialog, SampleShowsTheHighlightedFont)
{
    FontChoice *small = entryFor(smallestReported()), *large = entryFor(largestReported());
    // The row counts below can only differ if the two fonts differ in size, so a machine with a
    // single size stops here.
    ASSERT_LT(small->pointSize, large->pointSize);
    runFontDialog([&](HWND dlg) {
        HWND sample = WinWindowFromID(dlg, IDC_FONT_SAMPLE);
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(large)));
        LONG largeRows = imageOf(sample).inkRows();
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(small)));
        LONG smallRows = imageOf(sample).inkRows();
        // Shows that the sample draws something at all for the small font, so the comparison below
        // is not won against an empty control.
        EXPECT_GT(smallRows, 0);
        EXPECT_GT(largeRows, smallRows);
        press(dlg, DID_DISMISS);
    });
}

TEST_F(FontDialog, BoldStaysWithItsFontEvenAfterCancel)
{
    FontChoice *current = currentFont;
    FontChoice *other = entryFor(largestReported());
    ASSERT_NE(current, other);
    ULONG result = runFontDialog([&](HWND dlg) {
        EXPECT_FALSE(boldChecked(dlg));
        clickBold(dlg);
        EXPECT_TRUE(boldChecked(dlg));
        EXPECT_EQ(current->attrs.fsSelection, FATTR_SEL_BOLD) << "the entry changes at once";
        // Another font keeps its own flag: plain, until switched.
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(other)));
        EXPECT_FALSE(boldChecked(dlg));
        // Two clicks bring the switch back to plain; the third, further down, leaves this font
        // bold when the highlight moves away from it.
        clickBold(dlg);
        clickBold(dlg);
        EXPECT_FALSE(boldChecked(dlg));
        EXPECT_EQ(other->attrs.fsSelection, 0);
        clickBold(dlg);
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(current)));
        EXPECT_TRUE(boldChecked(dlg));
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(currentFont, current);
    EXPECT_EQ(current->attrs.fsSelection, FATTR_SEL_BOLD);
    EXPECT_EQ(other->attrs.fsSelection, FATTR_SEL_BOLD);
    // A second run of the dialog must take both flags from the entries, since the first one ended
    // with Cancel.
    runFontDialog([&](HWND dlg) {
        EXPECT_TRUE(boldChecked(dlg));
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(other)));
        EXPECT_TRUE(boldChecked(dlg));
        press(dlg, DID_DISMISS);
    });
}

TEST_F(FontDialog, WithoutFontsTheListIsEmptyAndSetKeepsTheDefaultFont)
{
    // Emptied after the start, so the dialog finds no entries and no current font to highlight.
    fontList = currentFont = nullptr;
    ULONG result = runFontDialog([](HWND dlg) {
        EXPECT_TRUE(listItems(dlg, IDC_FONT_LIST).empty());
        // With no font highlighted there is no entry to hold the flag, so the click must leave the
        // switch off.
        clickBold(dlg);
        EXPECT_FALSE(boldChecked(dlg));
        press(dlg, DID_ACCEPT);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(currentFont, nullptr);
}

TEST_F(FontDialog, KeyboardAloneChoosesAFontAndItsBoldSwitch)
{
    std::vector<FontChoice *> list = entries();
    ASSERT_GE(list.size(), 2u);
    SHORT start = -1;
    for (size_t n = 0; n < list.size(); ++n)
        if (list[n] == currentFont) start = (SHORT)n;
    ASSERT_GE(start, 0);
    // Moves down unless the current font is the last entry, then up: with three entries, start 2
    // gives step -1 and the next font is list[1]. The arrow key below follows the same sign.
    SHORT step = start + 1 < (SHORT)list.size() ? 1 : -1;
    FontChoice *next = list[start + step];
    // The route relies on the tab order list, Bold, Set. Focus is awaited after each Tab, because
    // a key pressed too early would go to the control before it.
    ULONG result = runFontDialog([&](HWND dlg) {
        ASSERT_TRUE(focusArrives(dlg, IDC_FONT_LIST));
        pmtestPressKey(dlg, step > 0 ? VK_DOWN : VK_UP, 0, 0);
        EXPECT_EQ(selectedPosition(dlg), start + step);
        pmtestPressKey(dlg, VK_TAB, 0, 0);
        ASSERT_TRUE(focusArrives(dlg, IDC_FONT_BOLD));
        pmtestPressKey(dlg, VK_SPACE, 0, 0);
        pmtestProcessEvents();
        EXPECT_TRUE(boldChecked(dlg));
        pmtestPressKey(dlg, VK_TAB, 0, 0);
        ASSERT_TRUE(focusArrives(dlg, DID_ACCEPT));
        pmtestPressKey(dlg, VK_SPACE, 0, 0);
        pmtestProcessEvents();
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(currentFont, next);
    EXPECT_EQ(next->attrs.fsSelection, FATTR_SEL_BOLD);

    // Escape is Cancel.
    result = runFontDialog([&](HWND dlg) {
        // Moves the highlight first, where there is a font below, so that Escape has a choice to
        // throw away.
        pmtestPressKey(dlg, VK_DOWN, 0, 0);
        pmtestPressKey(dlg, VK_ESC, 0, 0);
        pmtestProcessEvents();
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(currentFont, next);
}

TEST_F(FontDialog, HelpShowsItsPanelAndAnInformLinkListsTheColours)
{
    ASSERT_NE(hwndHelp, NULLHANDLE);
    ULONG result = runFontDialog([](HWND dlg) {
        press(dlg, DID_HELPBUTTON);
        pmtestProcessEvents();
        EXPECT_EQ(pmtestHelpPanel(hwndHelp), PANEL_FONT);
        // Stands in for a click on the link: the dialog gets the message the help manager would
        // send, with the link's number.
        WinSendMsg(dlg, HM_INFORM, MPFROMSHORT(1), 0);
        // Compares the whole record, so the colours dialog must have opened exactly once, after
        // the font dialog, and nothing else with it.
        EXPECT_EQ(dialogsOpened, (std::vector<ULONG>{IDD_FONT, IDD_COLOUR_INFO}));
        press(dlg, DID_DISMISS);
    });
    EXPECT_EQ(result, 0u);
}

// The window after the dialog: a File A-only line on yellow as row 1.
class FontWindow : public FontDialog {
  protected:
    void SetUp() override
    {
        FontDialog::SetUp();
        // The middle line exists in File A only, so it is the one line drawn on yellow, between
        // two matched lines.
        compare("same one\nonly in A\nsame two\n", "same one\nsame two\n");
        sizeClient(640, 480);
        repaint();
    }
    // How many pixel rows of column x are yellow.
    LONG yellowRows(LONG x)
    {
        LONG rows = 0;
        // Counts over the full height of the text, from y = 0 at the bottom. With a single yellow
        // line in view, the count is that line's height in pixels.
        for (LONG y = 0; y < layout.textTop; ++y) rows += pixel(x, y) == rgb(CLR_YELLOW);
        return rows;
    }
    std::vector<ULONG> rowPixels(LONG row)
    {
        std::vector<ULONG> pixels;
        // Takes the row's first 12 character columns, both edge rows included. Two results can be
        // compared only while the character cell keeps its size.
        for (LONG y = rowBottom(row); y <= rowTop(row); ++y)
            for (LONG x = 0; x < 12 * layout.charWidth; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    }
};

TEST_F(FontWindow, SetChangesTheCharacterCellAtOnce)
{
    const FONTMETRICS &large = reported[largestReported()];
    LONG before = layout.lineHeight;
    // Column textWidth - 4 lies to the right of the short text, so no glyph breaks the yellow and
    // the count equals the line height.
    ASSERT_EQ(yellowRows(layout.textWidth - 4), before);
    // Here the menu command opens the dialog, so the script has to be registered before the
    // command is sent.
    dialogScripts[IDD_FONT] = [&](HWND dlg) {
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(large)));
        press(dlg, DID_ACCEPT);
    };
    command(CMD_SET_FONT);
    // Measured from the logical font as a window draws it, because the rows may be higher than the
    // reported metrics; those serve only as a lower limit below.
    FONTMETRICS drawn = drawnMetrics(entryFor(largestReported()));
    EXPECT_EQ(layout.lineHeight, drawn.lMaxBaselineExt + drawn.lExternalLeading);
    EXPECT_GE(layout.lineHeight, large.lMaxBaselineExt + large.lExternalLeading);
    EXPECT_EQ(layout.charWidth, large.lAveCharWidth);
    EXPECT_GT(layout.lineHeight, before);
    // Only whole lines count: 384 pixels of height with 20-pixel lines make 19 lines per page.
    EXPECT_EQ(layout.linesPerPage, (layout.textTop - scrollBarHeight) / layout.lineHeight);
    // Painted at once in the new cell: the File A-only line is one new
    // line high.
    EXPECT_EQ(yellowRows(layout.textWidth - 4), layout.lineHeight);
}

TEST_F(FontWindow, BoldThenCancelShowsAtTheNextRepaint)
{
    std::vector<ULONG> plain = rowPixels(1);
    LONG height = layout.lineHeight;
    dialogScripts[IDD_FONT] = [](HWND dlg) {
        clickBold(dlg);
        press(dlg, DID_DISMISS);
    };
    command(CMD_SET_FONT);
    ASSERT_EQ(currentFont->attrs.fsSelection, FATTR_SEL_BOLD);
    EXPECT_EQ(layout.lineHeight, height) << "the cell is renewed only by Set";
    // The cell is unchanged, so both samples cover the same pixels, and a difference can come only
    // from the glyphs.
    repaint();
    EXPECT_NE(rowPixels(1), plain) << "the text is drawn bold";
}

TEST_F(FontWindow, ChoicesComeBackAtTheNextStart)
{
    FontChoice *large = entryFor(largestReported());
    dialogScripts[IDD_FONT] = [&](HWND dlg) {
        ASSERT_TRUE(selectItem(dlg, IDC_FONT_LIST, entryText(large)));
        clickBold(dlg);
        press(dlg, DID_ACCEPT);
    };
    command(CMD_SET_FONT);
    dialogScripts[IDD_COLOURS] = [](HWND dlg) {
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_SLOTS, "file B background"));
        ASSERT_TRUE(selectItem(dlg, IDC_COLOUR_CHOICES, "Pink"));
        press(dlg, DID_ACCEPT);
    };
    command(CMD_DEFINE_COLOURS);
    // The new start makes the font list again: keep what names the font.
    std::string face = large->attrs.szFacename;
    SHORT size = large->pointSize;
    // Sent, not posted, so the window has handled the request to save before the Settings are
    // reset below.
    WinSendMsg(client, WM_SAVEAPPLICATION, 0, 0);

    // A new start: the defaults, then the profile over them.
    defaultSettings(&settings);
    ASSERT_EQ(loadSettings(&settings), (ULONG)SETTINGS_SIZE);
    EXPECT_EQ(settings.colour[SLOT_FILE_B_BACK], CLR_PINK);
    EXPECT_EQ(settings.fontSelection, FATTR_SEL_BOLD);
    restartWindow();
    ASSERT_NE(currentFont, nullptr);
    EXPECT_EQ(currentFont->attrs.szFacename, face);
    EXPECT_EQ(currentFont->pointSize, size);
    EXPECT_EQ(currentFont->attrs.fsSelection, FATTR_SEL_BOLD);
    // The new window gets the client size the fixture used, before its layout is read.
    sizeClient(640, 480);
    // Rows as high as the font reaches in any face it is drawn in (marked
    // lines in italics), which is at least its upright face's extent.
    const FONTMETRICS &metrics = reported[largestReported()];
    FONTMETRICS drawn = drawnMetrics(currentFont);
    EXPECT_EQ(layout.lineHeight, drawn.lMaxBaselineExt + drawn.lExternalLeading);
    EXPECT_GE(layout.lineHeight, metrics.lMaxBaselineExt + metrics.lExternalLeading);
}

} // namespace
