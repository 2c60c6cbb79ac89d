// Full names for batch mode's two arguments.
//
// The rules are those of the window's start-up: the full name is made
// lexically against the current directory; a name that does not exist is
// reported; a directory gets a trailing '/', so that the comparison run
// completes a File B directory with File A's file name. Unlike the window,
// batch mode has no Open Files dialog to fall back on, so every failure is
// final.
#include "app/batch/names.h"

#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"

#include <cstdio>
#include <cstring>

#define MESSAGE_TEXT_LIMIT 200

static void buildMessage(ULONG id, const char *name, char *problem, std::size_t problemSize)
{
    char text[MESSAGE_TEXT_LIMIT];
    WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof text, text);
    std::snprintf(problem, problemSize, "%s%s", text, name);
}

bool resolveBatchName(const char *name, char *buffer, ULONG size, char *problem,
                      std::size_t problemSize)
{
    problem[0] = '\0';
    std::size_t length = std::strlen(name);
    if (length >= size) {
        buildMessage(IDS_NAME_TOO_LONG, name, problem, problemSize);
        return false;
    }
    // A directory typed with a trailing '/' loses it; the root stays "/".
    std::memcpy(buffer, name, length + 1);
    if (length >= 2 && buffer[length - 1] == '/')
        buffer[--length] = '\0';
    if (DosQueryPathInfo(name, FIL_QUERYFULLNAME, buffer, size) != NO_ERROR) {
        std::memcpy(buffer, name, length);
        buffer[length] = '\0';
        buildMessage(IDS_CANNOT_QUERY, buffer, problem, problemSize);
        return false;
    }
    length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '/')
        return true;                         // the root directory
    FILESTATUS3 status;
    if (DosQueryPathInfo(buffer, FIL_STANDARD, &status, sizeof status) != NO_ERROR) {
        buildMessage(IDS_CANNOT_FIND, buffer, problem, problemSize);
        return false;
    }
    if (status.attrFile & FILE_DIRECTORY) {
        if (length + 2 > size) {
            // No room for the '/' that marks it as a directory.
            buildMessage(IDS_NAME_TOO_LONG, buffer, problem, problemSize);
            return false;
        }
        buffer[length] = '/';
        buffer[length + 1] = '\0';
    }
    return true;
}
