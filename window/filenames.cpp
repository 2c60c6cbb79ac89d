// File-name resolution for the command line.
//
// A name given on the command line becomes a full name by the file system's
// rules (absolute against the current directory, "." and ".." folded); a
// name that turns out to be a directory gets a trailing '/', the mark that
// the Open Files dialog and the worker read as "directory". A name that does
// not exist is reported and replaced by the current directory, so that the
// Open Files dialog opens there.
#include "window/filenames.h"

#include "engine/filename.h"
#include "engine/message.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

#include <cstdio>
#include <cstring>

void showNamedProblem(ULONG id, PCSZ name, PCSZ reason)
{
    CHAR text[512];
    CHAR suffix[128] = "";
    if (reason != nullptr && reason[0] != '\0') std::snprintf(suffix, sizeof suffix, " (%.100s)", reason);
    size_t length = (size_t)WinLoadString(hab, NULLHANDLE, id, 201, text);
    // The name is shown escaped; one longer than the text has room for is
    // cut with "..." so the box still says what it is about. The reason
    // is kept whole.
    size_t room = sizeof text - length - std::strlen(suffix);
    BOOL whole = FALSE;
    escapeName(text + length, room, name, &whole);
    if (!whole) {
        escapeName(text + length, room - 3, name, nullptr);
        std::strcat(text, "...");
    }
    std::strcat(text, suffix);
    showProblem(text);
}

BOOL copyPathName(PSZ buffer, PCSZ name)
{
    size_t length = std::strlen(name);
    if (length >= maxPathLength) {
        buffer[0] = '\0';
        showNamedProblem(IDS_NAME_TOO_LONG, name);
        return FALSE;
    }
    std::memcpy(buffer, name, length + 1);
    return TRUE;
}

BOOL currentDirectoryName(PSZ buffer)
{
    PSZ scratch = getPathBuffer(maxPathLength);
    if (!scratch) return FALSE;
    ULONG size = maxPathLength;
    buffer[0] = '\0';
    // The system gives the path without its leading '/', empty for the root.
    // A current directory that cannot be named leaves the buffer empty.
    if (DosQueryCurrentDir(0, scratch, &size) == NO_ERROR) {
        size_t length = std::strlen(scratch);
        if (length == 0)
            std::strcpy(buffer, "/");
        else if (length + 3 <= maxPathLength)
            std::snprintf(buffer, maxPathLength, "/%s/", scratch);
    }
    freePathBuffer(scratch, maxPathLength);
    return TRUE;
}

// The name does not exist (or cannot be used): say so, then offer the
// current directory instead.
static USHORT offerCurrentDirectory(PSZ buffer)
{
    return currentDirectoryName(buffer) ? RESOLVE_ASK : RESOLVE_END;
}

USHORT resolveFileName(PSZ buffer)
{
    ULONG problem = fullFileName(buffer, maxPathLength);
    if (problem == 0) return RESOLVE_DONE;
    showNamedProblem(problem, buffer, fullFileNameReason());
    // A name that cannot even be made full stays as typed for the user to
    // mend; one that names nothing usable gives way to the current directory.
    if (problem == IDS_CANNOT_QUERY || problem == IDS_EMPTY_NAME) return RESOLVE_ASK;
    return offerCurrentDirectory(buffer);
}

// One command-line name into a buffer, then resolved. A name too long for
// the buffer is refused and the current directory offered instead.
static USHORT takeName(PSZ buffer, PCSZ name)
{
    if (!copyPathName(buffer, name)) return offerCurrentDirectory(buffer);
    return resolveFileName(buffer);
}

USHORT decideStartNames(int nameCount, char **names, PSZ nameA, PSZ nameB)
{
    USHORT decision;
    if (nameCount < 1)
        decision = currentDirectoryName(nameA) ? START_ASK : 2;
    else
        decision = takeName(nameA, names[0]);
    if (decision >= 2) return decision;

    if (nameCount < 2) {
        // The Open Files dialog always opens, both sides on File A's name.
        std::strcpy(nameB, nameA);
        return START_ASK;
    }
    size_t lengthA = std::strlen(nameA);
    if (lengthA > 0 && nameA[lengthA - 1] == '/') decision = START_ASK; // File A must be a file
    decision |= takeName(nameB, names[1]);
    return decision;
}

BOOL bothFolders(int nameCount, char **names, PSZ nameA, PSZ nameB)
{
    if (nameCount < 2) return FALSE;
    PSZ buffers[2] = {nameA, nameB};
    for (int side = 0; side < 2; side++) {
        size_t length = std::strlen(names[side]);
        if (length >= maxPathLength) return FALSE;
        std::memcpy(buffers[side], names[side], length + 1);
        if (fullFileName(buffers[side], maxPathLength) != 0) return FALSE;
        size_t full = std::strlen(buffers[side]);
        if (full == 0 || buffers[side][full - 1] != '/') return FALSE;
    }
    return TRUE;
}
