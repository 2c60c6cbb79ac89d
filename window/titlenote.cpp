// A short note in the title line: F7 or Shift+F7 with no further difference
// that way says so there for a few seconds instead of doing nothing, and
// without a message box that would have to be dismissed. The note stands in
// the title's place, where it is never clipped by a long file name; the
// view's title comes back when the time is up, at the next key or command,
// or whenever the title is set again.
#include "window/window.h"

#include "platform/system/loadstring.h"
#include "services/services.h"

#define NOTE_MILLISECONDS 3000

namespace {

HWND noteWindow; // the client whose timer ends the note; 0: no note shown

} // namespace

void showTitleNote(HWND hwnd, ULONG stringId)
{
    CHAR note[201];
    WinLoadString(hab, NULLHANDLE, stringId, sizeof note, note);
    WinSetWindowText(hwndTitle, note);
    noteWindow = hwnd;
    WinStartTimer(hab, hwnd, TIMER_TITLE_NOTE, NOTE_MILLISECONDS);
}

void forgetTitleNote(void)
{
    if (!noteWindow) return;
    WinStopTimer(hab, noteWindow, TIMER_TITLE_NOTE);
    noteWindow = NULLHANDLE;
}

void endTitleNote(void)
{
    if (noteWindow) showViewTitle();
}
