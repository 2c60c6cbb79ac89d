// Views and painting: the display text of a line, the rows' colours, marked
// lines, short views and the paint while a comparison runs.
#include "tests/window/clientfixture.h"

#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/pastedtext.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "window/window.h"

// Copies out exactly the number of bytes that formatLine reports, because the text lies in the
// shared lineBuffer and the next call writes there again. The two colours are required outputs
// that these tests ignore.
static std::string formatted(LONG line, LONG leftColumn)
{
    LONG fore = 0, back = 0;
    LONG bytes = formatLine(line, leftColumn, &fore, &back);
    return std::string(lineBuffer, bytes);
}

TEST_F(ClientTest, FormatLineExpandsTabsAndScrollsOnlyTheText)
{
    compare("a\tb\n", "x\n");
    settings.tabWidth = 4;
    // Each expected text is split after \xB3 because a hex escape takes in every hex digit that
    // follows, and the a or b of the text would become part of it. The tab stands for four blanks,
    // whatever column it starts in, so the text is six columns wide: leftColumn 3 drops the a and
    // one blank, 6 leaves the b, and 7 leaves only the mark column and the separator.
    struct {
        LONG leftColumn;
        const char *shown;
    } cases[] = {
        {1, " \xB3"
            "a    b"},
        {3, " \xB3"
            "   b"},
        {6, " \xB3"
            "b"},
        {7, " \xB3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(1, c.leftColumn), c.shown) << "leftColumn " << c.leftColumn;
    // With a width of zero or less a tab takes no column at all, so a and b become neighbours.
    settings.tabWidth = 0;
    EXPECT_EQ(formatted(1, 1), " \xB3"
                               "ab");
    settings.tabWidth = -3;
    EXPECT_EQ(formatted(1, 1), " \xB3"
                               "ab");
}

TEST_F(ClientTest, FormatLineNumbersFileBFromOneAndPastedLinesZero)
{
    compare("a1\na2\n", "b1\nb2\nb3\n");
    // Line numbers add five columns in front of the mark column and stay in place when the text
    // scrolls.
    settings.showLineNumbers = 1;
    EXPECT_EQ(formatted(2, 1), "    2 \xB3"
                               "a2");
    command(CMD_SHOW_FILE_B);
    EXPECT_EQ(formatted(3, 1), "    1 \xB3"
                               "b1");
    EXPECT_EQ(formatted(5, 1), "    3 \xB3"
                               "b3");
    EXPECT_EQ(formatted(5, 2), "    3 \xB3"
                               "3");

    // A pasted entry after the files' lines shows the number 0.
    LONG pasted = entryCount;
    // The tables must have room for the new entry before its offset, slots and mark are written.
    ASSERT_TRUE(growEntries(entryCount + 1));
    std::size_t offset = 0;
    ASSERT_TRUE(appendPastedText("pasted\n", 7, &offset));
    setLineOffset(pasted, offset);
    // The offset of the next entry ends this one: "pasted\n" is 7 bytes with its newline.
    setLineOffset(pasted + 1, offset + 7);
    foreSlot[pasted] = 4;
    backSlot[pasted] = 7;
    markFlag[pasted] = 0;
    EXPECT_EQ(formatted(pasted, 1), "    0 \xB3"
                                    "pasted");
}

TEST_F(ClientTest, FormatLineMarkShowsOnlyInTheComposite)
{
    compare("same\nonly in a\n", "same\n");
    markFlag[2] = -1;
    EXPECT_EQ(formatted(2, 1), "*\xB3"
                               "only in a");
    command(CMD_SHOW_FILE_A);
    // The flag is still set here; the view alone decides whether the mark column shows it.
    EXPECT_EQ(formatted(2, 1), " \xB3"
                               "only in a");
}

TEST_F(ClientTest, FormatLineStopsAtCarriageReturnAnd512Characters)
{
    std::string longLine(600, 'x');
    std::string tabEnd(508, 'y');
    compare("visible\rhidden\r\n" + longLine + "\n" + tabEnd + "\tz\n", "other\n");
    EXPECT_EQ(formatted(1, 1), " \xB3"
                               "visible");
    std::string shown = formatted(2, 1);
    // The limit includes the mark column and the separator, which leaves 510 of the 600
    // characters.
    EXPECT_EQ(shown.size(), 512u);
    EXPECT_EQ(shown.substr(2), std::string(510, 'x'));
    settings.tabWidth = 8;
    shown = formatted(3, 1);
    ASSERT_EQ(shown.size(), 512u);
    // Two fixed columns and 508 y make 510, so only two of the tab's eight blanks fit and the z is
    // lost.
    EXPECT_EQ(shown.substr(510), "  ") << "the tab is cut short at 512 characters";
    // The limit applies to what is left after scrolling: 509 columns are skipped, the 508 y and
    // one blank, so seven blanks and the z now fit.
    EXPECT_EQ(formatted(3, 510), " \xB3"
                                 "       z");
}

TEST_F(ClientTest, FormatLineCountsAUtf8CharacterAsOneColumn)
{
    compare("\xC3\xA9t\xC3\xA9\n\xB3x\xFFy\n", "other\n");
    EXPECT_EQ(formatted(1, 1), " \xB3"
                               "\xC3\xA9t\xC3\xA9");
    // Skipping one column passes over both bytes of the first character, so a scrolled line never
    // starts in the middle of one.
    EXPECT_EQ(formatted(1, 2), " \xB3"
                               "t\xC3\xA9");
    // Bytes that are no UTF-8 are one column each.
    EXPECT_EQ(formatted(2, 1), " \xB3"
                               "\xB3x\xFFy");
    EXPECT_EQ(formatted(2, 3), " \xB3"
                               "\xFFy");
}

TEST_F(ClientTest, StepLineFollowsTheViewOrder)
{
    compare("a1\na2\na3\n", "a1\nb2\na3\n");
    // Composite: a1 (kept), a2 (File A), b2 (File B), a3 (kept), in some
    // order given by the list.
    LONG first = compositeNext[0];
    EXPECT_EQ(stepLine(first, 0), first);
    EXPECT_EQ(stepLine(first, 1), compositeNext[first]);
    EXPECT_EQ(stepLine(stepLine(first, 2), -2), first);
    // The composite has four lines, so the fourth step from the first runs off the end, which 0
    // reports.
    EXPECT_EQ(stepLine(first, lineCount[2]), 0);
    // Entry 0 holds the head of the list, yet as a starting line it means "no line" and does not
    // lead to the first one.
    EXPECT_EQ(stepLine(0, 1), 0);
    EXPECT_EQ(stepLine(first, -1), 0);
    command(CMD_SHOW_FILE_B);
    EXPECT_EQ(stepLine(4, 2), 6);
    // In a file view the step is plain addition, 4 - 10 = -6, so a caller has to keep the result
    // within the file itself.
    EXPECT_EQ(stepLine(4, -10), -6) << "File views are not bounded";
}

TEST_F(ClientTest, RowsShowTheirSlotColoursAndShortViewsLeaveTheRestErased)
{
    compare("same\nonly in a\nsame too\n", "same\nsame too\nonly in b\n");
    sizeClient(640, 480);
    repaint();
    // The view has four lines, so a page of at least six leaves empty rows for the last loop to
    // check.
    ASSERT_GE(layout.linesPerPage, 6);
    LONG n = lineCount[2];
    ASSERT_EQ(n, 4);
    LONG x = layout.textWidth - 2; // right of the text, inside the row
    LONG line = compositeNext[0];
    for (LONG row = 0; row < n; ++row, line = compositeNext[line]) {
        ULONG back = rgb(settings.colour[backSlot[line]]);
        EXPECT_EQ(pixel(x, rowBottom(row)), back) << "row " << row;
        EXPECT_EQ(pixel(x, rowTop(row)), back) << "row " << row;
        // Columns 2 to 5 lie past the mark and the separator, so a differing pixel there comes
        // from the line's text.
        EXPECT_TRUE(rowHasOtherThan(row, 2 * layout.charWidth, 6 * layout.charWidth, back))
            << "row " << row << " shows its text";
    }
    ULONG background = rgb(CLR_BACKGROUND);
    for (LONG row = n; row < layout.linesPerPage; ++row)
        EXPECT_FALSE(rowHasOtherThan(row, 0, layout.textWidth, background)) << "row " << row;
}

TEST_F(ClientTest, ColoursThatAreNoneOfTheSixteenPaintInTheirSlotsDefault)
{
    compare("same\nonly in a\n", "same\n");
    settings.colour[SLOT_MATCHED_BACK] = 0; // CLR_BACKGROUND, never a slot colour
    settings.colour[SLOT_FILE_A_BACK] = 99; // no colour at all
    settings.colour[SLOT_FILE_B_BACK] = CLR_CYAN;
    sizeClient(640, 480);
    repaint();
    LONG x = layout.textWidth - 2;
    // The slot is checked first, so that a failing pixel below points to the colour and not to a
    // different line order.
    ASSERT_EQ(backSlot[compositeNext[0]], SLOT_MATCHED_BACK);
    EXPECT_EQ(pixel(x, rowBottom(0)), rgb(defaultColour[SLOT_MATCHED_BACK]));
    EXPECT_EQ(pixel(x, rowTop(0)), rgb(defaultColour[SLOT_MATCHED_BACK]));
    ASSERT_EQ(backSlot[compositeNext[compositeNext[0]]], SLOT_FILE_A_BACK);
    EXPECT_EQ(pixel(x, rowBottom(1)), rgb(defaultColour[SLOT_FILE_A_BACK]));
    // The stored values are left alone.
    EXPECT_EQ(settings.colour[SLOT_MATCHED_BACK], 0);
    EXPECT_EQ(settings.colour[SLOT_FILE_A_BACK], 99);
}

TEST_F(ClientTest, FileAOnlyLineIsOnTheFileABackground)
{
    compare("common\nonly a\n", "common\n");
    sizeClient(640, 480);
    repaint();
    LONG line = compositeNext[compositeNext[0]];
    ASSERT_EQ(line, 2);
    EXPECT_EQ(pixel(layout.textWidth - 2, rowBottom(1) + 1), rgb(CLR_YELLOW));
    EXPECT_EQ(pixel(layout.textWidth - 2, rowBottom(0) + 1), rgb(CLR_WHITE));
}

TEST_F(ClientTest, PaintWhileAComparisonRunsOnlyErasesAndShowsTheWaitPointer)
{
    compare("same\nonly a\n", "same\n");
    sizeClient(640, 480);
    repaint();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrowPointer);
    command(CMD_REFRESH);
    // The comparison is still unfinished when the command returns, and the repaint below depends
    // on that.
    EXPECT_FALSE(resultsReady);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), waitPointer);
    repaint();
    ULONG background = rgb(CLR_BACKGROUND);
    for (LONG row = 0; row < 3; ++row) EXPECT_FALSE(rowHasOtherThan(row, 0, layout.textWidth, background));
    // Near the top of the strip the matched first line would show its block if the overview were
    // drawn.
    EXPECT_EQ(pixel(layout.fileALeft + 1, layout.clientHeight - 2), background) << "no overview";
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), waitPointer);
}

