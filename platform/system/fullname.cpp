// Full names, path information and the current directory.
//
// A full name is made lexically: the name is put after the current
// directory unless it starts with '/', then empty and "." components are
// dropped and ".." removes the component before it (never climbing above the
// root). Nothing is looked up, so a full name can be made for a name that
// does not exist; whether it exists is the separate FIL_STANDARD query.
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/dos.h"
#include "platform/system/fileinfo.h"

// Appends the components of `name` to the full name in out[0..*length).
static BOOL appendComponents(PSZ out, ULONG size, ULONG *length, PCSZ name)
{
    const char *p = name;
    while (*p != '\0') {
        while (*p == '/') p++;
        const char *end = p;
        while (*end != '\0' && *end != '/') end++;
        size_t n = (size_t)(end - p);
        if (n == 0 || (n == 1 && p[0] == '.')) {
            // nothing to add
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            while (*length > 1 && out[*length - 1] != '/') (*length)--;
            if (*length > 1) (*length)--; // the '/' before the removed component
        } else {
            ULONG needed = *length + (*length > 1 ? 1 : 0) + (ULONG)n;
            if (needed + 1 > size) return FALSE;
            if (*length > 1) out[(*length)++] = '/';
            std::memcpy(out + *length, p, n);
            *length += (ULONG)n;
        }
        p = end;
    }
    out[*length] = '\0';
    return TRUE;
}

static APIRET queryFullName(PCSZ name, PSZ out, ULONG size)
{
    if (name[0] == '\0') return ERROR_INVALID_NAME;
    if (size < 2) return ERROR_BUFFER_OVERFLOW;
    // Built in a scratch buffer first so a failure leaves `out` unchanged and
    // `name` may be `out` itself.
    static thread_local char scratch[PATH_MAX + 1];
    ULONG limit = size < sizeof scratch ? size : (ULONG)sizeof scratch;
    ULONG length = 1;
    scratch[0] = '/';
    scratch[1] = '\0';
    if (name[0] != '/') {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) == nullptr)
            return errno == ERANGE ? ERROR_BUFFER_OVERFLOW : ERROR_PATH_NOT_FOUND;
        if (!appendComponents(scratch, limit, &length, here)) return ERROR_BUFFER_OVERFLOW;
    }
    if (!appendComponents(scratch, limit, &length, name)) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(out, scratch, length + 1);
    return NO_ERROR;
}

static const char *lastComponent(PCSZ name)
{
    const char *slash = std::strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

APIRET DosQueryPathInfo(PCSZ name, ULONG level, PVOID info, ULONG size)
{
    if (name == nullptr || info == nullptr) return ERROR_INVALID_PARAMETER;
    if (level == FIL_QUERYFULLNAME) return queryFullName(name, (PSZ)info, size);
    if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (size < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    if (name[0] == '\0') return ERROR_FILE_NOT_FOUND;
    struct stat st;
    if (stat(name, &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return ERROR_FILE_NOT_FOUND;
        if (errno == ENAMETOOLONG) return ERROR_INVALID_NAME;
        return ERROR_ACCESS_DENIED;
    }
    fillFileStatus(st, lastComponent(name), (FILESTATUS3 *)info);
    return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG disk, PULONG driveMap)
{
    if (disk != nullptr) *disk = 0;
    if (driveMap != nullptr) *driveMap = 0;
    return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG, PSZ buffer, PULONG size)
{
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr || here[0] != '/') return ERROR_PATH_NOT_FOUND;
    ULONG needed = (ULONG)std::strlen(here); // without the leading '/', with the NUL
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(buffer, here + 1, needed);
    return NO_ERROR;
}
