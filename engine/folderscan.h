// The folder scan: two trees walked side by side into one list of rows, one
// per relative path present in either, in the order `diff -r` visits them
// (the names of each folder sorted as the locale collates them, a folder's
// rows right after its own). The scan only looks at the entries; whether two
// files differ is for whoever uses the list (batch mode compares them one
// by one, a window may compare them on worker threads and write each row's
// state as its result comes).
//
// Links: a link to a file stands for its target. A link to a folder inside
// its tree is walked as that folder, unless the folder is one the walk is
// already inside (a loop: reported, never walked); a link to a folder outside
// its tree is not followed and is compared as a link, by the text it holds.
// Nothing here uses Qt.
#pragma once

#include "platform/base.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// What one tree has at a row's path.
#define ENTRY_NONE      0 // nothing
#define ENTRY_FILE      1 // a regular file (or a link to one)
#define ENTRY_FOLDER    2 // a folder (or a link to one inside the tree)
#define ENTRY_LINK      3 // a link to a folder outside the tree, not followed
#define ENTRY_FIFO      4
#define ENTRY_CHARACTER 5 // a character device
#define ENTRY_BLOCK     6 // a block device
#define ENTRY_SOCKET    7
#define ENTRY_TROUBLE   8 // cannot be looked at: a dangling link, a loop, no permission

// A row's state.
#define ROW_PENDING      0 // two files, not compared yet
#define ROW_SAME         1 // the same bytes (links: the same text)
#define ROW_DIFFERS      2
#define ROW_ONLY_A       3 // in File A's tree alone
#define ROW_ONLY_B       4 // in File B's tree alone
#define ROW_SAME_OPTIONS 5 // equal under the comparison options, not byte for byte
#define ROW_INCOMPARABLE 6 // kinds that differ, a device, or trouble (see reason)
#define ROW_FOLDERS      7 // a folder in both trees: its rows follow

struct FolderRow {
    std::size_t path;   // offset in FolderList::text: relative path, '/' between components
    std::size_t reason; // offset of the reason text of trouble ("recursive directory loop"), or 0
    USHORT state;       // ROW_*
    UCHAR kind[2];      // ENTRY_* in File A's tree and in File B's
    bool empty[2];      // a regular file without bytes
    SHORT troubleSide;  // the side whose entry the reason is about, or -1
    USHORT depth;       // folders above the row's path, 0 at the top
    bool insideOne;     // under a folder that only one tree has
};

struct FolderList {
    std::string roots[2];        // the two folders as given
    std::vector<FolderRow> rows; // in diff -r order
    std::string text;            // the paths and reasons, each ending with a NUL; offset 0 is ""
};

// Scans the folders rootA and rootB (names as given) into *list. Returns
// false when a root itself cannot be read: problem then holds the root's
// name and the system's reason.
bool scanFolders(const char *rootA, const char *rootB, FolderList *list, char *problem, std::size_t size);

// A row's relative path, and the reason of a row in trouble ("" for none).
const char *rowPath(const FolderList *list, const FolderRow *row);
const char *rowReason(const FolderList *list, const FolderRow *row);

// The name of a row's entry in one tree (side 0 or 1), as diff -r shows it:
// the root as given, without its trailing slashes, a '/', the row's path.
std::string rowName(const FolderList *list, const FolderRow *row, int side);
// The folder that holds a row's entry in one tree, as "Only in" names it:
// the root as given for the rows at the top, else rowName of the parent.
std::string rowFolderName(const FolderList *list, const FolderRow *row, int side);
// The last component of a row's path.
const char *rowLastName(const FolderList *list, const FolderRow *row);

// Compares two files byte for byte (sizes first): ROW_SAME, ROW_DIFFERS,
// or ROW_INCOMPARABLE with the system's reason in *reason and the side of
// the file that could not be read in *troubleSide. Uses no shared state, so
// that worker threads may compare rows at once.
USHORT compareFileBytes(const char *nameA, const char *nameB, const char **reason, int *troubleSide);

// The same for two files already open, read from where they stand: also
// ROW_PENDING once *cancelled turns true (cancelled may be null), the
// system's error number in *error for ROW_INCOMPARABLE, and in *binary (may
// be null) whether a NUL byte was seen in what was read.
USHORT compareOpenFiles(const int files[2], const std::atomic<bool> *cancelled, bool *binary, int *error,
                        int *troubleSide);

// Reads up to `size` bytes from an open file, fewer only at its end, going
// on after an interrupted read; -1 on failure (errno tells why). The folder
// window's workers compare their blocks with it too.
ssize_t readFully(int file, char *buffer, std::size_t size);

// The words the GNU tools use for an entry's kind: "regular file",
// "regular empty file", "directory", "symbolic link", "fifo", ...
const char *entryKindName(UCHAR kind, bool empty);
