// The display fonts: fixed pitch, not symbol, whole point sizes, made for
// the device's resolution; a logical font from a list entry matches it.
#include "pmtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the offered fonts by drawing with them into a real window and reading its pixels back.
// For each test the fixture creates the window, takes a presentation space and fetches the font
// list. The tests turn a list entry into a logical font with attrsOf, create it under a local id,
// select that id and then draw. The order matters: creating a font does not select it, and the
// metrics and the drawing follow the selected one. y grows upwards throughout.
MRESULT fontProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Fonts : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(WinRegisterClass(testHab, "FontTest", fontProc, 0, 0));
        hwnd = WinCreateWindow(HWND_DESKTOP, "FontTest", "", WS_VISIBLE, 0, 0, 200, 100, 0, HWND_TOP, 1,
                               nullptr, nullptr);
        hps = WinGetPS(hwnd);
        ASSERT_NE(hps, 0u);
        LONG none = 0;
        // Asking for zero fonts makes the call return how many there are, which sizes the vector
        // for the second call.
        LONG count = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &none, sizeof(FONTMETRICS), nullptr);
        ASSERT_GT(count, 0) << "no fixed-pitch font installed";
        fonts.resize(count);
        LONG wanted = count;
        // The return value is the number of fonts that did not fit, so 0 means the list is
        // complete. The count argument goes in as the room available and comes back as the number
        // delivered.
        EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), fonts.data()), 0);
        EXPECT_EQ(wanted, count);
    }
    void TearDown() override
    {
        // The presentation space belongs to the window and has to be released while the window
        // still exists.
        WinReleasePS(hps);
        WinDestroyWindow(hwnd);
    }
    // The zeroed structure leaves fsSelection at 0, the upright face; tests wanting bold or italic
    // set it afterwards. The match number is copied along with the name, so the request points at
    // this very list entry.
    FATTRS attrsOf(const FONTMETRICS &fm)
    {
        FATTRS fa;
        std::memset(&fa, 0, sizeof fa);
        fa.usRecordLength = sizeof fa;
        fa.lMatch = fm.lMatch;
        std::memcpy(fa.szFacename, fm.szFacename, FACESIZE);
        fa.idRegistry = fm.idRegistry;
        fa.usCodePage = fm.usCodePage;
        fa.lMaxBaselineExt = fm.lMaxBaselineExt;
        fa.lAveCharWidth = fm.lAveCharWidth;
        fa.fsFontUse = FATTR_FONTUSE_NOMIX;
        return fa;
    }
    HWND hwnd = 0;
    HPS hps = 0;
    std::vector<FONTMETRICS> fonts;
};

TEST_F(Fonts, ListHoldsFixedPitchDisplayFontsAtWholePoints)
{
    EXPECT_EQ(sizeof(FATTRS), 56u);
    LONG res[2] = {0, 0};
    // Reads two consecutive capabilities, the horizontal font resolution and then the vertical
    // one.
    ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_FONT_RES, 2, res));
    for (const FONTMETRICS &fm : fonts) {
        EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED) << fm.szFacename;
        EXPECT_NE(fm.usCodePage, 65400);
        // Sizes are in tenths of a point: 110 is 11 points and passes, 115 would be 11.5 and fail.
        EXPECT_EQ(fm.sNominalPointSize % 10, 0);
        EXPECT_EQ(fm.sXDeviceRes, res[0]);
        EXPECT_EQ(fm.sYDeviceRes, res[1]);
        EXPECT_GT(fm.lMaxBaselineExt, 0);
        EXPECT_GT(fm.lAveCharWidth, 0);
        EXPECT_NE(fm.szFacename[0], 0);
    }
}

TEST_F(Fonts, LogicalFontFromAnEntryMatchesItsMetrics)
{
    const FONTMETRICS &fm = fonts.back();
    FATTRS fa = attrsOf(fm);
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    FONTMETRICS now;
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof now, &now));
    // Its rows hold its bold and italic faces too, which may reach further.
    EXPECT_GE(now.lMaxBaselineExt, fm.lMaxBaselineExt);
    EXPECT_EQ(now.lAveCharWidth, fm.lAveCharWidth);
    EXPECT_GE(now.lMaxAscender, fm.lMaxAscender);
    fa.fsSelection = FATTR_SEL_ITALIC;
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 2, &fa), FONT_MATCH);
    EXPECT_TRUE(GpiSetCharSet(hps, 2));
}

