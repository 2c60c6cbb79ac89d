// Private to the system half: turning POSIX file data into the records of
// dos.h.
#pragma once

#include <sys/stat.h>

#include "platform/system/dos.h"

// Fills the date, time, size and attribute fields from `st`. `name` is the
// entry's own name (its last component), used for FILE_HIDDEN; may be null.
void fillFileStatus(const struct stat &st, const char *name, FILESTATUS3 *info);
// The APIRET for an errno value of a failed file call.
APIRET errorFromErrno(int error);
