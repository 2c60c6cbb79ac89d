// Saving the composite: every composite line in composite order, byte for
// byte, to a file the user chooses in the save dialog, which starts on File
// B's full path. The text is assembled in one block and the file replaced
// atomically, or written in place where it has other names, so a failed
// save leaves any existing file as it was; it is then reported with the
// file's name, the system's reason and whether the old text is intact, and
// the edited state and the exit status stay as they were.
#include "editing/editing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "editing/compose.h"
#include "editing/undo.h"
#include "engine/message.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "platform/system/replace.h"
#include "resources/ids.h"
#include "services/services.h"

// Whether `name` is an existing regular file, the kind of target a failed
// save can say something of.
static bool isRegularFile(PCSZ name)
{
    struct stat info;
    return stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

// `existed`: the target was a file before the save, so the message says
// what became of its old text.
static void showSaveFailure(PCSZ name, int error, bool existed, bool oldTextLost)
{
    CHAR prefix[201], outcome[201] = "", text[640], shown[400];
    WinLoadString(hab, NULLHANDLE, IDS_SAVE_FAILED, sizeof prefix, prefix);
    if (existed)
        WinLoadString(hab, NULLHANDLE, oldTextLost ? IDS_SAVE_FILE_DAMAGED : IDS_SAVE_FILE_KEPT,
                      sizeof outcome, outcome);
    const char *reason = error == EINVAL ? "not a regular file" : std::strerror(error);
    // The name as messages show names, its control bytes escaped; one that
    // does not fit is cut at a whole character or escape, and says so.
    size_t room = sizeof text - std::strlen(prefix) - std::strlen(reason) - std::strlen(outcome) - 9;
    BOOL whole = TRUE;
    escapeName(shown, room < sizeof shown ? room : sizeof shown, name, &whole);
    // `room` keeps the whole message inside `text`; should the C library
    // still refuse to format it, the box says at least what failed.
    if (std::snprintf(text, sizeof text, "%s%s%s: %s%s%s", prefix, shown, whole ? "" : "...", reason,
                      outcome[0] ? ". " : "", outcome) < 0)
        std::snprintf(text, sizeof text, "%s", prefix);
    showProblem(text);
}

// The name the save dialog offers: File B's, unless File B is not a file
// that can be saved over (standard input, a pipe such as /dev/fd/63, a
// device), which has no name worth offering.
static void offeredName(PSZ out, size_t size)
{
    std::lock_guard<std::mutex> hold(fileNameLock);
    out[0] = '\0';
    if (!fileNameB || std::strcmp(fileNameB, "-") == 0) return;
    struct stat info;
    if (stat(fileNameB, &info) == 0 && !S_ISREG(info.st_mode)) return;
    std::snprintf(out, size, "%s", fileNameB);
}

// Asks for the name to save under, starting on File B's full path: its real
// name, never the label its title may show in its place. With no name to
// offer the dialog starts in the current directory. FALSE when the user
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
    offeredName(dialog->szFullFile, sizeof dialog->szFullFile);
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
    bool existed = isRegularFile(dialog.szFullFile), oldTextLost = false;
    int error = length < 0 ? EOVERFLOW
                           : replaceFile(dialog.szFullFile, block, (size_t)length, REPLACE_OR_WRITE_IN_PLACE,
                                         0666, &oldTextLost);
    DosFreeMem(block);
    if (error) {
        showSaveFailure(dialog.szFullFile, error, existed, oldTextLost);
        return FALSE;
    }
    // The composite shown is the one on disk now: closing asks nothing, and
    // the title line no longer calls it edited.
    showCompositeEdited(FALSE);
    markUndoSaved();
    exitStatus = 1;
    return TRUE;
}