TEST_F(Fonts, BadRequestsAreRefused)
{
    FATTRS fa = attrsOf(fonts.front());
    // Local id 0 stands for the default font and cannot be given to a new one.
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 0, &fa), GPI_ERROR);
    // Reading the error also clears it, so the code found after the next call must come from
    // GpiSetCharSet.
    WinGetLastError(testHab);
    EXPECT_FALSE(GpiSetCharSet(hps, 9));
    EXPECT_NE(WinGetLastError(testHab), 0u);
    std::strcpy(fa.szFacename, "No Such Face");
    // With the match number gone only the name is left to decide. An unknown name is not an error:
    // the call reports FONT_DEFAULT.
    fa.lMatch = 0;
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 3, &fa), FONT_DEFAULT);
    EXPECT_TRUE(GpiSetCharSet(hps, LCID_DEFAULT));
}

TEST_F(Fonts, TextIsDrawnOneCharacterPerColumn)
{
    FATTRS fa = attrsOf(fonts.front());
    GpiCreateLogFont(hps, nullptr, 1, &fa);
    GpiSetCharSet(hps, 1);
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    RECTL all{0, 0, 200, 100};
    WinFillRect(hps, &all, CLR_WHITE);
    GpiSetColor(hps, CLR_BLACK);
    // Column 0 blank, column 1 the separator byte: its vertical bar lies in
    // the second cell only.
    POINTL at{0, 50};
    GpiCharStringPosAt(hps, &at, nullptr, 0, 3, " \xB3 ", nullptr);
    // Counts non-white pixels from x0 up to but not including x1, in a band of rows around the
    // baseline at 50. With 8-pixel cells the calls cover 0 to 7, 8 to 15 and 16 to 31; the last
    // range takes in the closing blank and one cell beyond the text.
    auto darkIn = [&](LONG x0, LONG x1) {
        int dark = 0;
        for (LONG x = x0; x < x1; ++x)
            for (LONG y = 40; y < 70; ++y) {
                ULONG rgb;
                pmtestQueryPixel(hwnd, x, y, &rgb);
                if (rgb != 0xFFFFFF) ++dark;
            }
        return dark;
    };
    EXPECT_EQ(darkIn(0, fm.lAveCharWidth), 0);
    EXPECT_GT(darkIn(fm.lAveCharWidth, 2 * fm.lAveCharWidth), 0);
    EXPECT_EQ(darkIn(2 * fm.lAveCharWidth, 4 * fm.lAveCharWidth), 0);
}

} // namespace

