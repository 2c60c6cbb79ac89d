// The one problem box of a session whose settings could not be stored.
//
// The settings are stored each time one changes and again at the end; when
// the profile cannot be written (a read-only file or folder, a folder or a
// link loop in its place) every one of those writes fails the same way.
// The first failure is shown, with the profile's name and the system's
// reason; later ones are not, so that a session is not interrupted at every
// choice. The choices stay in force until the session ends either way.
#include "window/window.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/message.h"
#include "platform/system/loadstring.h"
#include "platform/system/prf.h"
#include "resources/ids.h"
#include "services/services.h"

static BOOL storeProblemShown;

void forgetStoreProblem(void)
{
    storeProblemShown = FALSE;
}

void reportStoreProblem(void)
{
    int error = takeProfileWriteError();
    if (error == 0 || storeProblemShown) return;
    storeProblemShown = TRUE;
    static CHAR name[PATH_MAX]; // 4 KB: kept off the window thread's stack
    if (!profileFileName(name, sizeof name)) name[0] = '\0';
    const char *reason = error == EINVAL ? "not a regular file" : std::strerror(error);
    // The name is cut, if it must be, to leave room for the reason and the
    // sentence after it.
    CHAR text[512 + 200], after[198];
    formatMessageWithReason(text, 512, IDS_PROFILE_FAILED, name, reason);
    WinLoadString(hab, NULLHANDLE, IDS_PROFILE_FOR_SESSION, sizeof after, after);
    std::strcat(text, ". ");
    std::strcat(text, after);
    showProblem(text);
}
