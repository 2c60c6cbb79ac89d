// Start-up and shutdown of the window program.
//
// Everything that lives as long as the process is set up here in a fixed
// order and taken down in the reverse order; a step that fails jumps to the
// shutdown step that undoes what was done before it. The comparison worker
// starts as soon as the file names are known and the display fonts are
// collected: loading and comparing overlap the making of the window, while
// the fonts and the memory kept for saying that memory ran out
// (services/memoryreserve.cpp) are had before the comparison takes its
// share. Its reports are kept until the client window exists
// (app/reports.cpp). It is told to quit at shutdown; nobody waits for it.
#include "app/startup.h"

#include "app/batch/session.h"
#include "app/reports.h"
#include "engine/columns.h"
#include "engine/inlineoption.h"
#include "engine/label.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/pm/desktop.h"
#include "platform/pm/toolkit.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/memoryreserve.h"
#include "services/pool.h"
#include "services/services.h"
#include "window/client.h"
#include "window/dialogs.h"
#include "window/filenames.h"
#include "window/folders.h"
#include "window/window.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <mutex>

// The desktop entry's name without ".desktop": Wayland compositors find the
// window's icon and name through it.
#define DESKTOP_FILE_NAME "io.github.velk.Velk"

static void createHelpInstance()
{
    static CHAR title[200];
    WinLoadString(hab, NULLHANDLE, IDS_HELP_TITLE, sizeof title, title);
    HELPINIT init = {};
    init.cb = sizeof init;
    init.pszTutorialName = nullptr;
    init.phtHelpTable = HELPTABLE_RESOURCE(ID_VELK);
    init.hmodHelpTableModule = NULLHANDLE;
    init.hmodAccelActionBarModule = NULLHANDLE;
    init.idAccelTable = 0;
    init.idActionBar = 0;
    init.pszHelpWindowTitle = title;
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = (PSZ) "velk.hlp";
    hwndHelp = WinCreateHelpInstance(hab, &init);
}

// The title lines of File A and File B show their labels where they have
// them, from the first paint on.
static void showLabelledNames()
{
    viewTitle[VIEW_FILE_A] = (PSZ)shownFileName(0, fileNameA);
    viewTitle[VIEW_FILE_B] = (PSZ)shownFileName(1, fileNameB);
    showViewTitle();
}

// Whether the toolkit has a display to open: a platform chosen with
// QT_QPA_PLATFORM, an X display or a Wayland one.
static bool displayNamed()
{
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(variable);
        if (value && value[0]) return true;
    }
    return false;
}

// Says on standard error, in one line, why the window cannot start.
static void reportStartFailure(ULONG id, const char *reason)
{
    CHAR text[200];
    WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof text, text);
    std::fprintf(stderr, "velk: %s%s\n", text, reason ? reason : "");
}

// The toolkit cannot go on (no platform, no threads): nothing of the
// session can be kept, and waiting would only hang. Ends with status 2.
static void toolkitFailed(const char *reason)
{
    // A display that cannot be reached, a thread that cannot start: when
    // memory has run out, that is the reason to give.
    if (memoryIsShort())
        reportStartFailure(IDS_NO_MEMORY, nullptr);
    else
        reportStartFailure(IDS_WINDOW_FAILED, reason);
    std::_Exit(2);
}

bool waitForWorkerAtEnd;

