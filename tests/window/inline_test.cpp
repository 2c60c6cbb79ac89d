// Changed characters inside lines on screen: the shaded runs read from the
// pixels in the composite and the file views, the Options menu switch and
// the profile key that keeps it.
#include "tests/window/clientfixture.h"

#include <string>

#include "engine/inline.h"
#include "engine/inlineoption.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "platform/system/prf.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "window/window.h"

class InlineTest : public ClientTest {
  protected:
    void SetUp() override
    {
        changesInsideLines = 1;
        ClientTest::SetUp();
    }
    void TearDown() override
    {
        ClientTest::TearDown();
        changesInsideLines = 1;
    }
    // The shade the changed runs of a line are drawn on.
    ULONG shadeOf(LONG line)
    {
        return changedShade(rgb(settings.colour[backSlot[line]]), rgb(settings.colour[foreSlot[line]]));
    }
    // One character per display column of the row: '#' where the shade
    // fills most of the column's cell, '.' elsewhere. (The edges of glyphs
    // may blend to the shade's colour here and there; a filled cell has it
    // nearly everywhere.)
    std::string shadedColumns(LONG row, ULONG shade, LONG columns)
    {
        std::string out;
        for (LONG c = 0; c < columns; ++c) {
            LONG found = 0, all = 0;
            for (LONG y = rowBottom(row); y <= rowTop(row); ++y)
                for (LONG x = c * layout.charWidth; x < (c + 1) * layout.charWidth; ++x, ++all)
                    found += pixel(x, y) == shade;
            out += 2 * found > all ? '#' : '.';
        }
        return out;
    }
};

TEST_F(InlineTest, TheShadeDiffersFromEveryBackground)
{
    static const LONG colours[] = {CLR_WHITE,     CLR_BLACK,    CLR_BLUE,    CLR_RED,
                                   CLR_PINK,      CLR_GREEN,    CLR_CYAN,    CLR_YELLOW,
                                   CLR_DARKGRAY,  CLR_DARKBLUE, CLR_DARKRED, CLR_DARKPINK,
                                   CLR_DARKGREEN, CLR_DARKCYAN, CLR_BROWN,   CLR_PALEGRAY};
    for (LONG back : colours)
        for (LONG fore : colours)
            EXPECT_NE(changedShade(rgb(back), rgb(fore)), rgb(back)) << back << " text " << fore;
}

TEST_F(InlineTest, ChangedRunsShowOnAStrongerShadeInEveryView)
{
    compare("keep\nalpha beta gamma\nkeep too\n", "keep\nalpha BETA gamma\nkeep too\n");
    sizeForPage(10, 40);
    repaint();
    // Composite: keep, the File A line, the File B line, keep too.
    LONG lineA = 2, lineB = lineCount[0] + 2;
    ASSERT_EQ(compositeNext[compositeNext[0]], lineA);
    ASSERT_EQ(compositeNext[lineA], lineB);
    ASSERT_NE(shadeOf(lineA), rgb(settings.colour[backSlot[lineA]]));
    // Blanks are ignored (the default): the one between the words is
    // never marked, the changed word is marked whole.
    const std::string expected = "........####......";
    EXPECT_EQ(shadedColumns(1, shadeOf(lineA), 18), expected);
    EXPECT_EQ(shadedColumns(2, shadeOf(lineB), 18), expected);
    EXPECT_EQ(shadedColumns(0, shadeOf(lineA), 18), std::string(18, '.')) << "a matched line";
    // The plain background stays where nothing changed.
    EXPECT_EQ(pixel(layout.textWidth - 2, rowBottom(1) + 1), rgb(settings.colour[backSlot[lineA]]));

    command(CMD_SHOW_FILE_A);
    repaint();
    EXPECT_EQ(shadedColumns(1, shadeOf(lineA), 18), expected);
    command(CMD_SHOW_FILE_B);
    repaint();
    EXPECT_EQ(shadedColumns(1, shadeOf(lineB), 18), expected);
}

