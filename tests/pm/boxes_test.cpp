// The message box and the file dialog as the user sees them (no test
// hooks): buttons give their answers, Help shows the box's panel and keeps
// the box open, F1 on a highlighted menu item shows that item's panel.
#include "pmtest_util.h"
#include "platform/system/utf8.h"
#include "resources/ids.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

// Clears the whole structure first, so the fields not set here are zero. The caller gives the
// instance back with WinDestroyHelpInstance.
HWND makeHelp()
{
    HELPINIT init;
    std::memset(&init, 0, sizeof init);
    init.cb = sizeof init;
    init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
    init.pszHelpWindowTitle = (PSZ) "Velk Help Window";
    init.pszHelpLibraryName = (PSZ) "velk.hlp";
    return WinCreateHelpInstance(testHab, &init);
}

// Compares the label without its '&' mnemonic marks, so "&Yes" is found as "Yes". text() returns a
// copy, so removing the marks leaves the button itself unchanged. Gives nullptr when no button
// matches.
QPushButton *buttonOf(QWidget *box, const QString &text)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
}

// Runs `act` on the modal window once it is up.
void whenModal(std::function<void(QWidget *)> act)
{
    // The zero timer fires only when events are next processed, which is inside the modal call
    // that follows. So whenModal must come before the blocking call, and each call serves one
    // modal window. `act` is copied into the timer's lambda, but what it captures by reference
    // must live until the modal call returns, as the locals of these tests do.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal) act(modal);
    });
}

TEST(MessageBox, ButtonsGiveTheirAnswers)
{
    struct Case {
        ULONG style;
        const char *press;
        ULONG answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, "OK", MBID_OK},
        {MB_YESNO | MB_ICONEXCLAMATION, "No", MBID_NO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, "Yes", MBID_YES},
        {MB_YESNOCANCEL | MB_ICONQUESTION, "Cancel", MBID_CANCEL},
    };
    for (const Case &c : cases) {
        // Set only when the named button exists, so a box that closed some other way with the same
        // answer does not pass for a click.
        bool found = false;
        whenModal([&](QWidget *box) {
            if (QPushButton *b = buttonOf(box, QString::fromLatin1(c.press))) {
                found = true;
                b->click();
            }
        });
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Text", "Title", IDW_PROBLEM, c.style), c.answer);
        EXPECT_TRUE(found) << c.press;
    }
}

TEST(MessageBox, EscapeCancelsWhereThereIsACancel)
{
    whenModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Save?", "Exit Velk", IDW_CLOSE_QUESTION,
                            MB_YESNOCANCEL | MB_ICONQUESTION | MB_HELP),
              (ULONG)MBID_CANCEL);
}

// The order inside the callback is the test: Help is clicked, then the panel and the box's
// visibility are read while the box should still be up, and only then does Yes end it.
TEST(MessageBox, HelpShowsTheBoxsPanelAndKeepsItOpen)
{
    HWND help = makeHelp();
    USHORT shown = 0;
    bool stillOpen = false;
    whenModal([&](QWidget *box) {
        buttonOf(box, QStringLiteral("Help"))->click();
        shown = pmtestHelpPanel(help);
        stillOpen = box->isVisible();
        buttonOf(box, QStringLiteral("Yes"))->click();
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Overwrite?", "Refresh Composite", IDW_RELOAD_QUESTION,
                            MB_YESNO | MB_ICONEXCLAMATION | MB_HELP),
              (ULONG)MBID_YES);
    EXPECT_EQ(shown, PANEL_RELOAD);
    EXPECT_TRUE(stillOpen);
    WinDestroyHelpInstance(help);
}

// Takes the first label that has text. A label showing only a picture has an empty text and is
// passed over.
QLabel *textLabel(QWidget *box)
{
    for (QLabel *l : box->findChildren<QLabel *>())
        if (!l->text().isEmpty()) return l;
    return nullptr;
}