TEST_F(ClientTest, PaintingOneRowLeavesTheOthersAlone)
{
    compare(numberedLines("line ", 10), numberedLines("line ", 10));
    sizeClient(640, 480);
    repaint();
    LONG x = layout.textWidth - 2;
    ULONG white = rgb(CLR_WHITE);
    ASSERT_EQ(pixel(x, rowBottom(3) + 1), white);
    // A new background colour shows only in the row that is repainted.
    settings.colour[7] = CLR_CYAN;
    // A rectangle's top and right edges are exclusive, hence the + 1 to take in the row's topmost
    // pixels.
    RECTL row3 = {0, rowBottom(3), layout.textWidth, rowTop(3) + 1};
    WinInvalidateRect(client, &row3, FALSE);
    process();
    EXPECT_EQ(pixel(x, rowBottom(3)), rgb(CLR_CYAN));
    EXPECT_EQ(pixel(x, rowTop(3)), rgb(CLR_CYAN));
    EXPECT_EQ(pixel(x, rowTop(2)), white);
    EXPECT_EQ(pixel(x, rowBottom(4)), white);
}

// The pixels of text row `row` from column `first` to before column `last`.
static std::vector<ULONG> rowPixels(HWND client, LONG row, LONG first, LONG last)
{
    std::vector<ULONG> pixels;
    // The y axis points up, so row 0 lies directly below textTop. With textTop 400 and lineHeight
    // 16, row 1 covers y 368 to 383.
    LONG bottom = layout.textTop - (row + 1) * layout.lineHeight;
    for (LONG y = bottom; y < bottom + layout.lineHeight; ++y)
        for (LONG x = first * layout.charWidth; x < last * layout.charWidth; ++x) {
            ULONG value = 0;
            pmtestQueryPixel(client, x, y, &value);
            pixels.push_back(value);
        }
    return pixels;
}

