// The Open Files dialog: File A and File B side by side, each side with its
// entry field, the directory it looks at, and that directory's files and
// sub-directories. Both sides browse independently; Open writes the two
// names into the File A and File B name buffers.
//
// A directory text is empty (the current directory) or a directory name
// ending in '/'. A name is built from a side's directory text and its entry
// text, unless the entry text is itself absolute. Every buffer that holds a
// name comes from getPathBuffer and has maxPathLength bytes; a name that
// would not fit is refused with a message and the dialog stays as it was.
#include "window/dialogs.h"

#include "engine/worker.h"
#include "platform/system/dos.h"
#include "resources/ids.h"
#include "services/help.h"
#include "services/services.h"
#include "window/filenames.h"
#include "window/opendlg.h"

#include <cstring>
#include <mutex>

// Whether each entry field has been set up in this opening, and the window
// procedure both had before they were subclassed.
static BOOL entrySetUp[2];
static PFNWP entryFieldProc;

void fillFileLists(PCSZ directory, HWND hwndFiles, HWND hwndDirectories)
{
    CHAR pattern[OPEN_PATTERN_SIZE];
    size_t length = std::strlen(directory);
    if (length + 2 > sizeof pattern) return;
    std::memcpy(pattern, directory, length);
    std::memcpy(pattern + length, "*", 2);
    // ".." is offered only for a pattern longer than the root's "/*": not at
    // the root, and not for the current directory named by an empty text.
    BOOL offerParent = length + 1 > 2;

    HDIR search = HDIR_CREATE;
    FILEFINDBUF3 found;
    ULONG count = 1;
    APIRET rc = DosFindFirst(pattern, &search, FILE_DIRECTORY, &found, sizeof found, &count, FIL_STANDARD);
    while (rc == NO_ERROR && count == 1) {
        PCSZ name = found.achName;
        HWND list = NULLHANDLE;
        if (!(found.attrFile & FILE_DIRECTORY))
            list = hwndFiles;
        else if (std::strcmp(name, ".") == 0)
            list = NULLHANDLE;
        else if (std::strcmp(name, "..") == 0)
            list = offerParent ? hwndDirectories : NULLHANDLE;
        else
            list = hwndDirectories;
        if (list) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(name));
        count = 1;
        rc = DosFindNext(search, &found, sizeof found, &count);
    }
    if (search != HDIR_CREATE) DosFindClose(search);
}

BOOL parentDirectory(PSZ directory, ULONG size)
{
    size_t length = std::strlen(directory);
    // The last character is the closing '/', the last component has at
    // least one character: the '/' before it is at length - 3 or earlier.
    LONG slash = (LONG)length - 3;
    while (slash >= 0 && directory[slash] != '/') slash--;
    if (slash >= 0 && std::strcmp(directory + slash + 1, "../") != 0) {
        directory[slash + 1] = '\0';
        return TRUE;
    }
    // A relative text with nothing left to cut (or one that already ends
    // in ".."): go up by naming the parent.
    if (length + 4 > size) return FALSE;
    std::memcpy(directory + length, "../", 4);
    return TRUE;
}

BOOL appendEntryName(PSZ name, PCSZ entry)
{
    size_t entryLength = std::strlen(entry);
    size_t directoryLength = entry[0] == '/' ? 0 : std::strlen(name);
    if (directoryLength + entryLength + 1 > maxPathLength) return FALSE;
    std::memcpy(name + directoryLength, entry, entryLength + 1);
    return TRUE;
}

// One side at opening: the name is split at its last '/' into the
// directory text and the entry text, and the lists are filled. The name is
// copied first, under the lock a run takes while it completes File B's name.
static void openSide(HWND hwnd, PCSZ sharedName, USHORT entryId, PSZ name, PSZ scratch)
{
    {
        std::lock_guard<std::mutex> hold(fileNameLock);
        std::strcpy(name, sharedName);
    }
    PCSZ slash = std::strrchr(name, '/');
    if (slash) {
        size_t length = slash - name + 1;
        std::memcpy(scratch, name, length);
        scratch[length] = '\0';
        WinSetDlgItemText(hwnd, entryId, slash + 1);
    } else {
        scratch[0] = '\0';
        WinSetDlgItemText(hwnd, entryId, name);
    }
    WinSetDlgItemText(hwnd, entryId + 2, scratch);
    fillFileLists(scratch, WinWindowFromID(hwnd, entryId + 4), WinWindowFromID(hwnd, entryId + 6));
}