// The problem box is wide enough for a file name: a long text breaks only
// between words or after a '/', and the box shows every line whole.
TEST(MessageBox, LongFileNamesBreakOnlyAtSlashesOrBlanks)
{
    // The built name is 368 characters long. The three messages come to 40, 389 and 425
    // characters, so the first meets the one-line check (below 60) and the other two the wrapping
    // check (above 300).
    std::string longName = "/tmp";
    for (int n = 0; n < 12; ++n) longName += "/directory-with-a-long-name-" + std::to_string(n);
    longName += "/file-name.txt";
    const std::string texts[] = {
        "Failed to open file: /tmp/short-name.txt",
        "Failed to open file: " + longName,
        "Can not find: " + longName + " and some more words after the name to wrap",
    };
    for (const std::string &text : texts) {
        QString shown;
        int labelWidth = 0, widest = 0, boxWidth = 0;
        // Everything is measured in the callback, while the box is up with its final layout; after
        // WinMessageBox returns only the copied numbers and text are used.
        whenModal([&](QWidget *box) {
            if (QLabel *label = textLabel(box)) {
                shown = label->text();
                labelWidth = label->width();
                // The breaks are real newlines in the label's text, so each line's width can be
                // measured in the label's own font and the widest compared with the label.
                for (const QString &line : shown.split('\n'))
                    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            }
            boxWidth = box->width();
            box->close();
        });
        WinMessageBox(HWND_DESKTOP, 0, text.c_str(), "Problem", IDW_PROBLEM, MB_OK | MB_ICONEXCLAMATION);
        ASSERT_FALSE(shown.isEmpty()) << text;
        // Each break stands after a '/' or in place of a blank.
        QString joined;
        QStringList lines = shown.split('\n');
        // Undoes the wrapping: a line ending in '/' is joined directly to the next, any other with
        // one blank. "a/" and "b" give "a/b", while "a" and "b" give "a b". A break in the middle
        // of a word would therefore add a blank, and the result would differ from the original
        // text.
        for (int i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            if (i + 1 < lines.size() && !lines[i].endsWith('/')) joined += ' ';
        }
        EXPECT_EQ(joined.toStdString(), text);
        EXPECT_GE(labelWidth, widest) << "a line is cut off";
        EXPECT_LE(boxWidth, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
        if (text.size() < 60) {
            EXPECT_EQ(lines.size(), 1) << "a short text wraps";
        }
        if (text.size() > 300) {
            EXPECT_GT(lines.size(), 1) << "the box is wider than the screen allows";
        }
    }
}

// A message box opens centred on its owner.
TEST(MessageBox, OpensCentredOnItsOwner)
{
    // The owner needs a window class of its own; its procedure passes every message to the default
    // one.
    ASSERT_TRUE(WinRegisterClass(
        testHab, "BoxOwner",
        [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT { return WinDefWindowProc(h, m, a, b); }, 0, 0));
    ULONG flags = FCF_TITLEBAR | FCF_MENU;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "BoxOwner", nullptr, 0, 0, ID_VELK, &client);
    WinSetWindowPos(frame, 0, 60, 80, 500, 400, SWP_MOVE | SWP_SIZE);
    // Lets the move and resize take effect before the owner's geometry is read.
    pmtestProcessEvents();
    // Only a starting value: the loop below replaces it with a visible QMainWindow, the last one
    // found if there are several.
    QWidget *owner = QApplication::activeWindow();
    QRect ownerGeometry, boxGeometry;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow *>(top)) owner = top;
    ASSERT_NE(owner, nullptr);
    ownerGeometry = owner->frameGeometry();
    whenModal([&](QWidget *box) {
        // Read before close(), while the box stands where it was opened.
        boxGeometry = box->frameGeometry();
        box->close();
    });
    WinMessageBox(HWND_DESKTOP, frame, "Do you want to save the changed composite?", "Exit Velk", 170,
                  MB_YESNOCANCEL | MB_ICONQUESTION | MB_HELP);
    // The centres may differ by up to 3 pixels in each direction.
    EXPECT_NEAR(boxGeometry.center().x(), ownerGeometry.center().x(), 3);
    EXPECT_NEAR(boxGeometry.center().y(), ownerGeometry.center().y(), 3);
    WinDestroyWindow(frame);
    pmtestProcessEvents();
}

