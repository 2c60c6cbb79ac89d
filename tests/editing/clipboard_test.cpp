// Copy, Cut and Paste over the desktop clipboard: how pasted text is split
// into lines and where they go, Velk's bytes coming back exactly, text for
// other programs as UTF-8, lines without a line feed of their own, and the
// line table's limit.
#include "tests/editing/editfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

#include "editing/editing.h"
#include "engine/linetable.h"
#include "engine/pastedtext.h"
#include "engine/tablememory.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "window/window.h"

class ClipboardTest : public EditTest {};

TEST_F(ClipboardTest, PasteSplitsAfterEachLineFeedAfterTheCursorLine)
{
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF ends", "abc\r\ndef\r\n", {"abc\r\n", "def\r\n"}},
        {"no line feed", "lonely", {"lonely"}},
        {"last line without", "one\ntwo", {"one\n", "two"}},
        {"lone CR stays inside", "a\rb\n", {"a\rb\n"}},
        {"empty lines", "\n\n", {"\n", "\n"}},
        {"empty text", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare("a1\na2\na3\n", "a1\na2\na3\n");
        sizeForPage(10, 40);
        cursorTo(2);
        LONG cursorLine = lineAtRow(2);
        LONG entries = entryCount, size = textSize, count = lineCount[VIEW_COMPOSITE];
        setClipboardText(c.text);
        command(CMD_PASTE);

        std::vector<std::string> expected = {"a1\n", "a2\n"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("a3\n");
        EXPECT_EQ(compositeTexts(), expected);
        LONG added = (LONG)c.lines.size();
        EXPECT_EQ(entryCount, entries + added);
        EXPECT_EQ(lineCount[VIEW_COMPOSITE], count + added);
        EXPECT_EQ(textSize, size + (LONG)c.text.size() + 1);
        EXPECT_EQ(position.cursorRow, 2);
        EXPECT_EQ(lineAtRow(2), cursorLine);
        EXPECT_TRUE(compositeEdited);
        EXPECT_EQ(windowText(hwndTitle), "Composite (EDITED)");
        // New entries in paste order, unmatched on the matched background,
        // unmarked, covering the pasted text end to end and nothing after it.
        for (LONG i = 0; i < added; ++i) {
            LONG entry = entries + i;
            EXPECT_EQ(lineAtRow(3 + i), entry);
            EXPECT_EQ(foreSlot[entry], SLOT_UNMATCHED);
            EXPECT_EQ(backSlot[entry], SLOT_MATCHED_BACK);
            EXPECT_EQ(markFlag[entry], 0);
        }
        if (added) {
            EXPECT_EQ(std::string((const char *)lineBytes(entries),
                                  (const char *)lineBytesEnd(entries + added - 1)),
                      c.text);
        }
    }
}

TEST_F(ClipboardTest, PastedLinesShowNumberZeroAndTheirColours)
{
    compare("a1\n", "a1\n");
    settings.showLineNumbers = 1;
    setClipboardText("new\n");
    command(CMD_PASTE);
    LONG pasted = lineAtRow(2);
    LONG foreground, background;
    LONG length = formatLine(pasted, 1, &foreground, &background);
    EXPECT_EQ(std::string(lineBuffer, 6), "    0 ");
    EXPECT_EQ(std::string(lineBuffer + 7, length - 7), "new");
    EXPECT_EQ(foreground, settings.colour[SLOT_UNMATCHED]);
    EXPECT_EQ(background, settings.colour[SLOT_MATCHED_BACK]);
}

TEST_F(ClipboardTest, PasteIntoAnEmptyCompositeStartsIt)
{
    compare("a\nb\n", "a\nb\n");
    command(CMD_MARK_ALL);
    command(CMD_DELETE);
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], 0);
    ASSERT_EQ(position.cursorRow, 0);
    setClipboardText("x\ny\n");
    command(CMD_PASTE);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"x\n", "y\n"}));
    EXPECT_EQ(position.topLine, compositeNext[0]);
    EXPECT_EQ(position.topRow, 1);
    EXPECT_EQ(position.cursorRow, 1);
}

TEST_F(ClipboardTest, TwoPastesWithoutMovingPutTheSecondNextToTheCursorLine)
{
    compare("a\nb\n", "a\nb\n");
    setClipboardText("first\n");
    command(CMD_PASTE);
    setClipboardText("second\n");
    command(CMD_PASTE);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"a\n", "second\n", "first\n", "b\n"}));
}

