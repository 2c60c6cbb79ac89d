// Internal interfaces between the folder window's files: its state, the
// rows it shows, painting, the threads that read and compare, and the pair
// it opens in the comparison window.
#pragma once

#include "engine/folderscan.h"
#include "engine/linetext.h"
#include "window/folders.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Child windows of the folder window.
#define FOLDER_ID_VSCROLL 1
#define FOLDER_ID_TITLE   3

// Posted by the folder threads to the folder window; mp1 carries the number
// of the scan they work for, so that what an older scan still sends after a
// Refresh is dropped.
#define WMU_FOLDER_SCANNED 0x1070 // the rows are read (or the reading failed)
#define WMU_FOLDER_RESULTS 0x1071 // comparison results are waiting

struct FolderWork;

// The folder window's state (window thread only).
struct FolderWindow {
    HWND hwnd, vscroll, title;
    std::string roots[2];       // the two folders, full names
    FolderList list;            // the rows, their states filled in as results come
    std::vector<ULONG> shown;   // indexes into list.rows of the rows shown, in order
    LONG cursor, top;           // positions in `shown` of the cursor row and the first row on the page
    bool scanned;               // `list` holds the rows of the latest scan
    bool differingOnly;         // only the rows that differ are shown
    ULONG scanNumber;           // number of the latest scan
    ULONG toCompare, compared;  // pairs of files of the scan, and those compared
    ULONG differ, onlyA, onlyB; // the title's counts
    std::string problem;        // why the latest scan failed, or ""
    ULONG openedRow;            // the list row whose pair the comparison shows
    BOOL pairShown;             // the comparison window shows that pair
    BOOL workerStarted;         // startPairWorker has started the comparison worker
    LONG cx, cy, textTop, textWidth, lineHeight, charWidth, ascent, linesPerPage;
    LONG scrollBarWidth, titleHeight;
    std::shared_ptr<FolderWork> work; // the threads of the latest scan
};
extern FolderWindow folders;

// One pair of files to compare: its row and the two names.
struct FolderJob {
    ULONG row;
    std::string names[2];
};

struct FolderResult {
    ULONG row;
    USHORT state;
    std::string reason;
};

// What the window and the threads of one scan share. The scan thread reads
// the folders into `list` and the pairs into `jobs`, both before it hands
// the list over (under `lock`) and starts the other threads; from then on
// `jobs` is only read. Results go into `results` under `lock`, and the
// window is sent one WMU_FOLDER_RESULTS for all that wait.
struct FolderWork {
    ULONG number;
    HWND window;
    std::string roots[2];
    LineOptions options; // the comparison options when the scan started
    std::atomic<bool> cancelled{false};
    std::vector<FolderJob> jobs;
    std::atomic<std::size_t> nextJob{0};

    std::mutex lock; // guards everything below
    FolderList list;
    bool listReady = false;
    std::string problem;
    std::vector<FolderResult> results;
    bool resultsPosted = false;
};

// foldercompare.cpp: the threads.
// Starts a new scan of folders.roots (the older one, if any, is told to stop).
void startFolderScan(void);
// Moves the scanned rows into `folders` (WMU_FOLDER_SCANNED); FALSE when the
// message answers an older scan.
BOOL takeScannedRows(ULONG number);
// Moves the waiting results into `rows` (WMU_FOLDER_RESULTS).
void takeResults(ULONG number, std::vector<FolderResult> *results);
// Compares the pair of list row `n` again (its files may have been saved
// over in the comparison window); the row waits for the result as at a scan.
void compareRowAgain(ULONG n);
// How many threads compare files: every processor but one, at least one.
int folderThreadCount(void);

// folderfiles.cpp: comparing two files.
// ROW_SAME (the same bytes), ROW_SAME_OPTIONS (the same lines under the
// options, not the same bytes; never for a file with a NUL byte), ROW_DIFFERS,
// or ROW_INCOMPARABLE with the system's reason. Stops early, giving
// ROW_PENDING, once *cancelled is set.
USHORT compareFolderFiles(const char *nameA, const char *nameB, const LineOptions &options,
                          const std::atomic<bool> *cancelled, std::string *reason);

// folderrows.cpp: the rows shown and the cursor.
// Whether a row's state counts as a difference (F7, the differing-only list).
bool stateDiffers(USHORT state);
// Builds `shown` again for the differing-only option, keeping the cursor on
// its row (or the nearest row shown after it).
void showRows(void);
// Counts the title's numbers afresh.
void countRows(void);
// A row to be compared again: out of the counts, waiting for its result.
void forgetRowState(FolderRow *row);
// Puts a result into its row and the counts.
void applyResult(const FolderResult &result);
// Moves the cursor to position `row` of `shown` (clamped), scrolling the
// page to keep it in view.
void moveFolderCursor(LONG row);
// The position in `shown` of the next (direction 1) or previous (-1) row
// that differs, or -1 when there is none that way.
LONG nextDifferingRow(LONG direction);
// Why a row is not comparable: its reason, or for entries that are no
// text what each folder has ("regular file in A, directory in B"); "" for
// other rows.
std::string rowTrouble(const FolderRow *row);
// The list row at the cursor, or nullptr when nothing is shown.
FolderRow *cursorRow(void);

// folderwin.cpp
// Reads both folders again; the cursor goes back to its row's path.
void refreshFolders(void);

// folderpaint.cpp
MRESULT paintFolders(HWND hwnd);
// The frame title ("Velk", the folders, the counts) and the title line
// (progress), both again.
void showFolderTitles(void);
// The text of a row's state column.
void stateText(const FolderRow *row, PSZ text, ULONG size);
void invalidateFolderRows(void);

// folderpair.cpp
// Opens the pair of the cursor row in the comparison window.
void openCursorPair(void);
