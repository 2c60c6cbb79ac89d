// The editing keys as the user presses them: through the frame's accelerator
// table, in every view and state (nothing or some lines marked, no text or
// text on the clipboard). A key acts exactly when its Edit menu item is
// offered; otherwise the composite, its marks, the edited state and the
// clipboard stay as they were. Also the editing commands sent straight to
// the window outside the composite, and the key sequence that used to move
// the File A view past its end.
#include "tests/editing/editfixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <vector>

#include "editing/editing.h"
#include "engine/linetable.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/window.h"

namespace {

// Everything an editing command may change.
struct Snapshot {
    std::vector<LONG> lines, marked;
    LONG markedCount, lineCount, entryCount;
    BOOL edited;
    std::string title, clipboard, clipboardBytes;
    LONG topLine, topRow, cursorRow;

    bool operator==(const Snapshot &) const = default;
};

struct EditKey {
    const char *name;
    USHORT vk;
    char ch;
    USHORT fs;
    USHORT command;
};

const EditKey editKeys[] = {
    {"Shift+Delete", VK_DELETE, 0, KC_SHIFT, CMD_CUT},
    {"Ctrl+X", 0, 'x', KC_CTRL, CMD_CUT},
    {"Ctrl+Insert", VK_INSERT, 0, KC_CTRL, CMD_COPY},
    {"Ctrl+C", 0, 'c', KC_CTRL, CMD_COPY},
    {"Shift+Insert", VK_INSERT, 0, KC_SHIFT, CMD_PASTE},
    {"Ctrl+V", 0, 'v', KC_CTRL, CMD_PASTE},
    {"Alt+Delete", VK_DELETE, 0, KC_ALT, CMD_DELETE},
    {"Alt+M", 0, 'm', KC_ALT, CMD_MARK_ALL},
    {"Ctrl+A", 0, 'a', KC_CTRL, CMD_MARK_ALL},
    {"Alt+W", 0, 'w', KC_ALT, CMD_UNMARK_ALL},
    {"Delete", VK_DELETE, 0, 0, CMD_DELETE},
};

const char *const viewNames[] = {"File A", "File B", "composite"};

} // namespace

class KeysTest : public EditTest {
  protected:
    Snapshot snapshot()
    {
        Snapshot s;
        s.lines = compositeLines();
        s.marked = markedLines();
        s.markedCount = markedCount;
        s.lineCount = lineCount[VIEW_COMPOSITE];
        s.entryCount = entryCount;
        s.edited = compositeEdited;
        s.title = windowText(hwndTitle);
        s.clipboard = clipboardText();
        s.clipboardBytes = clipboardVelkBytes();
        s.topLine = position.topLine;
        s.topRow = position.topRow;
        s.cursorRow = position.cursorRow;
        return s;
    }
    void pressKey(USHORT vk, char ch, USHORT fs)
    {
        pmtestPressKey(client, vk, ch, fs);
        process();
    }
    void keys(USHORT vk, int times)
    {
        for (int i = 0; i < times; ++i) pmtestPressKey(client, vk, 0, 0);
        process();
    }
    // The view's position names the lines of its own rows: File A's row r
    // is line r, File B's is nA + r.
    void expectFileViewConsistent()
    {
        LONG first = currentView == VIEW_FILE_B ? lineCount[VIEW_FILE_A] : 0;
        EXPECT_EQ(position.topLine, first + position.topRow);
        EXPECT_GE(position.topRow, 1);
        EXPECT_LE(position.topRow, lineCount[currentView]);
        EXPECT_GE(position.cursorRow, position.topRow);
        EXPECT_LE(position.cursorRow, lineCount[currentView]);
    }
};

