// Marking composite lines with the mouse and the Space key. Marking comes
// with the composite editing commands; until then a press, a drag and Space
// change no mark, and the window passes the mouse messages on.
#include "window/window.h"

BOOL markingButtonDown(HWND hwnd, MPARAM mp1)
{
    (void)hwnd;
    (void)mp1;
    return FALSE;
}

BOOL markingMouseMove(HWND hwnd, MPARAM mp1)
{
    (void)hwnd;
    (void)mp1;
    return FALSE;
}

BOOL markingButtonUp(HWND hwnd)
{
    (void)hwnd;
    return FALSE;
}

BOOL markingTimer(HWND hwnd)
{
    (void)hwnd;
    return FALSE;
}

void toggleCursorMark(HWND hwnd)
{
    (void)hwnd;
}
