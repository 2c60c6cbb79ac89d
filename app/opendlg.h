// The parts of the Open Files dialog that work on names and lists alone.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

// Control ids of template 100. The procedure relies on their offsets: for a
// Files list f the entry field is f - 4; for a Directories list d the
// directory text is d - 4, the Files list d - 2, the entry field d - 6.
#define IDC_OPEN_ENTRY_A 101
#define IDC_OPEN_ENTRY_B 102
#define IDC_OPEN_DIR_A   103
#define IDC_OPEN_DIR_B   104
#define IDC_OPEN_FILES_A 105
#define IDC_OPEN_FILES_B 106
#define IDC_OPEN_DIRS_A  107
#define IDC_OPEN_DIRS_B  108

// Room for a directory text with the search's "*".
#define OPEN_PATTERN_SIZE 4098

// Fills the (empty) Files and Directories lists of one side with the
// entries of `directory` (a text ending in '/', or empty for the current
// directory), each list in ascending order. Hidden names are left out;
// ".." is offered except at the root and for the current directory. A
// directory that cannot be read leaves both lists empty.
void fillFileLists(PCSZ directory, HWND hwndFiles, HWND hwndDirectories);

// Makes the directory text `directory` (ending in '/') name its parent: the
// last component is cut, the closing '/' kept ("/a/b/" -> "/a/", "/a/" ->
// "/"). A relative text with nothing to cut gets "../" appended. FALSE when
// that does not fit `size` bytes; the text is then unchanged.
BOOL parentDirectory(PSZ directory, ULONG size);

// `name` holds a directory text; appends `entry`, or replaces the text by
// `entry` when that is absolute. FALSE, unchanged, when the result would not
// fit maxPathLength bytes.
BOOL appendEntryName(PSZ name, PCSZ entry);
