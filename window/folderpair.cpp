// The pair of files of a folder row in the comparison window, and the way
// back to the list.
//
// Enter puts the row's two names into File A's and File B's buffers (an
// empty file, /dev/null, for the side whose folder lacks the file) and
// shows the comparison window in the frame, which then compares them as
// `velk A B` would: the first pair starts the comparison worker, later ones
// are requests to it. "Back to folder list" asks the close question when
// the composite was edited, then shows the folder window again; the cursor
// row is where it was, and its pair is compared again, since the composite
// may have been saved over one of its files.
#include "window/folderwin.h"

#include "editing/editing.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/filenames.h"
#include "window/window.h"

#include <cstring>

#define EMPTY_FILE "/dev/null"

// The name of the row's entry on `side`, or the empty file; "" when the
// entry is no file.
static std::string pairName(const FolderRow *row, int side)
{
    if (row->kind[side] == ENTRY_NONE) return EMPTY_FILE;
    if (row->kind[side] != ENTRY_FILE) return std::string();
    return rowName(&folders.list, row, side);
}

static BOOL fits(const std::string &name)
{
    if (name.size() < maxPathLength) return TRUE;
    showNamedProblem(IDS_NAME_TOO_LONG, name.c_str());
    return FALSE;
}

static bool sameOptions(const LineOptions &a, const LineOptions &b)
{
    return a.leading == b.leading && a.trailing == b.trailing && a.all == b.all &&
           a.caseSensitive == b.caseSensitive;
}

void showFolderList(void)
{
    folders.pairShown = FALSE;
    pmShowFrameClient(hwndFrame, hwndFolders, ID_FOLDERS);
    WinSetFocus(HWND_DESKTOP, hwndFolders);
    // The comparison window may have changed the font (the metrics are
    // taken again), the colours, or the comparison options, under which
    // rows are the same: then the folders are compared again.
    MPARAM size = MPFROM2SHORT(folders.cx, folders.cy);
    WinSendMsg(hwndFolders, WM_SIZE, size, size);
    LONG titleColour = slotColour(SLOT_MATCHED_BACK);
    WinSetPresParam(folders.title, PP_BACKGROUNDCOLORINDEX, sizeof titleColour, &titleColour);
    if (folders.work && !sameOptions(folders.work->options, readLineOptions()))
        refreshFolders();
    else
        compareRowAgain(folders.openedRow); // its files may have been saved over
    showFolderTitles();
    invalidateFolderRows();
}

void openCursorPair(void)
{
    const FolderRow *row = cursorRow();
    if (!row) return;
    // A folder has no text to open: its rows follow it. One against a file
    // is said to be no pair below.
    bool folder = row->kind[0] == ENTRY_FOLDER || row->kind[1] == ENTRY_FOLDER;
    if (folder && row->state != ROW_INCOMPARABLE) return;
    std::string names[2] = {pairName(row, 0), pairName(row, 1)};
    if (names[0].empty() || names[1].empty()) {
        showNamedProblem(IDS_FOLDER_CANNOT_OPEN, rowPath(&folders.list, row), rowTrouble(row).c_str());
        return;
    }
    if (!fits(names[0]) || !fits(names[1])) return;
    {
        std::lock_guard<std::mutex> hold(fileNameLock);
        if (!fileNameA || !fileNameB) return;
        std::memcpy(fileNameA, names[0].c_str(), names[0].size() + 1);
        std::memcpy(fileNameB, names[1].c_str(), names[1].size() + 1);
    }
    folders.openedRow = folders.shown[(std::size_t)folders.cursor];
    folders.pairShown = TRUE;
    pmShowFrameClient(hwndFrame, hwndClient, ID_VELK);
    setMenuItemAttr(CMD_FOLDER_LIST, MIA_DISABLED, FALSE);
    WinSetFocus(HWND_DESKTOP, hwndClient);
    // The composite of the pair before was kept or given up on the way back.
    compositeEdited = FALSE;
    // As `velk A B` starts: on the composite.
    if (currentView != VIEW_COMPOSITE) switchView(hwndClient, VIEW_COMPOSITE);
    if (folders.workerStarted) {
        startComparison(STAGE_LOAD);
    } else if (startPairWorker && startPairWorker()) {
        folders.workerStarted = TRUE;
    } else {
        showFolderList();
    }
}

void backToFolderList(HWND hwndComparison)
{
    if (!hwndFolders || !folders.pairShown) return;
    if (!confirmCloseEdits(hwndComparison)) return;
    showFolderList();
}

BOOL pairFromFolders(void)
{
    return hwndFolders && folders.pairShown;
}
