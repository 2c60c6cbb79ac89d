// Turning the command line's names into the names of File A and File B, and
// deciding whether the comparison can start at once.
//
// Names are full path names made absolute against the current directory; a
// directory is marked by a trailing '/', the root is "/". Every buffer here
// is a path buffer of maxPathLength bytes, and nothing is ever written past
// it: a name that does not fit is refused with the problem box.
#pragma once

#include "platform/base.h"

// What resolveFileName made of a name.
#define RESOLVE_DONE 0 // the full name of a file, or of a directory ending in '/'
#define RESOLVE_ASK  1 // the user must choose: the buffer holds a starting point
#define RESOLVE_END  2 // cannot go on; the reason has been shown

// What start-up does after the names were resolved: the OR of both results.
// 2 or 3 end the program.
#define START_NOW 0 // compare at once
#define START_ASK 1 // run the Open Files dialog first

// Writes the current directory into `buffer` as a full name ending in '/'
// (the root gives "/"). Gives 1, or 0 when no scratch buffer could be taken.
// When the current directory cannot be named (it was removed, or its name
// does not fit) the buffer is left empty, which the Open Files dialog lists
// as the current directory.
BOOL currentDirectoryName(PSZ buffer);

// Rewrites the name in `buffer` in place as its full name (RESOLVE_DONE),
// or as a starting point for the user (RESOLVE_ASK): the name as typed when
// no full name could be made, else the current directory.
USHORT resolveFileName(PSZ buffer);

// Copies `name` into `buffer` when it fits (maxPathLength bytes with its
// NUL) and gives TRUE; otherwise shows "Name too long: " with the start of
// the name, leaves `buffer` empty and gives FALSE.
BOOL copyPathName(PSZ buffer, PCSZ name);

// Fills `nameA` and `nameB` from the command line (`nameCount` names; any
// after the second are ignored) and gives the start decision: START_NOW,
// START_ASK, or 2 or more to end.
USHORT decideStartNames(int nameCount, char **names, PSZ nameA, PSZ nameB);

// Shows the problem text `id` with `name` appended (escaped as messages show
// names) and the system's `reason` in brackets when there is one, built in a
// buffer of its own so that the worker's message buffer is never touched
// from here.
void showNamedProblem(ULONG id, PCSZ name, PCSZ reason = nullptr);

// Whether the command line names two folders (its first two names): then
// `nameA` and `nameB` hold their full names, each ending in '/', for the
// folder window. FALSE, with nothing shown, for anything else: the names
// are then resolved as decideStartNames does, with its messages.
BOOL bothFolders(int nameCount, char **names, PSZ nameA, PSZ nameB);
