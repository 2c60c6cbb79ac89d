// The save dialog with file names that are bytes, driven as the user drives
// it: a name that is not UTF-8 is listed, shown with the escapes messages
// use, selected and chosen by its bytes; every existing file is asked about
// before it is replaced; with no name to offer the dialog starts empty in
// the current directory.
#include "pmtest_util.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

const std::string LATIN1 = "b\xFF\xE9-latin1.txt"; // not UTF-8
const QString LATIN1_SHOWN = QStringLiteral("b\\xFF\\xE9-latin1.txt");

// Processes events until `holds` is true; false after a generous timeout.
bool waitUntil(const std::function<bool()> &holds)
{
    QElapsedTimer timer;
    timer.start();
    while (!holds()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The view that lists the files: the list or the detail view, whichever
// the dialog shows.
QAbstractItemView *listOf(QWidget *dialog)
{
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    auto *details = dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
    return details && details->isVisible() ? details : list;
}

QLineEdit *fieldOf(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// The rows of the fixture's directory, all of them once they are listed.
const int FILES_LISTED = 4;

// The row of the dialog's list that shows `shown`, once the whole directory
// is listed (rows listed later would move it).
QModelIndex rowShowing(QWidget *dialog, const QString &shown)
{
    QAbstractItemView *view = listOf(dialog);
    QModelIndex found;
    waitUntil([&] {
        QAbstractItemModel *model = view->model();
        int rows = model->rowCount(view->rootIndex());
        for (int row = 0; row < rows; ++row) {
            QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == shown) found = index;
        }
        return rows == FILES_LISTED && found.isValid();
    });
    return found;
}

// While it lives, answers the "already exists" question with `answer`, once,
// and keeps the question's text.
class QuestionAnswerer {
  public:
    explicit QuestionAnswerer(QMessageBox::StandardButton answer)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, answer] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(top);
                if (!box || !box->isVisible()) continue;
                text = box->text();
                poll.stop();
                box->button(answer)->click();
                return;
            }
        });
        poll.start(10);
    }
    QString text; // empty: no question came

  private:
    QTimer poll;
};

// Runs the save dialog from `start` with `act` doing what the user does.
FILEDLG runSaveDialog(const std::string &start, std::function<void(QFileDialog *)> act)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            poll.stop();
            act(dialog);
        }
    });
    poll.start(10);
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    fd.pszTitle = (PSZ) "Save composite";
    std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", start.c_str());
    WinFileDlg(HWND_DESKTOP, 0, &fd);
    return fd;
}

class SaveDialogTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        dir = (std::filesystem::temp_directory_path() / ("velk-pm-names-" + std::to_string(::getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        for (const std::string &name : {std::string("a.txt"), LATIN1, std::string("tab\there.txt")})
            std::ofstream(dir + "/" + name) << "old\n";
        std::filesystem::create_directory(dir + "/sub");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// The name is listed among the others, and every name is shown as messages
// show it; a click on a row puts its name in the field as shown. Saving
// under the name that is not UTF-8 asks first, then gives back the file's
// own bytes.
TEST_F(SaveDialogTest, ANameThatIsNotUtf8IsListedShownEscapedAndChosenByItsBytes)
{
    const QString rows[] = {QStringLiteral("a.txt"), QStringLiteral("tab\\there.txt"), LATIN1_SHOWN};
    QStringList listed, fieldAfterClick;
    QuestionAnswerer question(QMessageBox::Yes);
    FILEDLG fd = runSaveDialog(dir + "/a.txt", [&](QFileDialog *dialog) {
        QAbstractItemView *view = listOf(dialog);
        for (const QString &shown : rows) {
            QModelIndex row = rowShowing(dialog, shown);
            if (!row.isValid()) continue;
            listed.append(row.data().toString());
            view->scrollTo(row);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
            fieldAfterClick.append(fieldOf(dialog)->text());
        }
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    });
    EXPECT_EQ(listed, QStringList(std::begin(rows), std::end(rows)));
    EXPECT_EQ(fieldAfterClick, QStringList(std::begin(rows), std::end(rows)));
    EXPECT_EQ(question.text, LATIN1_SHOWN + QStringLiteral(" already exists.\nDo you want to replace it?"));
    ASSERT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd.szFullFile), dir + "/" + LATIN1);
}

// Whatever way the user names an existing file, the dialog asks before it
// is replaced; No keeps the dialog open. A new name is not asked about.
TEST_F(SaveDialogTest, EveryExistingTargetIsAskedAboutFirst)
{
    enum How { AS_OFFERED, TYPED, DOUBLE_CLICKED };
    struct Case {
        const char *name;
        std::string start;
        How how;
        QString typed; // TYPED: the field's text; DOUBLE_CLICKED: the row
        bool asked;
        QMessageBox::StandardButton answer;
        std::string chosen; // empty: the dialog stays until cancelled
    } cases[] = {
        {"offered, not UTF-8, Return", LATIN1, AS_OFFERED, {}, true, QMessageBox::Yes, LATIN1},
        {"offered, not UTF-8, No", LATIN1, AS_OFFERED, {}, true, QMessageBox::No, ""},
        {"offered, UTF-8", "a.txt", AS_OFFERED, {}, true, QMessageBox::Yes, "a.txt"},
        {"typed as shown", "a.txt", TYPED, LATIN1_SHOWN, true, QMessageBox::Yes, LATIN1},
        {"typed, with a control byte", "a.txt", TYPED, QStringLiteral("tab\\there.txt"), true,
         QMessageBox::Yes, "tab\there.txt"},
        {"double-clicked", "a.txt", DOUBLE_CLICKED, LATIN1_SHOWN, true, QMessageBox::Yes, LATIN1},
        {"a new name", "a.txt", TYPED, QStringLiteral("new.txt"), false, QMessageBox::Yes, "new.txt"},
        // Only a name listed reads back as its escapes: this one is new.
        {"a new name that looks escaped", "a.txt", TYPED, QStringLiteral("c\\xFF.txt"), false,
         QMessageBox::Yes, "c\\xFF.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString offered;
        bool stayed = false;
        QuestionAnswerer question(c.answer);
        FILEDLG fd = runSaveDialog(dir + "/" + c.start, [&](QFileDialog *dialog) {
            QLineEdit *field = fieldOf(dialog);
            offered = field->text();
            rowShowing(dialog, QStringLiteral("a.txt")); // the directory is listed
            if (c.how == AS_OFFERED) {
                QTest::keyClick(field, Qt::Key_Return);
            } else if (c.how == TYPED) {
                field->setText(c.typed);
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                QModelIndex row = rowShowing(dialog, c.typed);
                QAbstractItemView *view = listOf(dialog);
                view->scrollTo(row);
                QPoint at = view->visualRect(row).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            }
            if (c.chosen.empty()) {
                waitUntil([&] { return !question.text.isEmpty(); });
                stayed = dialog->isVisible();
                dialog->reject();
            }
        });
        if (c.how == AS_OFFERED) {
            EXPECT_EQ(offered.toStdString(), c.start == LATIN1 ? LATIN1_SHOWN.toStdString() : c.start);
        }
        EXPECT_EQ(!question.text.isEmpty(), c.asked) << question.text.toStdString();
        if (c.chosen.empty()) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(fd.lReturn, DID_CANCEL);
        } else {
            EXPECT_EQ(fd.lReturn, DID_OK);
            EXPECT_EQ(std::string(fd.szFullFile), dir + "/" + c.chosen);
        }
    }
}

// The starting name that is not UTF-8 is selected in the list as well as
// shown in the field, as a UTF-8 one is.
TEST_F(SaveDialogTest, AStartingNameThatIsNotUtf8IsSelectedInTheList)
{
    QString current;
    runSaveDialog(dir + "/" + LATIN1, [&](QFileDialog *dialog) {
        QAbstractItemView *view = listOf(dialog);
        rowShowing(dialog, LATIN1_SHOWN);
        waitUntil([&] { return view->currentIndex().data().toString() == LATIN1_SHOWN; });
        current = view->currentIndex().data().toString();
        dialog->reject();
    });
    EXPECT_EQ(current, LATIN1_SHOWN);
}

// A directory named in the field, or selected in the list, is gone into;
// a name typed there is then saved in it.
TEST_F(SaveDialogTest, ADirectoryIsGoneIntoNeverChosen)
{
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected in the list" : "typed");
        QString inside;
        bool stayed = false;
        FILEDLG fd = runSaveDialog(dir + "/a.txt", [&](QFileDialog *dialog) {
            QLineEdit *field = fieldOf(dialog);
            QModelIndex row = rowShowing(dialog, QStringLiteral("sub"));
            if (selected) {
                QAbstractItemView *view = listOf(dialog);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
            } else {
                field->setText(QStringLiteral("sub"));
                QTest::keyClick(field, Qt::Key_Return);
            }
            inside = dialog->directory().absolutePath();
            stayed = dialog->isVisible();
            field->setText(QStringLiteral("x.txt"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(inside.toStdString(), dir + "/sub");
        EXPECT_EQ(fd.lReturn, DID_OK);
        EXPECT_EQ(std::string(fd.szFullFile), dir + "/sub/x.txt");
    }
}

// File B that is no file to save over (a pipe, standard input) gives the
// dialog no name: it starts in the current directory with an empty field.
TEST_F(SaveDialogTest, WithNoNameItStartsEmptyInTheCurrentDirectory)
{
    char *before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    QString directory, field;
    FILEDLG fd = runSaveDialog("", [&](QFileDialog *dialog) {
        directory = dialog->directory().absolutePath();
        field = fieldOf(dialog)->text();
        fieldOf(dialog)->setText(QStringLiteral("new.txt"));
        QTest::keyClick(fieldOf(dialog), Qt::Key_Return);
    });
    (void)!chdir(before);
    std::free(before);
    EXPECT_EQ(directory.toStdString(), std::filesystem::canonical(dir).string());
    EXPECT_TRUE(field.isEmpty()) << field.toStdString();
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd.szFullFile), std::filesystem::canonical(dir).string() + "/new.txt");
}

} // namespace
