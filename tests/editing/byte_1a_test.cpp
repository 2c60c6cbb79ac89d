// A 0x1A inside a line is an ordinary character of that line all the way
// through the composite: the text after it is drawn, and copy (Velk's bytes
// and the text for other programs), save and paste keep it byte for byte.
// Only a 0x1A that is a file's very last byte ends the file's text. A pasted
// last line without a line feed ends where the pasted text ends: nothing
// after it is shown, copied or saved.
#include "tests/editing/editfixture.h"

#include "editing/editing.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "resources/ids.h"
#include "window/window.h"

namespace {

// File A's middle line holds a 0x1A and its last line, which holds one
// too, has no line feed. File B's last line ends with a 0x1A that is its
// own: the file's very last byte, after it, ends the text.
const std::string fileA = "top\nab\x1A"
                          "cd\nlast\x1A"
                          "tail";
const std::string fileB = "top\nx\x1A\x1A";
// The composite: "top", File A's two lines, File B's line; "last\x1Atail"
// gets the line feed it lacks because another line follows it.
const std::string compositeText = "top\nab\x1A"
                                  "cd\nlast\x1A"
                                  "tail\nx\x1A";
const std::vector<std::string> compositeLineTexts = {"top\n",
                                                     "ab\x1A"
                                                     "cd\n",
                                                     "last\x1A"
                                                     "tail",
                                                     "x\x1A"};

class Byte1ATest : public EditTest {
  protected:
    // The text part of the line's display text (after the mark and the
    // separator column; line numbers are off by default).
    std::string shownText(LONG line)
    {
        LONG fore, back;
        LONG bytes = formatLine(line, 1, &fore, &back);
        return bytes >= 2 ? std::string(lineBuffer + 2, (size_t)(bytes - 2)) : std::string();
    }
    std::string saveComposite()
    {
        saveAnswer = tempDir + "/saved.txt";
        command(CMD_SAVE_COMPOSITE);
        EXPECT_TRUE(boxesSeen.empty());
        return readFile(saveAnswer);
    }
    // Checks that composite row `row` (0 = top) shows `text` (its bytes
    // without the line feed): formatted in full, ink in the columns after
    // its first 0x1A, and none in the columns after its end.
    void expectDrawnInFull(LONG row, const std::string &text)
    {
        LONG line = lineAtRow(row + 1);
        EXPECT_EQ(shownText(line), text);
        ULONG back = rgb(settings.colour[backSlot[line]]);
        LONG width = layout.charWidth;
        LONG first = 2 + (LONG)text.find('\x1A') + 1, end = 2 + (LONG)text.size();
        if (first < end) {
            EXPECT_TRUE(rowHasOtherThan(row, first * width, end * width, back)) << "the text after the 0x1A";
        }
        EXPECT_FALSE(rowHasOtherThan(row, end * width + 1, (end + 4) * width, back))
            << "nothing after the end";
    }
};

} // namespace

TEST_F(Byte1ATest, LinesAreLoadedAndDrawnInFull)
{
    compare(fileA, fileB);
    EXPECT_EQ(compositeTexts(), compositeLineTexts);
    sizeClient(640, 480);
    repaint();
    for (LONG row = 0; row < (LONG)compositeLineTexts.size(); ++row) {
        SCOPED_TRACE(row);
        std::string text = compositeLineTexts[row];
        if (!text.empty() && text.back() == '\n') text.pop_back();
        expectDrawnInFull(row, text);
    }
}

TEST_F(Byte1ATest, CopySaveAndPasteKeepEveryByte)
{
    compare(fileA, fileB);
    command(CMD_MARK_ALL);
    command(CMD_COPY);
    EXPECT_EQ(clipboardVelkBytes(), compositeText);
    EXPECT_EQ(clipboardText(), compositeText); // 0x1A is ASCII: the same in UTF-8
    command(CMD_UNMARK_ALL);
    EXPECT_EQ(saveComposite(), compositeText);

    // Cut everything and paste it back: the same lines, the last one ending
    // at the pasted text's end, and the same bytes saved.
    command(CMD_MARK_ALL);
    command(CMD_CUT);
    ASSERT_EQ(lineCount[VIEW_COMPOSITE], 0);
    LONG entries = entryCount;
    command(CMD_PASTE);
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"top\n",
                                                          "ab\x1A"
                                                          "cd\n",
                                                          "last\x1A"
                                                          "tail\n",
                                                          "x\x1A"}));
    ASSERT_EQ(entryCount - entries, 4);
    EXPECT_EQ(std::string((const char *)lineBytes(entries), (const char *)lineBytesEnd(entryCount - 1)),
              compositeText);
    EXPECT_EQ(saveComposite(), compositeText);

    // The pasted last line alone: its bytes and nothing after them.
    markFlag[entryCount - 1] = -1;
    markedCount = 1;
    command(CMD_COPY);
    EXPECT_EQ(clipboardVelkBytes(), "x\x1A");
}

// Text from another program whose last line has no line feed and holds a
// 0x1A, pasted among lines and at the end of the composite.
TEST_F(Byte1ATest, PastedLastLineWithoutLineFeedEndsAtTheTextsEnd)
{
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line", "p\x1Aq", {"p\x1Aq"}},
        {"two lines", "one\x1A\ntwo\x1A", {"one\x1A\n", "two\x1A"}},
        {"a lone 0x1A", "\x1A", {"\x1A"}},
        {"0x1A at both ends", "\x1A\x1Amid\x1A\x1A", {"\x1A\x1Amid\x1A\x1A"}},
    };
    for (const Case &c : cases) {
        for (LONG cursorRow : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (cursorRow == 1 ? ", among lines" : ", at the end"));
            compare("a\nb\n", "a\nb\n");
            sizeClient(640, 480);
            cursorTo(cursorRow);
            LONG entries = entryCount;
            setClipboardText(c.text);
            command(CMD_PASTE);
            ASSERT_EQ(entryCount - entries, (LONG)c.lines.size());
            for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lineText(entries + (LONG)i), c.lines[i]);
            EXPECT_EQ(
                std::string((const char *)lineBytes(entries), (const char *)lineBytesEnd(entryCount - 1)),
                c.text);

            repaint();
            LONG lastRow = cursorRow + (LONG)c.lines.size() - 1; // 0-based row of the last pasted line
            expectDrawnInFull(lastRow, c.lines.back());

            std::string saved = cursorRow == 1 ? "a\n" + c.text + "\nb\n" : "a\nb\n" + c.text;
            EXPECT_EQ(saveComposite(), saved);

            command(CMD_MARK_ALL);
            command(CMD_COPY);
            EXPECT_EQ(clipboardVelkBytes(), saved);
            command(CMD_UNMARK_ALL);
            for (LONG entry = entries; entry < entryCount; ++entry) markFlag[entry] = -1;
            markedCount = entryCount - entries;
            command(CMD_COPY);
            EXPECT_EQ(clipboardVelkBytes(), c.text);
            EXPECT_EQ(clipboardText(), c.text);
        }
    }
}