TEST_F(KeysTest, EachEditingKeyActsExactlyWhenItsMenuItemIsOffered)
{
    for (USHORT view = VIEW_FILE_A; view <= VIEW_COMPOSITE; ++view)
        for (bool someMarked : {false, true})
            for (bool clipText : {false, true})
                for (const EditKey &k : editKeys) {
                    std::string state =
                        std::string(viewNames[view]) + (someMarked ? ", 2 marked" : ", none marked") +
                        (clipText ? ", text on the clipboard" : ", empty clipboard") + ": " + k.name;
                    SCOPED_TRACE(state);
                    if (currentView != VIEW_COMPOSITE) command(CMD_SHOW_COMPOSITE);
                    compare("a1\na2\na3\na4\n", "b1\nb2\nb3\n");
                    sizeForPage(10, 40);
                    if (someMarked) { // the first two composite lines, with Space
                        key(VK_SPACE);
                        key(VK_DOWN);
                        key(VK_SPACE);
                        ASSERT_EQ(markedCount, 2);
                    }
                    if (clipText)
                        setClipboardText("kept\n");
                    else
                        QGuiApplication::clipboard()->clear();
                    if (view != VIEW_COMPOSITE) command(CMD_SHOW_FILE_A + view);
                    ASSERT_EQ(currentView, view);
                    Snapshot before = snapshot();

                    pressKey(k.vk, k.ch, k.fs);

                    Snapshot after = snapshot();
                    bool inComposite = view == VIEW_COMPOSITE;
                    bool offered = inComposite;
                    if (k.command == CMD_CUT || k.command == CMD_COPY || k.command == CMD_DELETE)
                        offered = inComposite && someMarked;
                    if (k.command == CMD_PASTE) offered = inComposite && clipText;
                    if (!offered) {
                        EXPECT_TRUE(after == before) << "the key changed something";
                        EXPECT_EQ(after.clipboard, clipText ? "kept\n" : "");
                        continue;
                    }
                    // Offered: the command did its work.
                    switch (k.command) {
                    case CMD_CUT:
                        EXPECT_EQ(after.clipboard, "a1\na2\n");
                        EXPECT_EQ(after.lineCount, 5);
                        EXPECT_TRUE(after.edited);
                        break;
                    case CMD_COPY:
                        EXPECT_EQ(after.clipboard, "a1\na2\n");
                        EXPECT_EQ(after.lines, before.lines);
                        EXPECT_EQ(after.marked, before.marked);
                        EXPECT_FALSE(after.edited);
                        break;
                    case CMD_PASTE:
                        EXPECT_EQ(after.lineCount, 8);
                        EXPECT_EQ(after.entryCount, before.entryCount + 1);
                        EXPECT_TRUE(after.edited);
                        EXPECT_EQ(after.clipboard, "kept\n");
                        break;
                    case CMD_DELETE:
                        EXPECT_EQ(after.lineCount, 5);
                        EXPECT_TRUE(after.edited);
                        EXPECT_EQ(after.clipboard, before.clipboard);
                        break;
                    case CMD_MARK_ALL: EXPECT_EQ(after.markedCount, 7); break;
                    case CMD_UNMARK_ALL: EXPECT_EQ(after.markedCount, 0); break;
                    }
                    if (k.command == CMD_MARK_ALL || k.command == CMD_UNMARK_ALL) {
                        EXPECT_EQ(after.lines, before.lines);
                        EXPECT_FALSE(after.edited);
                        EXPECT_EQ(after.clipboard, before.clipboard);
                    }
                }
}

TEST_F(KeysTest, EditingCommandsSentOutsideTheCompositeDoNothing)
{
    // Not through the menu or a key: straight to the window, and to the
    // operations themselves.
    compare(numberedLines("a", 30), numberedLines("b", 5));
    sizeForPage(10, 40);
    setClipboardText("kept\n");
    command(CMD_MARK_ALL);
    key(VK_SPACE); // the first line unmarked again
    for (USHORT view : {VIEW_FILE_A, VIEW_FILE_B}) {
        SCOPED_TRACE(viewNames[view]);
        command(CMD_SHOW_FILE_A + view);
        key(VK_PAGEDOWN);
        key(VK_PAGEDOWN);
        Snapshot before = snapshot();
        for (USHORT id : {CMD_CUT, CMD_COPY, CMD_PASTE, CMD_DELETE, CMD_MARK_ALL, CMD_UNMARK_ALL}) {
            command(id);
            EXPECT_TRUE(snapshot() == before) << "command " << id;
        }
        cutMarkedLines();
        copyMarkedLines();
        pasteClipboardText(position.topLine);
        deleteMarkedLines();
        markAllLines();
        unmarkAllLines();
        EXPECT_TRUE(snapshot() == before);
        expectFileViewConsistent();
    }
    // While a run is pending, in the composite too.
    command(CMD_SHOW_COMPOSITE);
    Snapshot before = snapshot();
    startComparison(STAGE_ORDER);
    deleteMarkedLines();
    pasteClipboardText(position.topLine);
    markAllLines();
    EXPECT_EQ(compositeLines(), before.lines);
    EXPECT_EQ(markedLines(), before.marked);
    EXPECT_FALSE(compositeEdited);
}

TEST_F(KeysTest, DeleteTypedInTheFileAViewLeavesItsPageOnItsOwnLines)
{
    // Everything marked but one line far down, File A shown and paged to its
    // end, then Alt+Delete typed at once after Alt+A: the delete used to walk
    // the composite with File A's position and put a line of the composite's
    // end at File A's top row, so that paging on drew entries past the line
    // table's last one.
    compare(numberedLines("a", 1000), numberedLines("b", 10));
    sizeForPage(40, 40);
    pressKey(0, 'a', KC_CTRL);
    ASSERT_EQ(markedCount, 1010);
    keys(VK_PAGEDOWN, 25);
    pressKey(VK_SPACE, 0, 0);
    ASSERT_EQ(markedCount, 1009);
    pressKey(0, 'a', KC_ALT);
    keys(VK_PAGEDOWN, 25);
    pressKey(VK_DELETE, 0, KC_ALT);
    // And typed so fast that Alt+Delete waits in the queue behind the view
    // switch: it meets the menu the switch left.
    pmtestPressKey(client, 0, 'c', KC_ALT);
    pmtestPressKey(client, 0, 'a', KC_ALT);
    pmtestPressKey(client, VK_DELETE, 0, KC_ALT);
    process();
    ASSERT_EQ(currentView, VIEW_FILE_A);
    EXPECT_EQ(lineCount[VIEW_COMPOSITE], 1010);
    EXPECT_EQ(markedCount, 1009);
    EXPECT_FALSE(compositeEdited);
    expectFileViewConsistent();
    keys(VK_PAGEDOWN, 25);
    repaint();
    expectFileViewConsistent();
    EXPECT_EQ(position.topRow, 1000 - 40 + 1);
}