// The first time an entry field gets the focus in this opening it is
// subclassed, so Enter in it acts as Open. (Its text limit was set when the
// dialog opened, before the names were put in.)
static void setUpEntryField(HWND hwnd, USHORT entryId)
{
    int side = entryId - IDC_OPEN_ENTRY_A;
    if (entrySetUp[side]) return;
    entrySetUp[side] = TRUE;
    HWND entry = WinWindowFromID(hwnd, entryId);
    PFNWP previous = WinSubclassWindow(entry, MYENTRYFIELDPROC);
    if (previous && previous != MYENTRYFIELDPROC) entryFieldProc = previous;
}

// The text of the selected item of `list` into `buffer`; FALSE when nothing
// is selected.
static BOOL selectedItemText(HWND hwnd, USHORT listId, PSZ buffer)
{
    SHORT index = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, listId, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
    if (index < 0) return FALSE;
    buffer[0] = '\0';
    WinSendDlgItemMsg(hwnd, listId, LM_QUERYITEMTEXT, MPFROM2SHORT(index, (SHORT)maxPathLength),
                      MPFROMP(buffer));
    return TRUE;
}

// The text of an entry field into `buffer`; FALSE (with a message) when it
// is longer than a path buffer.
static LONG entryLength(HWND hwnd, USHORT entryId)
{
    return WinQueryWindowTextLength(WinWindowFromID(hwnd, entryId));
}

static BOOL entryText(HWND hwnd, USHORT entryId, PSZ buffer)
{
    LONG length = entryLength(hwnd, entryId);
    if (length >= (LONG)maxPathLength) {
        WinQueryDlgItemText(hwnd, entryId, maxPathLength, buffer);
        showNamedProblem(IDS_NAME_TOO_LONG, buffer);
        return FALSE;
    }
    WinQueryDlgItemText(hwnd, entryId, maxPathLength, buffer);
    return TRUE;
}

// One side's name: its directory text followed by `entry` (or `entry`
// alone when it is absolute). FALSE, with a message, when it does not fit.
static BOOL sideName(HWND hwnd, USHORT directoryId, PCSZ entry, PSZ name)
{
    WinQueryDlgItemText(hwnd, directoryId, maxPathLength, name);
    if (appendEntryName(name, entry)) return TRUE;
    showNamedProblem(IDS_NAME_TOO_LONG, entry);
    return FALSE;
}

// Open: both names built and, when they differ, handed over. `scratch`
// holds three path buffers. Equal names keep the dialog open.
static void openFiles(HWND hwnd, PSZ scratch[3])
{
    PSZ nameA = scratch[0], nameB = scratch[1], entry = scratch[2];

    if (!entryText(hwnd, IDC_OPEN_ENTRY_A, entry) || !sideName(hwnd, IDC_OPEN_DIR_A, entry, nameA)) return;
    // An empty File B entry means the same file name as File A.
    USHORT entryB = entryLength(hwnd, IDC_OPEN_ENTRY_B) > 0 ? IDC_OPEN_ENTRY_B : IDC_OPEN_ENTRY_A;
    if (!entryText(hwnd, entryB, entry) || !sideName(hwnd, IDC_OPEN_DIR_B, entry, nameB)) return;

    if (std::strcmp(nameA, nameB) == 0) return;
    {
        // A run may be taking its copies of the names right now.
        std::lock_guard<std::mutex> hold(fileNameLock);
        std::strcpy(fileNameA, nameA);
        std::strcpy(fileNameB, nameB);
    }
    WinDismissDlg(hwnd, 1);
}

// A double-click in a Directories list: that side moves into the chosen
// directory (or up for ".."). `scratch` holds two path buffers.
static void changeDirectory(HWND hwnd, USHORT listId, PSZ scratch[2])
{
    PSZ item = scratch[0], directory = scratch[1];
    USHORT directoryId = listId - 4, filesId = listId - 2, entryId = listId - 6;
    if (!selectedItemText(hwnd, listId, item)) return;
    WinQueryDlgItemText(hwnd, directoryId, maxPathLength, directory);
    if (std::strcmp(item, "..") == 0) {
        if (!parentDirectory(directory, maxPathLength)) {
            showNamedProblem(IDS_NAME_TOO_LONG, directory);
            return;
        }
    } else {
        size_t length = std::strlen(directory), itemLength = std::strlen(item);
        if (length + itemLength + 2 > maxPathLength) {
            showNamedProblem(IDS_NAME_TOO_LONG, item);
            return;
        }
        std::memcpy(directory + length, item, itemLength);
        std::memcpy(directory + length + itemLength, "/", 2);
    }
    WinSetDlgItemText(hwnd, directoryId, directory);
    WinSendDlgItemMsg(hwnd, filesId, LM_DELETEALL, 0, 0);
    WinSendDlgItemMsg(hwnd, listId, LM_DELETEALL, 0, 0);
    fillFileLists(directory, WinWindowFromID(hwnd, filesId), WinWindowFromID(hwnd, listId));

    // File A starts afresh; File B defaults to File A's name in its new
    // directory.
    if (entryId == IDC_OPEN_ENTRY_A) {
        WinSetDlgItemText(hwnd, IDC_OPEN_ENTRY_A, "");
    } else {
        WinQueryDlgItemText(hwnd, IDC_OPEN_ENTRY_A, maxPathLength, item);
        WinSetDlgItemText(hwnd, IDC_OPEN_ENTRY_B, item);
    }
}

