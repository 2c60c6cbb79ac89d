// The window thread's services: the process-wide handles that live from
// start-up to shutdown (anchor block, help instance, main frame, exit
// status), the problem box and the pool of path buffers. Start-up sets them
// up; the window, editing and the dialogs use them.
//
// Everything here belongs to the window thread.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

extern HAB hab;                    // anchor block of the window thread
extern HWND hwndHelp;              // help instance (NULLHANDLE when none)
extern HWND hwndFrame, hwndClient; // main frame and its client, once created
extern HWND hwndMenu;              // main frame's menu, once the client is created
extern LONG exitStatus;            // 1 once a composite was saved, else 0

// Sends MM_SETITEMATTR to the main frame's menu for `id` (searching
// submenus) setting `attr` (MIA_CHECKED or MIA_DISABLED) on or off.
void setMenuItemAttr(USHORT id, USHORT attr, BOOL on);

// Shows `text` in the problem box ("Problem", one OK button, the exclamation
// icon, window id 201) and returns when the user has pressed OK. The box is
// owned by the main frame once that exists.
void showProblem(PCSZ text);

// Takes a buffer of `size` bytes from the pool of small text buffers. When
// the pool cannot supply it the problem box says "Can not allocate memory"
// and nullptr is returned; the caller only stops what it was doing.
PSZ getPathBuffer(ULONG size);

// Gives back a buffer taken with getPathBuffer, with the same size.
void freePathBuffer(PVOID buffer, ULONG size);
