// Full names for batch mode's two arguments.
//
// The rules are those of the window's start-up (fullFileName): the full name
// is made lexically against the current directory; a name that does not
// exist is reported; a directory gets a trailing '/', so that the comparison
// run completes a File B directory with File A's file name. Unlike the
// window, batch mode has no Open Files dialog to fall back on, so every
// failure is final.
#include "app/batch/names.h"

#include "engine/filename.h"
#include "engine/message.h"
#include "resources/ids.h"

#include <cstring>

bool resolveBatchName(const char *name, const char *label, char *buffer, ULONG size, char *problem,
                      std::size_t problemSize)
{
    problem[0] = '\0';
    std::size_t length = std::strlen(name);
    if (length >= size) {
        formatMessage(problem, (ULONG)problemSize, IDS_NAME_TOO_LONG, label ? label : name);
        return false;
    }
    std::memcpy(buffer, name, length + 1);
    ULONG problemId = fullFileName(buffer, size);
    if (problemId != 0) {
        formatMessageWithReason(problem, (ULONG)problemSize, problemId, label ? label : buffer,
                                fullFileNameReason());
        return false;
    }
    return true;
}
