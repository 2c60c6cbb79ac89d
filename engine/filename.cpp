// Full file names with the directory mark, shared by start-up and batch mode.
#include <cstring>

#include "engine/filename.h"
#include "platform/system/dos.h"
#include "platform/system/source.h"
#include "resources/ids.h"

// The reason of the last problem, copied: the system's text lasts only
// until the thread's next file call.
static thread_local CHAR problemReason[160];

// Keeps the system's reason why `name` could not be looked at; TRUE when
// there is one (the name exists in some form, or the system would not say).
static BOOL keepReason(PCSZ name)
{
    PCSZ reason = pathErrorReason(name);
    problemReason[0] = '\0';
    if (reason == nullptr) return FALSE;
    std::strncpy(problemReason, reason, sizeof problemReason - 1);
    problemReason[sizeof problemReason - 1] = '\0';
    return TRUE;
}

PCSZ fullFileNameReason(void)
{
    return problemReason[0] != '\0' ? problemReason : nullptr;
}

ULONG fullFileName(PSZ buffer, ULONG size)
{
    problemReason[0] = '\0';
    size_t length = std::strlen(buffer);
    if (length == 0) return IDS_EMPTY_NAME;
    // "-" is standard input: it has no full name and is looked at when read.
    if (std::strcmp(buffer, STANDARD_INPUT_NAME) == 0) return 0;
    // A directory typed with a trailing '/' loses it; the root stays "/".
    if (length >= 2 && buffer[length - 1] == '/') buffer[--length] = '\0';
    // Made in place; a failure leaves the name as it was.
    if (DosQueryPathInfo(buffer, FIL_QUERYFULLNAME, buffer, size) != NO_ERROR) {
        keepReason(buffer);
        return IDS_CANNOT_QUERY;
    }
    length = std::strlen(buffer);
    if (buffer[length - 1] == '/') return 0; // the root: nothing more to learn
    FILESTATUS3 status;
    if (DosQueryPathInfo(buffer, FIL_STANDARD, &status, sizeof status) != NO_ERROR)
        return keepReason(buffer) ? IDS_CANNOT_ACCESS : IDS_CANNOT_FIND;
    if (status.attrFile & FILE_DIRECTORY) {
        if (length + 2 > size) return IDS_NAME_TOO_LONG; // no room for the mark
        buffer[length] = '/';
        buffer[length + 1] = '\0';
    }
    return 0;
}