TEST_F(InlineTest, RunsFollowTabsLineNumbersAndTheHorizontalScroll)
{
    settings.ignoreAllBlanks = 0;
    settings.tabWidth = 4;
    compare("keep\n\tvalue = 1;\nkeep too\n", "keep\n\tvalue = 22;\nkeep too\n");
    sizeForPage(10, 40);
    repaint();
    LONG lineA = 2;
    // Two fixed columns, four blanks for the tab, then "value = 1;".
    EXPECT_EQ(shadedColumns(1, shadeOf(lineA), 18), "..............#...");
    settings.showLineNumbers = 1;
    repaint();
    EXPECT_EQ(shadedColumns(1, shadeOf(lineA), 23), "...................#...");
    settings.showLineNumbers = 0;
    position.leftColumn = 4;
    repaint();
    EXPECT_EQ(shadedColumns(1, shadeOf(lineA), 18), "...........#......");
    EXPECT_EQ(shadedColumns(2, shadeOf(lineCount[0] + 2), 18), "...........##.....");
}

TEST_F(InlineTest, TheMenuItemSwitchesTheMarksAndTheProfileKeepsIt)
{
    EXPECT_EQ(itemAttr(CMD_CHANGES_INSIDE, MIA_CHECKED), MIA_CHECKED) << "on by default";
    compare("keep\nalpha beta gamma\nkeep too\n", "keep\nalpha BETA gamma\nkeep too\n");
    sizeForPage(10, 40);
    repaint();
    ULONG shade = shadeOf(2);
    ASSERT_NE(shadedColumns(1, shade, 18).find('#'), std::string::npos);

    // Alt+G sends the command.
    const ACCELTABLE *keys = findAccelResource(ID_VELK);
    bool found = false;
    for (ULONG k = 0; k < keys->cAccel; ++k)
        found |= keys->aaccel[k].fs == (AF_CHAR | AF_ALT) && keys->aaccel[k].key == 'g' &&
                 keys->aaccel[k].cmd == CMD_CHANGES_INSIDE;
    EXPECT_TRUE(found);
    command(CMD_CHANGES_INSIDE);
    EXPECT_EQ(changesInsideLines, 0);
    EXPECT_EQ(itemAttr(CMD_CHANGES_INSIDE, MIA_CHECKED), 0);
    repaint();
    EXPECT_EQ(shadedColumns(1, shade, 18), std::string(18, '.'));

    // Saved beside the record, which stays 116 bytes.
    WinSendMsg(client, WM_SAVEAPPLICATION, 0, 0);
    ULONG size = 0;
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, &size));
    EXPECT_EQ(size, (ULONG)SETTINGS_SIZE);
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, SETTINGS_APPLICATION, INLINE_OPTION_KEY, &size));
    EXPECT_EQ(size, 2u);
    changesInsideLines = 1;
    loadInlineOption();
    EXPECT_EQ(changesInsideLines, 0);

    // A window made with the switch off shows it unchecked; on again marks.
    WinDestroyWindow(frame);
    createWindow();
    EXPECT_EQ(itemAttr(CMD_CHANGES_INSIDE, MIA_CHECKED), 0);
    compare("keep\nalpha beta gamma\nkeep too\n", "keep\nalpha BETA gamma\nkeep too\n");
    sizeForPage(10, 40);
    command(CMD_CHANGES_INSIDE);
    EXPECT_EQ(itemAttr(CMD_CHANGES_INSIDE, MIA_CHECKED), MIA_CHECKED);
    repaint();
    EXPECT_EQ(shadedColumns(1, shade, 18), "........####......");
}

TEST_F(InlineTest, AnUnusableStoredSwitchKeepsTheDefault)
{
    for (const std::string &stored :
         {std::string("\x02\x00", 2), std::string("\x01", 1), std::string("\x00\x00\x00", 3)}) {
        ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, INLINE_OPTION_KEY,
                                        stored.data(), (ULONG)stored.size()));
        changesInsideLines = 1;
        loadInlineOption();
        EXPECT_EQ(changesInsideLines, 1) << stored.size();
    }
}
