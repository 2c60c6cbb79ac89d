// The process-wide services of the window program: the handles that live
// from start-up to shutdown, the problem box and the pool of small text
// buffers.
//
// The pool is one block reserved without committing anything and made into
// a sparse sub-allocation pool, so its pages are committed only as buffers
// are taken. It holds the two file-name buffers for the whole run and the
// short-lived scratch buffers of the name handling and of the frame title;
// each of those is given back, with the size it was taken with, by the step
// that took it.
#include "services/services.h"

#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/memoryreserve.h"
#include "services/pool.h"

HAB hab;
HWND hwndHelp;
HWND hwndFrame;
HWND hwndClient;
HWND hwndMenu;
LONG exitStatus;

static PVOID subHeap;

BOOL createSubHeap(ULONG size)
{
    PVOID base = nullptr;
    if (DosAllocMem(&base, size, PAG_READ | PAG_WRITE) != NO_ERROR) return FALSE;
    DosSubSetMem(base, DOSSUB_INIT | DOSSUB_SPARSE_OBJ, size);
    subHeap = base;
    return TRUE;
}

void unsetSubHeap()
{
    // The block itself stays until the process ends: the worker may still
    // be reading the file names in it.
    if (subHeap) DosSubUnsetMem(subHeap);
    subHeap = nullptr;
}

void setMenuItemAttr(USHORT id, USHORT attr, BOOL on)
{
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(attr, on ? attr : 0));
}

void showProblem(PCSZ text)
{
    // The box needs memory of its own, and what it reports may be that
    // there is none left: the reserve is given back while it is shown.
    giveBackMemoryReserve();
    CHAR title[100];
    WinLoadString(hab, NULLHANDLE, IDS_PROBLEM, sizeof title, title);
    WinMessageBox(HWND_DESKTOP, hwndFrame, text, title, IDW_PROBLEM,
                  MB_OK | MB_ICONEXCLAMATION | MB_APPLMODAL);
    takeMemoryReserve();
}

PSZ getPathBuffer(ULONG size)
{
    PVOID block = nullptr;
    if (!subHeap || DosSubAllocMem(subHeap, &block, size) != NO_ERROR) {
        CHAR text[200];
        WinLoadString(hab, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
        showProblem(text);
        return nullptr;
    }
    return (PSZ)block;
}

void freePathBuffer(PVOID buffer, ULONG size)
{
    if (subHeap && buffer) DosSubFreeMem(subHeap, buffer, size);
}