// A line without its own line feed followed by another copied line gets one
// written after it, so the clipboard holds the two lines, not one joined
// line; the last line copied keeps having none.
TEST_F(ClipboardTest, CopyWritesEachLineWholeAndNeverJoinsTwo)
{
    struct Case {
        const char *name;
        std::string textA, textB;
        std::vector<LONG> marked;
        std::string copied;
    } cases[] = {
        {"File A's last line then File B's", "a1\nlast A", "b1\r\nb2", {2, 4}, "last A\nb2"},
        {"mixed ends kept", "x\r\n\ty\n", "q\n", {1, 2, 3}, "x\r\n\ty\nq\n"},
        {"unmarked lines left out", "a\nb\nc\n", "a\nb\nc\n", {1, 3}, "a\nc\n"},
        {"nothing marked", "a\n", "a\n", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        compare(c.textA, c.textB);
        markPositions(c.marked);
        std::vector<LONG> before = compositeLines();
        command(CMD_COPY);
        EXPECT_EQ(clipboardVelkBytes(), c.copied);
        EXPECT_EQ(clipboardText(), c.copied);
        EXPECT_EQ(compositeLines(), before);
        EXPECT_FALSE(compositeEdited);
    }
}

TEST_F(ClipboardTest, VelkBytesPasteBackExactlyAndOtherProgramsGetUtf8)
{
    // Tabs, a CR LF, a byte that is not UTF-8 (0xB3) and UTF-8 text.
    const std::string textA = "\tone\r\n\xB3 two\ncaf\xC3\xA9\n";
    compare(textA, textA);
    command(CMD_MARK_ALL);
    command(CMD_COPY);
    EXPECT_EQ(clipboardVelkBytes(), textA);
    // What another program reads: UTF-8, the odd byte as its display glyph.
    EXPECT_EQ(clipboardText(), "\tone\r\n\xE2\x94\x82 two\ncaf\xC3\xA9\n");

    command(CMD_UNMARK_ALL);
    LONG entries = entryCount;
    command(CMD_PASTE);
    std::string pasted;
    for (LONG entry = entries; entry < entryCount; ++entry) pasted += lineText(entry);
    EXPECT_EQ(pasted, textA);
    EXPECT_EQ(entryCount - entries, 3);
}

// A NUL byte inside a line neither ends the copied text nor the pasted one.
TEST_F(ClipboardTest, NulBytesInLinesSurviveCopyAndPaste)
{
    const std::string textA = std::string("be\0fore\n", 8) + "after\n";
    compare(textA, textA);
    command(CMD_MARK_ALL);
    command(CMD_CUT);
    EXPECT_EQ(clipboardVelkBytes(), textA);
    command(CMD_PASTE);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{std::string("be\0fore\n", 8), "after\n"}));
}

TEST_F(ClipboardTest, TextFromAnotherProgramPastesAsUtf8)
{
    compare("a\n", "a\n");
    setClipboardText("gr\xC3\xBC\xC3\x9F"
                     "e\n");
    command(CMD_PASTE);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"a\n", "gr\xC3\xBC\xC3\x9F"
                                                                 "e\n"}));
}

TEST_F(ClipboardTest, CutOfEveryLinePutsAllOnTheClipboardAndEmptiesTheComposite)
{
    compare("one\ntwo", "one\nthree\n");
    std::string all;
    for (const std::string &text : compositeTexts()) all += text;
    command(CMD_MARK_ALL);
    command(CMD_CUT);
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], 0);
    EXPECT_TRUE(compositeEdited);
    // "two" had no line feed of its own and "three" followed it.
    EXPECT_EQ(clipboardVelkBytes(), "one\ntwo\nthree\n");
    EXPECT_EQ(all, "one\ntwothree\n"); // the stored lines, put end to end
}

TEST_F(ClipboardTest, APastePastEntry65535GrowsTheTableAndSaves)
{
    // 65533 lines, then pastes that take the table past its old limit of
    // 65536 entries, by a few lines and by a hundred thousand.
    compare(numberedLines("a", 32767), numberedLines("b", 32766));
    ASSERT_EQ(entryCount, 65534);
    std::vector<LONG> before = compositeLines();
    setClipboardText("1\n2\n3\n");
    command(CMD_PASTE);
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_EQ(entryCount, 65537);
    EXPECT_EQ(lineText(65536), "3\n");
    std::string many;
    for (int i = 0; i < 100000; i++) many += "p" + std::to_string(i) + "\n";
    setClipboardText(many);
    command(CMD_PASTE);
    EXPECT_TRUE(boxesSeen.empty());
    ASSERT_EQ(entryCount, 165537);
    EXPECT_EQ(lineText(165536), "p99999\n");
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], (LONG)before.size() + 100003);
    // Saved in composite order: the second paste went in front of the first.
    std::string expected;
    for (LONG x : compositeLines()) expected += lineText(x);
    EXPECT_NE(expected.find(many + "1\n2\n3\n"), std::string::npos);
    saveAnswer = tempDir + "/saved.txt";
    command(CMD_SAVE_COMPOSITE);
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_EQ(readFile(saveAnswer), expected);
}

