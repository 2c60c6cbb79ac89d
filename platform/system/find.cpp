// Directory searches: DosFindFirst, DosFindNext, DosFindClose over opendir.
//
// A pattern is a directory part (everything up to its last '/', the current
// directory when there is none) and a name pattern matched with fnmatch.
// Names beginning with '.' are hidden (found only with FILE_HIDDEN), except
// "..", which is found in every directory but the root. FIFOs, devices and
// sockets count as system entries, found only with FILE_SYSTEM, so a file
// list never offers what Velk would refuse to open.
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <sys/stat.h>

#include "platform/system/dos.h"
#include "platform/system/fileinfo.h"

struct Search {
    DIR *dir;
    ULONG attribute;
    BOOL isRoot;
    char pattern[CCHMAXPATHCOMP];
};

// Searches are few and short-lived: a small table, indexed by handle - 1.
#define MAX_SEARCHES 64
static Search searches[MAX_SEARCHES];
static std::mutex searchLock;

static Search *searchOf(HDIR handle)
{
    if (handle == 0 || handle > MAX_SEARCHES) return nullptr;
    Search *search = &searches[handle - 1];
    return search->dir != nullptr ? search : nullptr;
}

// Whether the entry belongs in the result; fills `entry` when it does.
static BOOL takeEntry(Search *search, struct dirent *found, FILEFINDBUF3 *entry)
{
    const char *name = found->d_name;
    if (std::strcmp(name, ".") == 0) return FALSE;
    BOOL parent = std::strcmp(name, "..") == 0;
    if (parent && search->isRoot) return FALSE;
    if (name[0] == '.' && !parent && (search->attribute & FILE_HIDDEN) == 0) return FALSE;
    if (fnmatch(search->pattern, name, 0) != 0) return FALSE;
    size_t length = std::strlen(name);
    if (length >= CCHMAXPATHCOMP) return FALSE;
    struct stat st;
    int dirFd = dirfd(search->dir);
    if (fstatat(dirFd, name, &st, 0) != 0 && fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FALSE;
    FILESTATUS3 status;
    fillFileStatus(st, name, &status);
    if (parent) status.attrFile &= ~(ULONG)FILE_HIDDEN;
    if ((status.attrFile & FILE_DIRECTORY) && (search->attribute & FILE_DIRECTORY) == 0) return FALSE;
    if ((status.attrFile & FILE_SYSTEM) && (search->attribute & FILE_SYSTEM) == 0) return FALSE;
    std::memset(entry, 0, sizeof *entry);
    entry->fdateCreation = status.fdateCreation;
    entry->ftimeCreation = status.ftimeCreation;
    entry->fdateLastAccess = status.fdateLastAccess;
    entry->ftimeLastAccess = status.ftimeLastAccess;
    entry->fdateLastWrite = status.fdateLastWrite;
    entry->ftimeLastWrite = status.ftimeLastWrite;
    entry->cbFile = status.cbFile;
    entry->cbFileAlloc = status.cbFileAlloc;
    entry->attrFile = status.attrFile;
    entry->cchName = (UCHAR)length;
    std::memcpy(entry->achName, name, length + 1);
    return TRUE;
}

// Fills up to *count entries into `buffer`, chained by oNextEntryOffset.
static APIRET fillEntries(Search *search, PVOID buffer, ULONG size, PULONG count)
{
    ULONG wanted = *count;
    *count = 0;
    if (wanted == 0 || size < sizeof(FILEFINDBUF3)) return ERROR_BUFFER_OVERFLOW;
    ULONG room = size / sizeof(FILEFINDBUF3);
    if (wanted > room) wanted = room;
    FILEFINDBUF3 *entries = (FILEFINDBUF3 *)buffer;
    ULONG stored = 0;
    while (stored < wanted) {
        errno = 0;
        struct dirent *found = readdir(search->dir);
        if (found == nullptr) break;
        if (!takeEntry(search, found, &entries[stored])) continue;
        if (stored > 0) entries[stored - 1].oNextEntryOffset = sizeof(FILEFINDBUF3);
        stored++;
    }
    *count = stored;
    return stored > 0 ? NO_ERROR : ERROR_NO_MORE_FILES;
}

APIRET DosFindFirst(PCSZ pattern, PHDIR handle, ULONG attribute, PVOID buffer, ULONG size, PULONG count,
                    ULONG level)
{
    if (pattern == nullptr || handle == nullptr || buffer == nullptr || count == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    const char *slash = std::strrchr(pattern, '/');
    const char *namePart = slash != nullptr ? slash + 1 : pattern;
    if (std::strlen(namePart) >= CCHMAXPATHCOMP) return ERROR_INVALID_NAME;
    char directory[PATH_MAX];
    size_t dirLength = slash != nullptr ? (size_t)(slash - pattern) + 1 : 0;
    if (dirLength >= sizeof directory) return ERROR_INVALID_NAME;
    if (dirLength == 0) {
        std::strcpy(directory, ".");
    } else {
        std::memcpy(directory, pattern, dirLength);
        directory[dirLength] = '\0';
    }
    struct stat here, root;
    DIR *dir = opendir(directory);
    if (dir == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    BOOL isRoot = fstat(dirfd(dir), &here) == 0 && stat("/", &root) == 0 && here.st_dev == root.st_dev &&
                  here.st_ino == root.st_ino;

    std::unique_lock<std::mutex> guard(searchLock);
    HDIR chosen = 0;
    if (*handle != HDIR_CREATE && *handle != 0 && *handle <= MAX_SEARCHES) {
        chosen = *handle; // reuse the caller's handle: its old search ends
        if (searches[chosen - 1].dir != nullptr) closedir(searches[chosen - 1].dir);
        searches[chosen - 1].dir = nullptr;
    } else {
        for (HDIR i = 1; i <= MAX_SEARCHES && chosen == 0; i++)
            if (searches[i - 1].dir == nullptr) chosen = i;
    }
    if (chosen == 0) {
        closedir(dir);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    Search *search = &searches[chosen - 1];
    search->dir = dir;
    search->attribute = attribute;
    search->isRoot = isRoot;
    std::strcpy(search->pattern, namePart);
    *handle = chosen;
    return fillEntries(search, buffer, size, count);
}

APIRET DosFindNext(HDIR handle, PVOID buffer, ULONG size, PULONG count)
{
    if (buffer == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> guard(searchLock);
    Search *search = searchOf(handle);
    if (search == nullptr) return ERROR_INVALID_HANDLE;
    return fillEntries(search, buffer, size, count);
}

APIRET DosFindClose(HDIR handle)
{
    std::unique_lock<std::mutex> guard(searchLock);
    Search *search = searchOf(handle);
    if (search == nullptr) return ERROR_INVALID_HANDLE;
    closedir(search->dir);
    search->dir = nullptr;
    return NO_ERROR;
}