// Takes `count` path buffers; when the pool runs dry the ones already
// taken are given back, and the dialog ends as if cancelled (the problem
// box has said why).
static BOOL takeScratch(HWND hwnd, PSZ *scratch, int count)
{
    for (int i = 0; i < count; i++) {
        scratch[i] = getPathBuffer(maxPathLength);
        if (!scratch[i]) {
            while (i-- > 0) freePathBuffer(scratch[i], maxPathLength);
            WinDismissDlg(hwnd, 0);
            return FALSE;
        }
    }
    return TRUE;
}

static void giveScratch(PSZ *scratch, int count)
{
    for (int i = 0; i < count; i++) freePathBuffer(scratch[i], maxPathLength);
}

// Notification codes are per control kind (EN_SETFOCUS and LN_SELECT share
// a value), so the control decides first.
static void notified(HWND hwnd, USHORT id, USHORT code)
{
    PSZ scratch[3];
    switch (id) {
    case IDC_OPEN_ENTRY_A:
    case IDC_OPEN_ENTRY_B:
        if (code == EN_SETFOCUS) setUpEntryField(hwnd, id);
        break;
    case IDC_OPEN_FILES_A:
    case IDC_OPEN_FILES_B:
        if (code == LN_SELECT) {
            if (!takeScratch(hwnd, scratch, 1)) return;
            if (selectedItemText(hwnd, id, scratch[0])) WinSetDlgItemText(hwnd, id - 4, scratch[0]);
            giveScratch(scratch, 1);
        } else if (code == LN_ENTER) {
            // The click before has put the file into the entry field.
            if (!takeScratch(hwnd, scratch, 3)) return;
            openFiles(hwnd, scratch);
            giveScratch(scratch, 3);
        }
        break;
    case IDC_OPEN_DIRS_A:
    case IDC_OPEN_DIRS_B:
        if (code == LN_ENTER) {
            if (!takeScratch(hwnd, scratch, 2)) return;
            changeDirectory(hwnd, id, scratch);
            giveScratch(scratch, 2);
        }
        break;
    }
}

MRESULT OPENDLGPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        if (hwndHelp) WinAssociateHelpInstance(hwndHelp, hwnd);
        entrySetUp[0] = entrySetUp[1] = FALSE;
        // The fields must take whole path names before they are filled.
        WinSendDlgItemMsg(hwnd, IDC_OPEN_ENTRY_A, EM_SETTEXTLIMIT, MPFROMSHORT((USHORT)maxPathLength), 0);
        WinSendDlgItemMsg(hwnd, IDC_OPEN_ENTRY_B, EM_SETTEXTLIMIT, MPFROMSHORT((USHORT)maxPathLength), 0);
        PSZ scratch[2];
        if (!takeScratch(hwnd, scratch, 2)) return 0;
        openSide(hwnd, fileNameA, IDC_OPEN_ENTRY_A, scratch[0], scratch[1]);
        openSide(hwnd, fileNameB, IDC_OPEN_ENTRY_B, scratch[0], scratch[1]);
        giveScratch(scratch, 2);
        return 0; // the focus goes to the first tab stop, File A's entry field
    }
    case WM_CONTROL: notified(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_ACCEPT: {
            PSZ scratch[3];
            if (takeScratch(hwnd, scratch, 3)) {
                openFiles(hwnd, scratch);
                giveScratch(scratch, 3);
            }
            break;
        }
        case DID_DISMISS: WinDismissDlg(hwnd, 0); break;
        case DID_HELPBUTTON: showExtendedHelp(); break;
        }
        return 0;
    case HM_INFORM: showColourInformation(); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT MYENTRYFIELDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR) {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT key = SHORT2FROMMP(mp2);
        if ((flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) && (key == VK_ENTER || key == VK_NEWLINE))
            WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_COMMAND, MPFROMSHORT(DID_ACCEPT),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
    if (entryFieldProc) return entryFieldProc(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