// The problem box says "Can not allocate memory".
static void sayNoMemory()
{
    CHAR text[200];
    WinLoadString(hab, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
    showProblem(text);
}

// Collects the display fonts (the toolkit's catalogue of them, which the
// client window and the font dialog read) and takes the memory reserve.
// The reserve is taken once before, as a test that there is room for the
// catalogue: the font library does not survive running out of memory.
// FALSE, having said "Can not allocate memory", when memory is too short.
static BOOL displayFontsCollected()
{
    if (takeMemoryReserve()) {
        giveBackMemoryReserve();
        LONG none = 0;
        GpiQueryFonts(NULLHANDLE, QF_PUBLIC, nullptr, &none, sizeof(FONTMETRICS), nullptr);
        if (takeMemoryReserve()) return TRUE;
    }
    sayNoMemory();
    return FALSE;
}

// The comparison worker. With two folders it starts when the folder window
// opens its first pair of files.
static TID worker;

static BOOL startWorker(void)
{
    if (DosCreateThread(&worker, CompareWorker, 0, CREATE_READY | STACK_SPARSE, WORKER_STACK_SIZE) ==
        NO_ERROR)
        return TRUE;
    worker = 0;
    // Under a memory limit the thread's stack is what was refused. With two
    // folders the window is there to say so.
    if (!memoryIsShort())
        reportStartFailure(IDS_WINDOW_FAILED, "the system refused to start a thread");
    else if (hwndFrame)
        sayNoMemory();
    else
        reportStartFailure(IDS_NO_MEMORY, nullptr);
    return FALSE;
}

int showProblemBeforeStart(const char *text)
{
    if (!displayNamed()) return FALSE;
    std::setlocale(LC_ALL, "");
    watchToolkitMessages(toolkitFailed);
    setDesktopEntryName(DESKTOP_FILE_NAME);
    hab = WinInitialize(0);
    if (!hab) return FALSE;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (hmq) {
        showProblem(text);
        WinDestroyMsgQueue(hmq);
    }
    WinTerminate(hab);
    hab = NULLHANDLE;
    return hmq != NULLHANDLE;
}

int runVelk(int nameCount, char **names)
{
    HMQ hmq = NULLHANDLE;
    BOOL folderMode = FALSE;
    ULONG frameFlags = FCF_STANDARD;
    int step; // the shutdown step to go to
    USHORT decision = START_NOW;
    int status = -1; // the exit status when start-up fails, else exitStatus

    // No result yet: the window shows nothing of the line table until its
    // first comparison reports (a run before this one in the same process
    // may have left these set).
    resultsReady = FALSE;
    forgetOverview();

    if (!displayNamed()) {
        reportStartFailure(IDS_NO_DISPLAY, nullptr);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    limitMallocArenas();
    watchMemoryExhaustion();
    watchToolkitMessages(toolkitFailed);
    setDesktopEntryName(DESKTOP_FILE_NAME);
    hab = WinInitialize(0);
    if (!hab) return exitStatus;
    hmq = WinCreateMsgQueue(hab, 0);
    if (!hmq) {
        step = 5;
        goto shutdown;
    }
    createHelpInstance();
    DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &maxPathLength, sizeof maxPathLength);
    loadSettings(&settings);
    loadInlineOption();
    loadRepeatedOption();
    applySessionFlags(&settings);

    // Without memory for the name buffers the window ends as batch mode
    // does, with status 2.
    status = 2;
    if (!createSubHeap(SUBHEAP_PATH_BUFFERS * maxPathLength)) {
        sayNoMemory();
        step = 3;
        goto shutdown;
    }
    step = 2;
    fileNameA = getPathBuffer(maxPathLength);
    if (!fileNameA) goto shutdown;
    fileNameB = getPathBuffer(maxPathLength);
    if (!fileNameB) goto shutdown;
    status = -1;

    // Two folders open the folder window, whose rows name the files.
    folderMode = bothFolders(nameCount, names, fileNameA, fileNameB);
    if (!folderMode) {
        decision = decideStartNames(nameCount, names, fileNameA, fileNameB);
        // A label names the file given on the command line; a file chosen
        // instead in the Open Files dialog shows its own name.
        bindFileLabel(0, fileNameA);
        bindFileLabel(1, fileNameB);
    }
    switch (decision) {
    case START_NOW: break;
    case START_ASK:
        if (WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, OPENDLGPROC, NULLHANDLE, IDD_OPEN_FILES, nullptr) != 1)
            goto shutdown;
        break;
    default: goto shutdown;
    }

    // The display fonts are collected, and the memory that reports a failure
    // is reserved, before the worker takes the comparison's memory: under a
    // limit the toolkit's font catalogue could otherwise find none left.
    if (!displayFontsCollected()) {
        status = 2;
        goto shutdown;
    }

    // The names are known: the first run loads and compares while the
    // window is made. What it reports waits for the client window.
    holdReports();
    compareReport = reportToClient;
    drawnWidthsWanted = true; // for the horizontal scroll range
    if (DosCreateEventSem(nullptr, &compareEvent, 0, FALSE) != NO_ERROR) goto shutdown;
    startPairWorker = startWorker;
    if (!folderMode && !startWorker()) {
        status = 2;
        goto shutdown;
    }

    if (!WinRegisterClass(hab, CLIENT_CLASS_NAME, CLIENTWNDPROC, CS_SIZEREDRAW, 0)) goto shutdown;
    // The folder window takes the comparison window's place before the
    // frame is first shown.
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, folderMode ? 0 : WS_VISIBLE, &frameFlags, CLIENT_CLASS_NAME,
                                   "", 0, NULLHANDLE, ID_VELK, &hwndClient);
    if (!hwndFrame) goto shutdown;
    showLabelledNames();
    if (folderMode) {
        if (!openFolderWindow(fileNameA, fileNameB)) goto shutdown;
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);
    }

    step = 1;
    // Without a help instance (no help library) Velk still runs, only
    // without help.
    if (hwndHelp && !WinAssociateHelpInstance(hwndHelp, hwndFrame)) goto shutdown;
    openReports(nullptr);

    {
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    }

shutdown:
    // The worker ends at its next check; the window thread does not wait.
    // From here on its reports are dropped: the windowing layer is being
    // taken down.
    if (worker != 0) requestComparison(STAGE_QUIT, FALSE);
    if (worker != 0 && waitForWorkerAtEnd) DosWaitThread(&worker, DCWW_WAIT);
    worker = 0;
    // The folder window's threads stop within a block of what they read;
    // they post to the window, so they end before the windowing layer does.
    endFolderWork();
    closeReports();
    if (step <= 1) {
        WinDestroyWindow(hwndFrame);
        hwndFrame = hwndClient = NULLHANDLE;
    }
    if (step <= 2) {
        // The worker is not waited for and may still be taking the names
        // for a run; once the buffers go back with the SubHeap it must find
        // no name rather than freed memory.
        {
            std::lock_guard<std::mutex> guard(fileNameLock);
            fileNameA = fileNameB = nullptr;
        }
        unsetSubHeap();
    }
    if (step <= 3 && hwndHelp) {
        WinDestroyHelpInstance(hwndHelp);
        hwndHelp = NULLHANDLE;
    }
    if (step <= 4) WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return status >= 0 ? status : (int)exitStatus;
}