TEST_F(ClientTest, MarkedLinesShowTheMarkAndItalicsOnlyInTheComposite)
{
    // Both lines only in File A: the same colours in the composite and in
    // File A's view.
    compare("marked line\nplain line\n", "other\n");
    sizeClient(640, 480);
    repaint();
    std::vector<ULONG> markUpright = rowPixels(client, 0, 0, 1);
    // The 11 characters of "marked line" fill columns 2 to 12, after the mark and the separator.
    std::vector<ULONG> textUpright = rowPixels(client, 0, 2, 13);
    std::vector<ULONG> plainRow = rowPixels(client, 1, 0, 13);
    // The flag and the count are set by hand, so both have to be changed together to describe one
    // marked line.
    markFlag[1] = -1;
    markedCount = 1;
    repaint();
    EXPECT_NE(rowPixels(client, 0, 0, 1), markUpright) << "the mark column shows *";
    EXPECT_NE(rowPixels(client, 0, 2, 13), textUpright) << "the text is in italics";
    EXPECT_EQ(rowPixels(client, 1, 0, 13), plainRow) << "an unmarked line stays upright";
    // No repaint() follows, so the change of view has to bring the new pixels itself.
    command(CMD_SHOW_FILE_A);
    EXPECT_EQ(rowPixels(client, 0, 0, 1), markUpright) << "no mark in File A's view";
    EXPECT_EQ(rowPixels(client, 0, 2, 13), textUpright) << "upright in File A's view";
}
