// The parts of the Open Files dialog that work on names and lists alone.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"
#include "resources/ids.h"

// The procedure relies on the offsets of template 100's control ids
// (resources/ids.h): for a Files list f the entry field is f - 4; for a
// Directories list d the directory text is d - 4, the Files list d - 2, the
// entry field d - 6.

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