namespace {

TEST_F(Fonts, ItalicAndBoldChangeTheGlyphsOfEveryFace)
{
    std::string seen;
    for (const FONTMETRICS &fm : fonts) {
        // Skips further sizes of the face just tested. It compares with the previous entry only,
        // so a face whose sizes are not adjacent is simply tested again.
        if (seen == fm.szFacename) continue;
        seen = fm.szFacename;
        SCOPED_TRACE(seen);
        FATTRS fa = attrsOf(fm);
        RECTL all{0, 0, 200, 100};
        // Replaces logical font 1 with the requested style and selects it again, then wipes the
        // window so that no pixel of the previous style is compared. The result is a fixed block
        // of 120 by 50 pixels, which lets whole vectors be compared.
        auto draw = [&](USHORT selection) {
            fa.fsSelection = selection;
            GpiCreateLogFont(hps, nullptr, 1, &fa);
            GpiSetCharSet(hps, 1);
            WinFillRect(hps, &all, CLR_WHITE);
            GpiSetColor(hps, CLR_BLACK);
            POINTL at{2, 40};
            GpiCharStringPosAt(hps, &at, nullptr, 0, 6, "IlIlIl", nullptr);
            std::vector<ULONG> pixels;
            for (LONG y = 30; y < 80; ++y)
                for (LONG x = 0; x < 120; ++x) {
                    ULONG rgb;
                    pmtestQueryPixel(hwnd, x, y, &rgb);
                    pixels.push_back(rgb);
                }
            return pixels;
        };
        std::vector<ULONG> upright = draw(0), italic = draw(FATTR_SEL_ITALIC), bold = draw(FATTR_SEL_BOLD);
        EXPECT_NE(upright, italic);
        EXPECT_NE(upright, bold);
        EXPECT_EQ(upright, draw(0)); // and drawing is repeatable
    }
}

// The pixel rows from y0 to y1 of the window, anywhere across its first
// `width` columns, that hold a pixel other than white.
static int inkedRowsAcross(HWND hwnd, LONG width, LONG y0, LONG y1)
{
    int rows = 0;
    std::vector<ULONG> row(width);
    for (LONG y = y0; y < y1; ++y) {
        EXPECT_TRUE(pmtestQueryPixelRow(hwnd, 0, y, width, row.data())) << "row " << y << " is outside";
        // any_of yields true or false, so a row adds at most 1 however many inked pixels it has.
        rows += std::any_of(row.begin(), row.end(), [](ULONG rgb) { return rgb != 0xFFFFFF; });
    }
    return rows;
}

TEST_F(Fonts, RowsHoldTheAccentsOfCapitalsWhole)
{
    // In these fonts the accents of É, Å and Ñ reach above the nominal ascent.
    for (SHORT points : {11, 14}) {
        SCOPED_TRACE(points);
        const FONTMETRICS *entry = nullptr;
        for (const FONTMETRICS &fm : fonts)
            if (std::strcmp(fm.szFacename, "DejaVu Sans Mono") == 0 && fm.sNominalPointSize == points * 10)
                entry = &fm;
        ASSERT_NE(entry, nullptr) << "DejaVu Sans Mono (fonts-dejavu-core) is not offered";
        FATTRS fa = attrsOf(*entry);
        ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
        ASSERT_TRUE(GpiSetCharSet(hps, 1));
        FONTMETRICS fm;
        ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
        // External leading is not part of this height, which is why the row rectangles below add
        // it separately.
        EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
        RECTL all{0, 0, 200, 100};
        for (const char *capital : {"\xC3\x89", "\xC3\x85", "\xC3\x91", "\xC4\x8C"}) { // É Å Ñ Č
            SCOPED_TRACE(capital);
            GpiSetColor(hps, CLR_BLACK);
            WinFillRect(hps, &all, CLR_WHITE);
            POINTL at{4, 40};
            // The length is in bytes: 2 for one capital in UTF-8. Drawn without clipping, it gives
            // the reference count for the clipped drawing.
            GpiCharStringPosAt(hps, &at, nullptr, 0, 2, capital, nullptr);
            int whole = inkedRowsAcross(hwnd, 80, 0, 100);
            // Drawn as a row is: clipped to the row whose baseline it sits on.
            WinFillRect(hps, &all, CLR_WHITE);
            // The row's top edge lies one ascent above the baseline. With ascent 14, descent 4 and
            // no leading, the baseline at 40 gives a row from 36 to 54.
            LONG rowTop = at.y + fm.lMaxAscender;
            RECTL row{0, rowTop - (fm.lMaxBaselineExt + fm.lExternalLeading), 200, rowTop};
            // CHS_OPAQUE fills the row with the background colour, and any colour but white would
            // be counted as ink.
            GpiSetBackColor(hps, CLR_WHITE);
            GpiCharStringPosAt(hps, &at, &row, CHS_OPAQUE | CHS_CLIP, 2, capital, nullptr);
            // Guards the comparison below, which would also hold if neither drawing left a mark.
            EXPECT_GT(whole, fm.lMaxAscender / 2);
            EXPECT_EQ(inkedRowsAcross(hwnd, 80, 0, 100), whole) << "the glyph is cut by its row";
        }
    }
}

TEST_F(Fonts, RowsHoldEveryFaceOfEveryOfferedFontWhole)
{
    // A row is as high as the upright font's metrics say, and the window
    // draws into it in that font's bold (the Bold check box) and italics
    // (marked lines) too: underscores, descenders and accents of each face
    // stay inside the row. Whatever fixed-pitch fonts the machine has.
    const LONG width = 400, height = 120;
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, width, height, SWP_SIZE);
    // The new presentation space goes into the member because TearDown releases that one. Logical
    // fonts are created again on it inside the loop.
    WinReleasePS(hps);
    hps = WinGetPS(hwnd);
    const char *text = "gjpqy_,;Q|\xC3\x89\xC3\x85\xC3\x91\xC4\x8C\xC3\xBF"; // ... É Å Ñ Č ÿ
    // Counts bytes, not characters: ten ASCII characters and five two-byte letters make 20.
    const LONG length = (LONG)std::strlen(text);
    RECTL all{0, 0, width, height};
    for (const FONTMETRICS &entry : fonts) {
        SCOPED_TRACE(std::string(entry.szFacename) + " " + std::to_string(entry.sNominalPointSize / 10));
        FATTRS fa = attrsOf(entry);
        ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
        ASSERT_TRUE(GpiSetCharSet(hps, 1));
        FONTMETRICS fm;
        ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
        EXPECT_GE(fm.lMaxBaselineExt, entry.lMaxBaselineExt) << "rows shorter than the upright face";
        EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
        // A font taller than half the window could run over its edge, and the unclipped reference
        // would then be cut as well.
        ASSERT_LT(fm.lMaxBaselineExt, height / 2);
        for (USHORT selection : {0, FATTR_SEL_BOLD, FATTR_SEL_ITALIC, FATTR_SEL_BOLD | FATTR_SEL_ITALIC}) {
            SCOPED_TRACE(selection);
            // The styled face gets its own id, while fm keeps the metrics of the upright font
            // under id 1. The row below is built from fm, so each style has to fit the upright
            // font's row.
            fa.fsSelection = selection;
            ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 2, &fa), FONT_MATCH);
            ASSERT_TRUE(GpiSetCharSet(hps, 2));
            GpiSetColor(hps, CLR_BLACK);
            GpiSetBackColor(hps, CLR_WHITE);
            // Shifts the baseline down by half the ascent so that the text sits near the middle:
            // an ascent of 20 puts it at 50.
            POINTL at{4, height / 2 - fm.lMaxAscender / 2};
            WinFillRect(hps, &all, CLR_WHITE);
            GpiCharStringPosAt(hps, &at, nullptr, 0, length, text, nullptr);
            // The byte count overstates the 15 glyphs, which leaves spare columns for slanted
            // strokes. At 8 pixels a cell this scans 180 columns, capped at the window's width.
            LONG inked = std::min(width, 4 + (length + 2) * fm.lAveCharWidth);
            // Glyphs reach a few pixels past the font's extents at most.
            LONG low = std::max<LONG>(0, at.y - 2 * fm.lMaxDescender - 8);
            // Both counts must use the same band to be comparable. With the baseline at 50, ascent
            // 20 and descent 5 it runs from 32 up to 98.
            LONG high = std::min<LONG>(height, at.y + 2 * fm.lMaxAscender + 8);
            int whole = inkedRowsAcross(hwnd, inked, low, high);
            // Drawn as the window draws a row: clipped to the row.
            WinFillRect(hps, &all, CLR_WHITE);
            LONG rowTop = at.y + fm.lMaxAscender;
            RECTL row{0, rowTop - (fm.lMaxBaselineExt + fm.lExternalLeading), width, rowTop};
            GpiCharStringPosAt(hps, &at, &row, CHS_OPAQUE | CHS_CLIP, length, text, nullptr);
            EXPECT_GT(whole, fm.lMaxAscender / 2);
            EXPECT_EQ(inkedRowsAcross(hwnd, inked, low, high), whole) << "a glyph is cut by its row";
        }
    }
}