TEST(FileDialog, SaveAsStartsFromTheGivenPathAndReturnsTheChoice)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velk-pm-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string start = (dir / "b.txt").string();
    HWND help = makeHelp();
    QString offered;
    bool hasHelp = false;
    USHORT shown = 0;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) return;
        // value(0) gives an empty string when nothing is selected, so a missing offer shows up as
        // a failed comparison below and not as an access past the list's end.
        offered = dialog->selectedFiles().value(0);
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            if (QPushButton *b = box->button(QDialogButtonBox::Help)) {
                hasHelp = true;
                // Help is clicked before a file is chosen, while the dialog is still open;
                // choosing and accepting afterwards shows that Help did not end it.
                b->click();
                shown = pmtestHelpPanel(help);
            }
        dialog->selectFile(QString::fromStdString((dir / "composite.txt").string()));
        // accept() is protected in QFileDialog, so it is called by its name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    fd.pszTitle = (PSZ) "Save composite";
    // szFullFile works in both directions: it holds the starting path on the way in and the chosen
    // path on the way out.
    std::strcpy(fd.szFullFile, start.c_str());
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd.szFullFile), (dir / "composite.txt").string());
    EXPECT_EQ(offered.toStdString(), start);
    EXPECT_TRUE(hasHelp);
    EXPECT_EQ(shown, PANEL_SAVE);

    whenModal([](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) dialog->reject();
    });
    // The first call left its choice in szFullFile, so the starting path is put back. The other
    // fields are reused as they are, and lReturn still holds DID_OK, so DID_CANCEL can only come
    // from this second call.
    std::strcpy(fd.szFullFile, start.c_str());
    WinFileDlg(HWND_DESKTOP, 0, &fd);
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    WinDestroyHelpInstance(help);
    std::filesystem::remove_all(dir);
}

// File names are bytes: a starting name that is not valid UTF-8, accepted as
// offered, comes back byte for byte; a name typed instead is encoded as the
// locale says (UTF-8).
TEST(FileDialog, AnOfferedNameComesBackByteForByteATypedOneInTheLocale)
{
    // A directory separate from the one of the save test, again with the process id in its name.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velk-pm-bytes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::string start;  // the last component of the offered name
        QString typed;      // typed over it; empty: accepted as offered
        std::string chosen; // the last component given back
    } cases[] = {
        {"caf\xE9.txt", QString(), "caf\xE9.txt"},
        {"\xFF\xFEodd\x80", QString(), "\xFF\xFEodd\x80"},
        {"caf\xC3\xA9.txt", QString(), "caf\xC3\xA9.txt"},
        {"caf\xE9.txt", QString::fromUtf8("typed-\xC3\xA9.txt"), "typed-\xC3\xA9.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        // Joined as plain bytes, so no conversion touches the name before the dialog gets it. In
        // "caf\xE9.txt" the byte E9 would begin a three-byte UTF-8 sequence, but '.' cannot
        // continue one, so the name is not valid UTF-8.
        const std::string start = dir.string() + "/" + c.start;
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog) return;
            // Without a typed name the selection is left untouched; selecting the name again from
            // here would pass it through a QString and no longer test the offered one.
            if (!c.typed.isEmpty()) dialog->selectFile(c.typed);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        FILEDLG fd;
        std::memset(&fd, 0, sizeof fd);
        fd.cbSize = sizeof fd;
        fd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
        std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", start.c_str());
        EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
        EXPECT_EQ(fd.lReturn, DID_OK);
        // Compared as byte strings, so a replacement character or a changed encoding in the
        // returned name fails the test.
        EXPECT_EQ(std::string(fd.szFullFile), dir.string() + "/" + c.chosen);
    }
    std::filesystem::remove_all(dir);
}

