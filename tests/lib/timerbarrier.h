// A barrier for checks that a timer does not tick, or that its ticks change
// nothing: a second timer, started now on an object window of its own, is
// waited for until it has ticked a few times. Due timers fire in the order
// they fall due, so by then every timer that was started before it with an
// interval no longer than its own, and still runs, has ticked as well: the
// check that follows is a count taken after those ticks, not after a time
// guessed to be long enough.
#pragma once

#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"

#include <chrono>
#include <thread>

inline int barrierTicks;

inline MRESULT barrierProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_TIMER) {
        ++barrierTicks;
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs the event loop until a timer of `interval` ms started now has ticked
// `count` times (polling for at most 30 s); FALSE when it did not.
inline bool awaitTimerTicks(HAB hab, ULONG interval, int count)
{
    static bool registered = WinRegisterClass(hab, "TimerBarrier", barrierProc, 0, 0);
    if (!registered) return false;
    HWND hwnd =
        WinCreateWindow(HWND_OBJECT, "TimerBarrier", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!hwnd) return false;
    barrierTicks = 0;
    WinStartTimer(hab, hwnd, 1, interval);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (barrierTicks < count && std::chrono::steady_clock::now() < until) {
        pmtestProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WinDestroyWindow(hwnd);
    return barrierTicks >= count;
}
