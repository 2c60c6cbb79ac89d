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
#include "platform/system/loadstring.h"
#include "resources/ids.h"

#include <cstdio>
#include <cstring>

// The name with its label beside it, as the messages of loading give it.
// Batch mode runs on one thread, so one buffer serves.
static const char *labelled(const char *name, const char *label)
{
    static char text[9000];
    if (!label) return name;
    char format[64];
    WinLoadString(0, 0, IDS_LABELLED_NAME, sizeof format, format);
    std::snprintf(text, sizeof text, format, name, label);
    return text;
}

bool resolveBatchName(const char *name, const char *label, char *buffer, ULONG size, char *problem,
                      std::size_t problemSize)
{
    problem[0] = '\0';
    std::size_t length = std::strlen(name);
    if (length >= size) {
        formatMessage(problem, (ULONG)problemSize, IDS_NAME_TOO_LONG, labelled(name, label));
        return false;
    }
    std::memcpy(buffer, name, length + 1);
    ULONG problemId = fullFileName(buffer, size);
    if (problemId != 0) {
        formatMessageWithReason(problem, (ULONG)problemSize, problemId, labelled(buffer, label),
                                fullFileNameReason());
        return false;
    }
    return true;
}
