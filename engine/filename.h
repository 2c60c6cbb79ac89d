// Velk's full file names: absolute against the current directory, "." and
// ".." folded, a directory marked by a trailing '/' (the root is "/"). The
// mark is what the worker reads when it completes File B's name from File
// A's, and what the Open Files dialog lists as a directory.
#pragma once

#include "platform/base.h"

// Rewrites the name in `buffer` (`size` bytes) in place as its full name.
// Returns 0, or the string id of the problem with the name its message
// shows left in `buffer`: IDS_CANNOT_QUERY with the name as given (less a
// trailing '/') when no full name can be made, IDS_CANNOT_FIND with the full
// name when nothing of that name exists, IDS_CANNOT_ACCESS with the full
// name when the system cannot look at it (a directory on the way without
// search permission, a component too long), IDS_NAME_TOO_LONG with the full
// name when a directory's mark does not fit, IDS_EMPTY_NAME for an empty
// name. "-" (standard input) stays as it is.
ULONG fullFileName(PSZ buffer, ULONG size);
// The system's reason for the problem the calling thread's last
// fullFileName returned ("Permission denied"), or nullptr when there is
// none to add (the name does not exist, or there was no problem).
PCSZ fullFileNameReason(void);