TEST_F(Fonts, BitmapFamiliesAreOfferedAtTheSizesTheyHave)
{
    // Terminus (fonts-terminus-otb) has bitmap faces only; Qt knows them
    // only by style.
    std::vector<SHORT> sizes;
    for (const FONTMETRICS &fm : fonts)
        if (std::strcmp(fm.szFacename, "Terminus") == 0) sizes.push_back(fm.sNominalPointSize);
    ASSERT_FALSE(sizes.empty()) << "Terminus (fonts-terminus-otb) is not offered";
    for (SHORT size : sizes) {
        EXPECT_GT(size, 0);
        EXPECT_EQ(size % 10, 0);
    }
    // Ends up at the last Terminus entry in the list. The assertion above guarantees that there is
    // one, so the pointer can be dereferenced.
    const FONTMETRICS *terminus = nullptr;
    for (const FONTMETRICS &fm : fonts)
        if (std::strcmp(fm.szFacename, "Terminus") == 0) terminus = &fm;
    FATTRS fa = attrsOf(*terminus);
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    RECTL all{0, 0, 200, 100};
    WinFillRect(hps, &all, CLR_WHITE);
    GpiSetColor(hps, CLR_BLACK);
    POINTL at{4, 40};
    GpiCharStringPosAt(hps, &at, nullptr, 0, 4, "Term", nullptr);
    EXPECT_GT(inkedRowsAcross(hwnd, 80, 0, 100), 4) << "Terminus draws";
}

} // namespace
