// The folder window: two folders compared row by row. It is the main
// frame's client when Velk is started on two folders; Enter opens a row's
// pair of files in the comparison window (the frame's other client), and
// the comparison's "Back to folder list" brings the list back at the same
// row.
//
// Everything here runs on the window thread, except the threads the window
// starts itself to read the folders and compare their files.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// Class name under which FOLDERWNDPROC is registered.
#define FOLDER_CLASS_NAME "VelkFolders"

MRESULT FOLDERWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The folder window while it exists, else NULLHANDLE.
extern HWND hwndFolders;

// Makes the folder window on the two folders (full names) as the main
// frame's client (hwndFrame), in place of the comparison window (hwndClient),
// and starts reading them. FALSE when the window could not be made.
BOOL openFolderWindow(PCSZ folderA, PCSZ folderB);

// Starts the comparison of the names in fileNameA and fileNameB for the
// first time; set by start-up, which owns the comparison worker. Later
// pairs are compared by requests to the worker it started. FALSE when the
// worker could not be started.
extern BOOL (*startPairWorker)(void);

// The comparison window's command "Back to folder list": after the close
// question when the composite was edited (Cancel stays), the folder window
// is shown again at the row it opened.
void backToFolderList(HWND hwndComparison);

// Shows the folder window again in place of the comparison, asking
// nothing (a comparison of the pair failed).
void showFolderList(void);

// Whether the comparison shown was opened from the folder window.
BOOL pairFromFolders(void);

// Tells every thread of the folder window to stop, and waits until they
// have (each stops within one block of the file it reads).
void endFolderWork(void);
