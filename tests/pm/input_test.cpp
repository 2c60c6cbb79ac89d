// Keys and the mouse as Qt delivers them from the window system: the
// accelerator wins over a menu mnemonic, F10 opens the menu bar, and mouse
// positions arrive in client coordinates with y up.
#include "pmtest_util.h"
#include "resources/ids.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

MRESULT inputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    received.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP || msg == WM_CHAR) return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Input : public ::testing::Test {
  protected:
    void SetUp() override
    {
        received.clear();
        ASSERT_TRUE(WinRegisterClass(testHab, "InputTest", inputProc, CS_SIZEREDRAW, 0));
        ULONG flags = FCF_STANDARD;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "InputTest", nullptr, 0, 0, ID_VELK,
                                   &client);
        ASSERT_NE(frame, 0u);
        WinSetFocus(HWND_DESKTOP, client);
        pmtestProcessEvents();
        widget = QApplication::focusWidget();
        main = qobject_cast<QMainWindow *>(QApplication::topLevelWidgets().isEmpty() ? nullptr
                                           : widget                                  ? widget->window()
                                                                                     : nullptr);
        received.clear();
    }
    void TearDown() override { WinDestroyWindow(frame); }
    std::vector<USHORT> commands()
    {
        std::vector<USHORT> ids;
        for (const Received &r : received)
            if (r.msg == WM_COMMAND) ids.push_back(SHORT1FROMMP(r.mp1));
        return ids;
    }
    HWND frame = 0, client = 0;
    QWidget *widget = nullptr;
    QMainWindow *main = nullptr;
};

TEST_F(Input, AltLetterIsTheAcceleratorNotTheMnemonic)
{
    ASSERT_NE(widget, nullptr) << "the client did not get the keyboard focus";
    QTest::keyClick(widget, Qt::Key_F, Qt::AltModifier); // File's mnemonic is F
    QTest::keyClick(widget, Qt::Key_O, Qt::AltModifier); // Options' mnemonic is O
    QTest::keyClick(widget, Qt::Key_V, Qt::AltModifier); // View's mnemonic is V
    pmtestProcessEvents();
    std::vector<USHORT> wanted = {CMD_SET_FONT, CMD_OPEN_FILES, CMD_SAVE_COMPOSITE};
    EXPECT_EQ(commands(), wanted);
    ASSERT_NE(main, nullptr);
    for (QAction *a : main->menuBar()->actions())
        if (a->menu()) {
            EXPECT_FALSE(a->menu()->isVisible());
        }
}

TEST_F(Input, F10OpensTheMenuBar)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(main, nullptr);
    QTest::keyClick(widget, Qt::Key_F10);
    pmtestProcessEvents();
    QAction *active = main->menuBar()->activeAction();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, main->menuBar()->actions().first());
    EXPECT_TRUE(commands().empty());
    // The mnemonic then opens its pull-down.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main, Qt::Key_E);
    pmtestProcessEvents();
    QMenu *edit = nullptr;
    for (QAction *a : main->menuBar()->actions())
        if (a->property("pmId").toUInt() == IDM_EDIT) edit = a->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    bool initEdit = false;
    for (const Received &r : received)
        if (r.msg == WM_INITMENU && SHORT1FROMMP(r.mp1) == IDM_EDIT) initEdit = true;
    EXPECT_TRUE(initEdit);
    edit->hide();
}

TEST_F(Input, MouseArrivesInClientCoordinatesWithYUp)
{
    RECTL r;
    WinQueryWindowRect(client, &r);
    ASSERT_GT(r.yTop, 20);
    pmtestClick(client, 7, 3);
    ASSERT_EQ(countReceived(WM_BUTTON1DOWN), 1);
    ASSERT_EQ(countReceived(WM_BUTTON1UP), 1);
    for (const Received &m : received)
        if (m.msg == WM_BUTTON1DOWN) {
            EXPECT_EQ(SHORT1FROMMP(m.mp1), 7);
            EXPECT_EQ(SHORT2FROMMP(m.mp1), 3);
        }
}

TEST_F(Input, PointerPositionMinusWindowPositionsIsTheClientPoint)
{
    // What the auto-scroll timer does: desktop pointer position, less the
    // client's place in the frame and the frame's place on the desktop.
    QWidget *clientWidget = widget;
    ASSERT_NE(clientWidget, nullptr);
    QPoint local(11, 5); // Qt coordinates: 5 rows below the client's top
    QCursor::setPos(clientWidget->mapToGlobal(local));
    if (QCursor::pos() != clientWidget->mapToGlobal(local))
        GTEST_SKIP() << "this platform cannot move the pointer";
    POINTL ptr;
    SWP inFrame, onDesktop;
    ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &ptr));
    ASSERT_TRUE(WinQueryWindowPos(client, &inFrame));
    ASSERT_TRUE(WinQueryWindowPos(frame, &onDesktop));
    RECTL r;
    WinQueryWindowRect(client, &r);
    EXPECT_EQ(ptr.x - inFrame.x - onDesktop.x, 11);
    EXPECT_EQ(ptr.y - inFrame.y - onDesktop.y, r.yTop - 1 - 5);
}

} // namespace

namespace {

// Each whole notch of the wheel arrives as WM_WHEEL with the notches turned
// and the direction; Shift turns a vertical turn sideways; finer wheels add
// up to notches.
TEST_F(Input, WheelArrivesAsNotchesWithTheirDirection)
{
    ASSERT_NE(widget, nullptr);
    struct Turn {
        QPoint angle;
        Qt::KeyboardModifiers mods;
        std::vector<std::pair<SHORT, USHORT>> wanted; // notches, direction
    } turns[] = {
        {QPoint(0, -240), Qt::NoModifier, {{-2, WHEEL_VERTICAL}}},
        {QPoint(0, 120), Qt::NoModifier, {{1, WHEEL_VERTICAL}}},
        {QPoint(0, 120), Qt::ShiftModifier, {{1, WHEEL_HORIZONTAL}}},
        {QPoint(-360, 0), Qt::NoModifier, {{-3, WHEEL_HORIZONTAL}}},
        {QPoint(0, 60), Qt::NoModifier, {}}, // half a notch: nothing yet
        {QPoint(0, 60), Qt::NoModifier, {{1, WHEEL_VERTICAL}}},
    };
    QPointF at(20, 30);
    for (const Turn &t : turns) {
        received.clear();
        QWheelEvent e(at, widget->mapToGlobal(at), QPoint(), t.angle, Qt::NoButton, t.mods, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(widget, &e);
        std::vector<std::pair<SHORT, USHORT>> seen;
        for (const Received &r : received)
            if (r.msg == WM_WHEEL) {
                seen.push_back({(SHORT)SHORT1FROMMP(r.mp2), SHORT2FROMMP(r.mp2)});
                EXPECT_EQ(SHORT1FROMMP(r.mp1), 20);
                EXPECT_EQ(SHORT2FROMMP(r.mp1), widget->height() - 1 - 30);
            }
        EXPECT_EQ(seen, t.wanted) << t.angle.x() << "," << t.angle.y();
        EXPECT_EQ(countReceived(WM_VSCROLL) + countReceived(WM_HSCROLL), 0);
    }
}

} // namespace
