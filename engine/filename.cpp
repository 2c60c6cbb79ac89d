// Full file names with the directory mark, shared by start-up and batch mode.
#include <cstring>

#include "engine/filename.h"
#include "platform/system/dos.h"
#include "platform/system/source.h"
#include "resources/ids.h"

ULONG fullFileName(PSZ buffer, ULONG size)
{
    size_t length = std::strlen(buffer);
    if (length == 0) return IDS_EMPTY_NAME;
    // "-" is standard input: it has no full name and is looked at when read.
    if (std::strcmp(buffer, STANDARD_INPUT_NAME) == 0) return 0;
    // A directory typed with a trailing '/' loses it; the root stays "/".
    if (length >= 2 && buffer[length - 1] == '/') buffer[--length] = '\0';
    // Made in place; a failure leaves the name as it was.
    if (DosQueryPathInfo(buffer, FIL_QUERYFULLNAME, buffer, size) != NO_ERROR) return IDS_CANNOT_QUERY;
    length = std::strlen(buffer);
    if (buffer[length - 1] == '/') return 0; // the root: nothing more to learn
    FILESTATUS3 status;
    if (DosQueryPathInfo(buffer, FIL_STANDARD, &status, sizeof status) != NO_ERROR) return IDS_CANNOT_FIND;
    if (status.attrFile & FILE_DIRECTORY) {
        if (length + 2 > size) return IDS_NAME_TOO_LONG; // no room for the mark
        buffer[length] = '/';
        buffer[length + 1] = '\0';
    }
    return 0;
}