// Leaves every message to the default procedure. It serves the window classes of both the menu
// help test and the text decoding test.
MRESULT plainClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The help instance must be tied to the frame before F1 is pressed. Each case then finds the menu
// and the item through their "pmId" property, highlights the item, presses F1 and asks the help
// instance which panel it shows.
TEST(MenuHelp, F1OnAHighlightedItemShowsItsPanel)
{
    HWND help = makeHelp();
    ASSERT_TRUE(WinRegisterClass(testHab, "MenuHelpTest", plainClient, 0, 0));
    ULONG flags = FCF_STANDARD;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "MenuHelpTest", nullptr, 0, 0, ID_VELK, &client);
    WinAssociateHelpInstance(help, frame);
    pmtestProcessEvents();
    QMainWindow *main = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow *>(top)) main = qobject_cast<QMainWindow *>(top);
    ASSERT_NE(main, nullptr);
    struct Case {
        USHORT menu, item, panel;
    };
    // The first two items sit in the same menu but expect different panels, so the answer has to
    // depend on the highlighted item and not on the menu alone.
    const Case cases[] = {{IDM_OPTIONS, CMD_SET_TAB, PANEL_TAB},
                          {IDM_OPTIONS, CMD_IGNORE_ALL, PANEL_OPTIONS_MENU},
                          {IDM_FILE, CMD_SAVE_COMPOSITE, PANEL_SAVE},
                          {IDM_HELP, SC_HELPKEYS, PANEL_HELP_MENU}};
    for (const Case &c : cases) {
        QMenu *menu = nullptr;
        for (QAction *a : main->menuBar()->actions())
            if (a->property("pmId").toUInt() == c.menu) menu = a->menu();
        ASSERT_NE(menu, nullptr);
        // popup() returns at once, unlike exec(), so the test can go on to highlight an item and
        // send the key.
        menu->popup(QPoint(0, 0));
        for (QAction *a : menu->actions())
            if (a->property("pmId").toUInt() == c.item) menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_F1);
        EXPECT_EQ(pmtestHelpPanel(help), c.panel) << c.item;
        // Closed before the next case, so that one menu is open at a time.
        menu->hide();
    }
    WinDestroyWindow(frame);
    WinDestroyHelpInstance(help);
}

// The one rule by which text is drawn and a line's columns are counted:
// the edges of every lead byte's range, truncated sequences, and a sequence
// cut short by a line's end.
TEST(WindowText, CharacterBytesTakeExactlyWellFormedUtf8)
{
    // `available` is how many bytes may be looked at and `length` how many the character takes; a
    // length of 1 also stands for a byte that begins no complete, well-formed sequence. So E2 82
    // AC gives 3 when three bytes are available but 1 when only two are.
    struct Case {
        const char *bytes;
        LONG available;
        LONG length;
    };
    // Neighbouring rows stand on either side of a limit. E0 9F BF would encode U+07FF, which fits
    // in two bytes, while E0 A0 80 is U+0800, the first to need three. ED 9F BF is U+D7FF, and ED
    // A0 80 would be the first surrogate. Where 4 is available for three written bytes, the fourth
    // is the literal's terminating zero.
    const Case cases[] = {
        {"A", 1, 1},
        {"\xB3", 1, 1},     // a continuation byte alone
        {"\xC1\xBF", 2, 1}, // overlong two-byte form
        {"\xC2\x80", 2, 2},
        {"\xDF\xBF", 2, 2},
        {"\xC2\x80", 1, 1},     // not all of it available
        {"\xC3\x41", 2, 1},     // second byte does not continue
        {"\xE0\x9F\xBF", 3, 1}, // overlong three-byte form
        {"\xE0\xA0\x80", 3, 3},
        {"\xE2\x82\xAC", 3, 3},
        {"\xE2\x82\xAC", 2, 1},
        {"\xE2\x82\x0D", 4, 1}, // a line's end inside the sequence
        {"\xED\x9F\xBF", 3, 3},
        {"\xED\xA0\x80", 3, 1}, // a surrogate
        {"\xEF\xBF\xBF", 3, 3},
        {"\xF0\x8F\xBF\xBF", 4, 1}, // overlong four-byte form
        {"\xF0\x90\x80\x80", 4, 4},
        {"\xF4\x8F\xBF\xBF", 4, 4},
        {"\xF4\x90\x80\x80", 4, 1}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 4, 1},
        {"\xF0\x9F\x98\x0A", 4, 1}, // LF where the last byte belongs
    };
    for (const Case &c : cases)
        EXPECT_EQ(characterBytes((const UCHAR *)c.bytes, c.available), c.length)
            << testing::PrintToString(std::string(c.bytes)) << " available " << c.available;
}

