// Saving the composite: every composite line in composite order, byte for
// byte, to a file the user chooses in the save dialog, which starts on File
// B's full path. The text is assembled in one block and the file replaced
// atomically, so a failed save leaves any existing file as it was; it is
// then reported with the file's name and the system's reason, and the
// edited state and the exit status stay as they were.
#include "editing/editing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "editing/compose.h"
#include "editing/undo.h"
#include "engine/message.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "platform/system/replace.h"
#include "resources/ids.h"
#include "services/services.h"

static void showSaveFailure(PCSZ name, int error)
{
    CHAR prefix[201], text[512], shown[400];
    WinLoadString(hab, NULLHANDLE, IDS_SAVE_FAILED, sizeof prefix, prefix);
    const char *reason = error == EINVAL ? "not a regular file" : std::strerror(error);
    // The name as messages show names, its control bytes escaped; one that
    // does not fit is cut at a whole character or escape, and says so.
    size_t room = sizeof text - std::strlen(prefix) - std::strlen(reason) - 7;
    BOOL whole = TRUE;
    escapeName(shown, room < sizeof shown ? room : sizeof shown, name, &whole);
    // `room` keeps the whole message inside `text`; should the C library
    // still refuse to format it, the box says at least what failed.
    if (std::snprintf(text, sizeof text, "%s%s%s: %s", prefix, shown, whole ? "" : "...", reason) < 0)
        std::snprintf(text, sizeof text, "%s", prefix);
    showProblem(text);
}

// Asks for the name to save under, starting on File B's full path: its real
// name, never the label its title may show in its place. FALSE when the user
// cancels.
static BOOL chooseSaveName(FILEDLG *dialog)
{
    static CHAR title[200];
    std::memset(dialog, 0, sizeof *dialog);
    dialog->cbSize = sizeof *dialog;
    dialog->fl = FDS_CENTER | FDS_HELPBUTTON | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    WinLoadString(hab, NULLHANDLE, IDS_SAVE_TITLE, sizeof title, title);
    dialog->pszTitle = title;
    // This platform has no drives, so the dialog gets no drive list.
    {
        std::lock_guard<std::mutex> hold(fileNameLock);
        if (fileNameB) std::snprintf(dialog->szFullFile, sizeof dialog->szFullFile, "%s", fileNameB);
    }
    if (!WinFileDlg(HWND_DESKTOP, hwndFrame, dialog)) return FALSE;
    return dialog->lReturn == DID_OK && dialog->szFullFile[0] != '\0';
}

BOOL saveComposite(void)
{
    static FILEDLG dialog; // 4 KB of path: kept off the stack
    if (!chooseSaveName(&dialog)) return FALSE;

    std::size_t capacity = composeBound();
    PVOID block = nullptr;
    if (DosAllocMem(&block, capacity + 1, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        CHAR text[256];
        WinLoadString(hab, NULLHANDLE, IDS_SAVE_NO_MEMORY, sizeof text, text);
        showProblem(text);
        return FALSE;
    }
    std::ptrdiff_t length = composeLines((PCHAR)block, capacity, FALSE);
    int error = length < 0 ? EOVERFLOW : replaceFile(dialog.szFullFile, block, (size_t)length);
    DosFreeMem(block);
    if (error) {
        showSaveFailure(dialog.szFullFile, error);
        return FALSE;
    }
    compositeEdited = FALSE;
    markUndoSaved();
    exitStatus = 1;
    return TRUE;
}
