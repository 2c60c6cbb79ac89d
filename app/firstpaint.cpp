// Benchmark aid for the window's start-up time, off unless asked for.
//
// With VELK_BENCH_FIRST_PAINT=1 in the environment, the window program ends
// as soon as the first composite has reached the screen: the client window
// procedure has painted a comparison result into the backing image and the
// client widget has then drawn that image. Just before ending it writes
// "velk-first-paint <ns>" to standard error, the CLOCK_MONOTONIC time in
// nanoseconds, so that a benchmark that noted the same clock before starting
// the program gets the time from start to the first painted composite
// (bench/window/startup.sh). The process ends with _exit(0): shutdown is not
// part of what is measured, and nothing is saved.
//
// Nothing here runs otherwise: the hook is installed when Qt makes its
// application object and only looks at the environment then.
#include "services/services.h"
#include "window/client.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

PFNWP clientProc = nullptr;
bool resultPainted = false; // the backing image holds a comparison result
bool reported = false;

void reportAndEnd()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "velk-first-paint %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
    _exit(0);
}

MRESULT watchPaint(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT result = clientProc(hwnd, msg, mp1, mp2);
    if (msg == WM_PAINT && resultsReady && currentView == VIEW_COMPOSITE) resultPainted = true;
    return result;
}

class FirstPaintFilter : public QObject {
  protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!clientProc && hwndClient) clientProc = WinSubclassWindow(hwndClient, watchPaint);
        // The widget's paint event copies the backing image to the screen;
        // report once that has run for an image with the result in it.
        if (event->type() == QEvent::Paint && resultPainted && !reported &&
            object->property("pmHwnd").toULongLong() == (qulonglong)hwndClient) {
            reported = true;
            QTimer::singleShot(0, reportAndEnd);
        }
        return false;
    }
};

void installFirstPaintHook()
{
    const char *wanted = std::getenv("VELK_BENCH_FIRST_PAINT");
    if (!wanted || std::strcmp(wanted, "1") != 0) return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintFilter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintHook)
