// System values, system pointers, the text cursor and timers.
#include "platform/pm/pmprivate.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>

#include <map>
#include <utility>

// ---------------------------------------------------------------------------
// System values

LONG WinQuerySysValue(HWND, LONG iSysValue)
{
    QStyle *style = QApplication::style();
    QScreen *screen = QGuiApplication::primaryScreen();
    switch (iSysValue) {
    case SV_CXVSCROLL:
    case SV_CYHSCROLL: return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SV_CYTITLEBAR: return QFontMetrics(QApplication::font()).height() + 4;
    case SV_SCROLLRATE: {
        int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
        // The style hint counts repeats per second, while the result is an interval in
        // milliseconds: a rate of 25 gives 40. A rate of zero or less would break the division, so
        // 50 is returned instead.
        return rate > 0 ? 1000 / rate : 50;
    }
    case SV_CXSCREEN: return screen ? screen->geometry().width() : 1024;
    case SV_CYSCREEN: return screen ? screen->geometry().height() : 768;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Pointers: a system pointer's handle is its SPTR_* number. The pointer is
// set on every client window (the only windows that set it).

namespace {
HPOINTER currentPointer = SPTR_ARROW;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL)
{
    return (iptr >= SPTR_ARROW && iptr <= SPTR_WAIT) ? (HPOINTER)iptr : 0;
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew)
{
    if (hptrNew < SPTR_ARROW || hptrNew > SPTR_WAIT) return FALSE;
    if (hptrNew == currentPointer) return TRUE;
    currentPointer = hptrNew;
    // Any system pointer other than wait and text is shown as an arrow, though currentPointer
    // still keeps the number that was asked for.
    Qt::CursorShape shape = hptrNew == SPTR_WAIT   ? Qt::WaitCursor
                            : hptrNew == SPTR_TEXT ? Qt::IBeamCursor
                                                   : Qt::ArrowCursor;
    // The shape is pushed only to the client widgets that exist at this moment.
    for (QWidget *widget : QApplication::allWidgets())
        if (dynamic_cast<ClientWidget *>(widget)) widget->setCursor(shape);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND)
{
    return currentPointer;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl)
{
    if (!pptl) return FALSE;
    QPoint p = QCursor::pos();
    QScreen *screen = QGuiApplication::primaryScreen();
    LONG h = screen ? screen->geometry().height() : 768;
    pptl->x = p.x();
    // Qt counts y downward from the top, the caller gets it upward from the bottom row: on a
    // screen 768 high, Qt's 0 becomes 767 and 767 becomes 0.
    pptl->y = h - 1 - p.y();
    return TRUE;
}

// ---------------------------------------------------------------------------
// The text cursor: one for the whole program, drawn over the backing image
// by the client widget's paint event (it is not part of the image).

namespace {

// The position is the lower left corner, with y growing upward. A zero hwnd means there is no
// cursor. The program controls shown and the flash timer toggles phase; the cursor is drawn only
// while both are true.
struct TextCursor {
    HWND hwnd = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    ULONG fs = 0;
    bool shown = false;
    bool phase = true;
    QTimer *flash = nullptr;
};

TextCursor cursor;

// Only schedules a repaint of the rectangle held now, so callers that move or drop the cursor call
// it before changing the fields, to get the old place redrawn.
void repaintCursor()
{
    Window *w = findWindow(cursor.hwnd);
    if (!w || !w->widget) return;
    RECTL r{cursor.x, cursor.y, cursor.x + cursor.cx, cursor.y + cursor.cy};
    w->widget->update(qtRect(w, r));
}

} // namespace

void paintCursorOverlay(QPainter &painter, HWND hwnd, int height)
{
    if (cursor.hwnd != hwnd || !cursor.shown || !cursor.phase) return;
    // Flips to Qt's top-down rows: with height 100, y 10 and cy 20 the top is 70.
    QRect r(cursor.x, height - cursor.y - cursor.cy, cursor.cx, cursor.cy);
    // XOR with white inverts what lies beneath, so the cursor shows on both light and dark
    // backgrounds.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(r, Qt::white);
}

BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, const RECTL *)
{
    Window *w = findWindow(hwnd);
    if (!w || w->kind != Kind::Client) return FALSE;
    repaintCursor();
    // CURSOR_SETPOS moves the existing cursor, keeping its size, flags and shown state, and fails
    // if another window holds it.
    if (fs & CURSOR_SETPOS) {
        if (cursor.hwnd != hwnd) return FALSE;
        cursor.x = x;
        cursor.y = y;
    } else {
        cursor.hwnd = hwnd;
        cursor.x = x, cursor.y = y, cursor.cx = cx > 0 ? cx : 1, cursor.cy = cy > 0 ? cy : 1;
        cursor.fs = fs;
        // A new cursor stays hidden until WinShowCursor is called.
        cursor.shown = false;
        if (!cursor.flash) {
            cursor.flash = new QTimer;
            QObject::connect(cursor.flash, &QTimer::timeout, [] {
                cursor.phase = !cursor.phase;
                repaintCursor();
            });
        }
        // The hint covers a full on and off cycle, so each phase lasts half: 1000 gives 500. Zero
        // or less means a steady cursor.
        int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
        if ((fs & CURSOR_FLASH) && period > 0)
            cursor.flash->start(period);
        else
            cursor.flash->stop();
    }
    // Starts in the visible phase, so a cursor that has just moved is seen at once.
    cursor.phase = true;
    repaintCursor();
    return TRUE;
}

BOOL WinShowCursor(HWND hwnd, BOOL fShow)
{
    // Without the zero test, a zero handle would match the state in which no cursor exists.
    if (cursor.hwnd != hwnd || !hwnd) return FALSE;
    cursor.shown = fShow != FALSE;
    repaintCursor();
    return TRUE;
}

BOOL WinDestroyCursor(HWND hwnd)
{
    if (cursor.hwnd != hwnd || !hwnd) return FALSE;
    // Must precede clearing hwnd, through which the repaint finds its window.
    repaintCursor();
    cursor.hwnd = 0;
    cursor.shown = false;
    if (cursor.flash) cursor.flash->stop();
    return TRUE;
}

void cursorWindowDestroyed(HWND hwnd)
{
    if (cursor.hwnd == hwnd) WinDestroyCursor(hwnd);
}

BOOL pmtestQueryCursor(HWND *phwnd, PRECTL prcl, BOOL *pfShown)
{
    if (!cursor.hwnd) return FALSE;
    if (phwnd) *phwnd = cursor.hwnd;
    if (prcl) *prcl = RECTL{cursor.x, cursor.y, cursor.x + cursor.cx, cursor.y + cursor.cy};
    if (pfShown) *pfShown = cursor.shown;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Timers: WM_TIMER arrives through the event loop; starting a running timer
// again restarts it with the new interval.

namespace {
std::map<std::pair<HWND, ULONG>, QTimer *> timers;
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout)
{
    if (!findWindow(hwnd)) return 0;
    auto key = std::make_pair(hwnd, idTimer);
    // A reference into the map: an unknown key inserts a null entry, and the assignment below
    // fills it in place.
    QTimer *&timer = timers[key];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout,
                         [hwnd, idTimer] { WinSendMsg(hwnd, WM_TIMER, MPFROMSHORT(idTimer), 0); });
    }
    timer->start((int)dtTimeout);
    return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer)
{
    auto it = timers.find(std::make_pair(hwnd, idTimer));
    if (it == timers.end()) return FALSE;
    it->second->stop();
    // Deletion is deferred because a WM_TIMER handler may stop its own timer while that timer's
    // signal is still being delivered.
    it->second->deleteLater();
    timers.erase(it);
    return TRUE;
}

void timersWindowDestroyed(HWND hwnd)
{
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == hwnd) {
            it->second->stop();
            it->second->deleteLater();
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}