TEST(WindowText, BytesAreDecodedAsUtf8ElseCodePage437)
{
    ASSERT_TRUE(WinRegisterClass(testHab, "TextTest", plainClient, 0, 0));
    HWND owner =
        WinCreateWindow(HWND_DESKTOP, "TextTest", "", 0, 0, 0, 100, 50, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND text =
        WinCreateWindow(owner, WC_STATIC, "", SS_TEXT, 0, 0, 100, 20, owner, HWND_TOP, 3, nullptr, nullptr);
    struct Case {
        const char *in, *out;
    };
    // Bytes that form no valid sequence are decoded one at a time. E0 80 41 gives alpha for E0, a
    // capital C with cedilla for 80, and then the plain letter A. Literals are split after a hex
    // escape where the next letter is itself a hex digit: "\xB3b" would otherwise be read as one
    // longer escape.
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // valid UTF-8 stays
        {"a\xB3"
         "b",
         "a\xE2\x94\x82"
         "b"}, // lone 0xB3: the separator glyph
        {"\xE0\x80\x41", "\xCE\xB1\xC3\x87"
                         "A"},                        // overlong: two glyphs, then A
        {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"}, // a surrogate is not UTF-8
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},     // four bytes
    };
    // What the static shows (its text reads back as the bytes it was given).
    QLabel *shown = nullptr;
    // The Qt widget behind a window handle is found by its "pmHwnd" property; the cast leaves
    // nullptr if that widget is not a label.
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->property("pmHwnd").toULongLong() == text) shown = qobject_cast<QLabel *>(widget);
    ASSERT_NE(shown, nullptr);
    for (const Case &c : cases) {
        WinSetWindowText(text, c.in);
        EXPECT_EQ(shown->text().toStdString(), c.out) << c.in;
    }
    WinDestroyWindow(owner);
}

// The colours most of an image shows: its background.
QRgb mostCommon(const QImage &image)
{
    // Counts pixels by colour with the alpha byte masked off, so the result can be compared
    // directly with a value such as 0x242424. The image must have at least one pixel, since the
    // largest entry is read without a check for an empty map. If two colours are equally frequent,
    // the lower value wins.
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y) & 0xFFFFFF];
    return std::max_element(count.begin(), count.end(), [](auto &a, auto &b) { return a.second < b.second; })
        ->first;
}

// The lightest pixel of a label's text.
int lightestIn(QWidget *label)
{
    // Draws the label into an image and keeps the highest grey value, from 0 to 255. Smoothed
    // letter edges give values between text and background, so the maximum comes closest to the
    // text's own colour. This tells light text only when the background is darker.
    QImage image = label->grab().toImage();
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) lightest = std::max(lightest, qGray(image.pixel(x, y)));
    return lightest;
}

// Leaves every message to the default dialog procedure, so the dialog appears just as its resource
// describes it.
MRESULT plainDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Under a dark theme the problem box and the dialogs are drawn in the
// desktop's colours: a dark background and light text.
TEST(MessageBox, ProblemBoxAndDialogsFollowADarkTheme)
{
    // Written without an alpha byte, to match what mostCommon returns.
    const QRgb window = 0x242424, text = 0xF1F1F1;
    pmtestSetDesktopPalette(window, text);
    QRgb boxBack = 0, dialogBack = 0;
    int boxText = 0, dialogText = 0;
    whenModal([&](QWidget *box) {
        boxBack = mostCommon(box->grab().toImage());
        if (QLabel *label = textLabel(box)) boxText = lightestIn(label);
        box->close();
    });
    WinMessageBox(HWND_DESKTOP, 0, "Failed to open file: /tmp/x", "Problem", IDW_PROBLEM,
                  MB_OK | MB_ICONEXCLAMATION);
    // Queued only after the message box has returned. Had both callbacks been queued at the start,
    // the second would also have run on the message box.
    whenModal([&](QWidget *dialog) {
        dialogBack = mostCommon(dialog->grab().toImage());
        // Takes the lightest value over all labels with text, so one light label is enough for the
        // check below.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (!label->text().isEmpty()) dialogText = std::max(dialogText, lightestIn(label));
        dialog->close();
    });
    WinDlgBox(HWND_DESKTOP, 0, plainDialogProc, NULLHANDLE, IDD_ABOUT, nullptr);
    // The desktop palette is put back before the checks, which use only values already saved.
    pmtestResetDesktopPalette();
    EXPECT_EQ(boxBack, window);
    EXPECT_EQ(dialogBack, window);
    // The theme's text colour F1F1F1 has grey value 241 and its background 242424 has 36. A limit
    // of 200 leaves room for smoothed letters and is still far above the background.
    EXPECT_GT(boxText, 200) << "the box's text is light";
    EXPECT_GT(dialogText, 200) << "the dialog's text is light";
}

} // namespace