TEST_F(ClipboardTest, APasteThatMemoryRefusesChangesNothingAndSaysWhy)
{
    compare("one\ntwo\n", "one\nthree\n");
    std::vector<LONG> before = compositeLines();
    std::size_t size = textSize;
    LONG entries = entryCount;
    tableMemoryLimit = 1000;
    setClipboardText(std::string(5000, 'x') + "\n");
    command(CMD_PASTE);
    tableMemoryLimit = 0;
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].text, "Can not allocate memory");
    EXPECT_EQ(boxesSeen[0].caption, "Problem");
    EXPECT_EQ(compositeLines(), before);
    EXPECT_EQ(entryCount, entries);
    EXPECT_EQ(textSize, size);
    EXPECT_EQ(pastedTextBytes(), 0u);
    EXPECT_FALSE(compositeEdited);
}

// A reorder drops the pasted lines from the composite; their entries, marks
// and text go too, so repeated paste and reorder never grow the line table
// and markedCount counts only lines that are still there.
TEST_F(ClipboardTest, AReorderDropsPastedLinesTheirMarksAndTheirText)
{
    compare(numberedLines("a", 32767), numberedLines("b", 32766));
    ASSERT_EQ(entryCount, 65534);
    std::size_t size = textSize;
    boxAnswer = MBID_YES; // discard the edited composite when asked
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        setClipboardText("1\n2");
        command(CMD_PASTE);
        ASSERT_EQ(entryCount, 65536);
        EXPECT_EQ(pastedTextBytes(), 3u);
        // Mark one file line and one pasted line.
        markFlag[1] = -1;
        markFlag[65535] = -1;
        markedCount = 2;

        command(CMD_INTERLEAVE);
        runPending(STAGE_ORDER);
        EXPECT_EQ(entryCount, 65534);
        EXPECT_EQ(lineCount[VIEW_COMPOSITE], 65533);
        EXPECT_EQ(markedCount, 1);
        EXPECT_EQ(pastedTextBytes(), 0u);
        EXPECT_EQ(textSize, size);
        markFlag[1] = 0;
        markedCount = 0;
    }
    EXPECT_TRUE(std::none_of(boxesSeen.begin(), boxesSeen.end(), [](const MessageBoxSeen &box) {
        return box.caption == "Problem";
    })) << "a paste was refused";
}

// A new match or load gives back the blocks of every paste.
TEST_F(ClipboardTest, ARematchGivesBackEveryPastedBlock)
{
    compare("one\ntwo\n", "one\nthree\n");
    setClipboardText("x\n");
    command(CMD_PASTE);
    setClipboardText("y\n");
    command(CMD_PASTE);
    EXPECT_EQ(pastedTextBytes(), 4u);
    boxAnswer = MBID_YES;
    command(CMD_CASE_SENSITIVE);
    runPending(STAGE_MATCH);
    EXPECT_EQ(pastedTextBytes(), 0u);
    EXPECT_EQ(entryCount, totalLines + 1);
}

// A composite of 80,000 lines, past the old 65,536 entries: Mark all and
// Cut take every line to the clipboard and empty the composite, Undo brings
// them back marked, a paste of that text after the last line takes the
// table past entry 65,535 again, and the save writes the composite twice.
TEST_F(ClipboardTest, MarkAllCutUndoPasteAndSaveAtEightyThousandLines)
{
    compare(numberedLines("a", 40000), numberedLines("b", 40000));
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], 80000);
    std::string whole;
    for (LONG x : compositeLines()) whole += lineText(x);

    command(CMD_MARK_ALL);
    EXPECT_EQ(markedCount, 80000);
    command(CMD_CUT);
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_EQ(clipboardVelkBytes(), whole);
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], 0);
    EXPECT_EQ(compositeNext[0], 0);

    command(CMD_UNDO);
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], 80000);
    EXPECT_EQ(markedCount, 80000);
    std::string back;
    for (LONG x : compositeLines()) back += lineText(x);
    EXPECT_EQ(back, whole);
    command(CMD_UNMARK_ALL);
    EXPECT_EQ(markedCount, 0);

    // The cursor on the last line; the clipboard's copy goes after it.
    WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_CTRL), MPFROM2SHORT(0, VK_END));
    process();
    ASSERT_EQ(position.cursorRow, 80000);
    LONG entries = entryCount;
    command(CMD_PASTE);
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_EQ(entryCount, entries + 80000);
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], 160000);
    EXPECT_EQ(lineText(entryCount - 1), "b40000\n");

    saveAnswer = tempDir + "/saved.txt";
    command(CMD_SAVE_COMPOSITE);
    EXPECT_TRUE(boxesSeen.empty());
    EXPECT_EQ(readFile(saveAnswer), whole + whole);
}
