// Full names for batch mode's two arguments.
//
// The rules are those of the window's start-up: the full name is made
// lexically against the current directory; a name that does not exist is
// reported; a directory gets a trailing '/', so that the comparison run
// completes a File B directory with File A's file name. Unlike the window,
// batch mode has no Open Files dialog to fall back on, so every failure is
// final.
#include "app/batch/names.h"

#include "engine/message.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

#include <cstring>

bool resolveBatchName(const char *name, char *buffer, ULONG size, char *problem,
                      std::size_t problemSize)
{
    problem[0] = '\0';
    std::size_t length = std::strlen(name);
    if (length >= size) {
        formatMessage(problem, (ULONG)problemSize, IDS_NAME_TOO_LONG, name);
        return false;
    }
    // A directory typed with a trailing '/' loses it; the root stays "/".
    std::memcpy(buffer, name, length + 1);
    if (length >= 2 && buffer[length - 1] == '/')
        buffer[--length] = '\0';
    // Made in place; a failure leaves the name as typed for the message.
    if (DosQueryPathInfo(buffer, FIL_QUERYFULLNAME, buffer, size) != NO_ERROR) {
        formatMessage(problem, (ULONG)problemSize, IDS_CANNOT_QUERY, buffer);
        return false;
    }
    length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '/')
        return true;                         // the root directory
    FILESTATUS3 status;
    if (DosQueryPathInfo(buffer, FIL_STANDARD, &status, sizeof status) != NO_ERROR) {
        formatMessage(problem, (ULONG)problemSize, IDS_CANNOT_FIND, buffer);
        return false;
    }
    if (status.attrFile & FILE_DIRECTORY) {
        if (length + 2 > size) {
            // No room for the '/' that marks it as a directory.
            formatMessage(problem, (ULONG)problemSize, IDS_NAME_TOO_LONG, buffer);
            return false;
        }
        buffer[length] = '/';
        buffer[length + 1] = '\0';
    }
    return true;
}
