// Files: open, read, write, close and information, over POSIX descriptors.
//
// An HFILE is the descriptor plus one, so that 0 stays "none". Opening never
// blocks: the name is opened with O_NONBLOCK, anything but a regular file is
// refused, and only then is the descriptor made blocking again. The sharing
// rule (others may read but not write while Velk reads) is an advisory flock.
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/dos.h"
#include "platform/system/fileinfo.h"
#include "platform/system/source.h"

// The reason of the calling thread's last failed file call: an errno value,
// or a text of Velk's own where the system has none that fits.
static thread_local int lastError;
static thread_local const char *lastReason;

static void noteError(int error)
{
    lastError = error;
    lastReason = nullptr;
}

static void noteReason(const char *reason)
{
    lastError = 0;
    lastReason = reason;
}

PCSZ fileErrorReason(void)
{
    if (lastReason != nullptr) return lastReason;
    if (lastError == 0) return nullptr;
    static thread_local char text[160];
    return strerror_r(lastError, text, sizeof text);
}

PCSZ pathErrorReason(PCSZ name)
{
    struct stat st;
    noteError(0);
    if (name != nullptr && name[0] != '\0' && stat(name, &st) != 0 && errno != ENOENT) noteError(errno);
    return fileErrorReason();
}

static int descriptorOf(HFILE file)
{
    if (file == 0 || file > (HFILE)INT_MAX) return -1;
    return (int)(file - 1);
}

APIRET errorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EISDIR:
    case ENXIO:
    case ENODEV: return ERROR_NOT_REGULAR_FILE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG:
    case EOVERFLOW: return ERROR_FILE_TOO_LARGE;
    default: return ERROR_OPEN_FAILED;
    }
}

static void packDateTime(time_t when, FDATE *date, FTIME *time)
{
    struct tm parts;
    std::memset(date, 0, sizeof *date);
    std::memset(time, 0, sizeof *time);
    if (localtime_r(&when, &parts) == nullptr || parts.tm_year < 80) return;
    date->day = (USHORT)parts.tm_mday;
    date->month = (USHORT)(parts.tm_mon + 1);
    date->year = (USHORT)((parts.tm_year - 80) & 0x7F);
    time->twosecs = (USHORT)(parts.tm_sec / 2);
    time->minutes = (USHORT)parts.tm_min;
    time->hours = (USHORT)parts.tm_hour;
}

static ULONG cappedSize(long long bytes)
{
    if (bytes < 0) return 0;
    if (bytes > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
    return (ULONG)bytes;
}

void fillFileStatus(const struct stat &st, const char *name, FILESTATUS3 *info)
{
    packDateTime(st.st_ctime, &info->fdateCreation, &info->ftimeCreation);
    packDateTime(st.st_atime, &info->fdateLastAccess, &info->ftimeLastAccess);
    packDateTime(st.st_mtime, &info->fdateLastWrite, &info->ftimeLastWrite);
    info->cbFile = cappedSize((long long)st.st_size);
    info->cbFileAlloc = cappedSize((long long)st.st_blocks * 512);
    ULONG attributes = FILE_NORMAL;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        attributes |= FILE_SYSTEM;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= FILE_READONLY;
    if (name != nullptr && name[0] == '.' && std::strcmp(name, "..") != 0) attributes |= FILE_HIDDEN;
    info->attrFile = attributes;
}

static APIRET refuse(const struct stat &st, int fd);

// open(2) access flags for the access part of a DosOpen mode word.
static int accessFlags(ULONG openMode)
{
    int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (openMode & 0x000F) {
    case OPEN_ACCESS_WRITEONLY: return flags | O_WRONLY;
    case OPEN_ACCESS_READWRITE: return flags | O_RDWR;
    default: return flags | O_RDONLY;
    }
}

// Opens without blocking: creates the file when that is asked for and it is
// new, otherwise opens it as it exists. *existed tells which happened.
static int openDescriptor(PCSZ name, ULONG openFlags, int flags, BOOL *existed)
{
    ULONG ifExists = openFlags & 0x000F;
    BOOL create = (openFlags & OPEN_ACTION_CREATE_IF_NEW) != 0;
    *existed = TRUE;
    struct stat st;
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        refuse(st, -1); // never open a directory, FIFO or device; the reason says which
        errno = EISDIR;
        return -1;
    }
    if (create) {
        int fd = open(name, flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            *existed = FALSE;
            return fd;
        }
        if (errno != EEXIST || ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return -1;
    } else if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) {
        errno = EINVAL;
        return -1;
    }
    return open(name, flags);
}

APIRET DosOpen(PCSZ name, PHFILE file, PULONG action, ULONG, ULONG, ULONG openFlags, ULONG openMode, PVOID)
{
    if (file == nullptr) return ERROR_INVALID_PARAMETER;
    *file = 0;
    noteError(0);
    if (name == nullptr || name[0] == '\0') {
        noteError(ENOENT);
        return ERROR_INVALID_NAME;
    }
    int flags = accessFlags(openMode);
    if (openMode & OPEN_FLAGS_WRITE_THROUGH) flags |= O_DSYNC;
    BOOL existed = FALSE;
    int fd = openDescriptor(name, openFlags, flags, &existed);
    if (fd < 0) {
        int error = errno;
        if (lastReason == nullptr) noteError(error);
        return error == EINVAL ? ERROR_INVALID_PARAMETER : errorFromErrno(error);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        noteReason("Not a regular file");
        return ERROR_NOT_REGULAR_FILE;
    }
    BOOL writing = (openMode & 0x000F) != OPEN_ACCESS_READONLY;
    ULONG share = openMode & 0x0070;
    BOOL denyWrite = share == OPEN_SHARE_DENYWRITE || share == OPEN_SHARE_DENYREADWRITE;
    if (!writing || denyWrite) {
        // Readers share; a writer that denies writing excludes everyone.
        if (flock(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            close(fd);
            noteReason("In use by a program that is writing it");
            return ERROR_SHARING_VIOLATION;
        }
    }
    BOOL replace = existed && (openFlags & 0x000F) == OPEN_ACTION_REPLACE_IF_EXISTS;
    if (replace && writing && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        return errorFromErrno(error);
    }
    int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close(fd);
        return ERROR_OPEN_FAILED;
    }
    if (action != nullptr) *action = !existed ? FILE_CREATED : replace ? FILE_TRUNCATED : FILE_EXISTED;
    *file = (HFILE)fd + 1;
    return NO_ERROR;
}

APIRET DosRead(HFILE file, PVOID buffer, ULONG count, PULONG actual)
{
    int fd = descriptorOf(file);
    noteError(0);
    if (actual != nullptr) *actual = 0;
    if (fd < 0) return ERROR_INVALID_HANDLE;
    if (buffer == nullptr && count > 0) return ERROR_INVALID_PARAMETER;
    ULONG done = 0;
    while (done < count) {
        size_t chunk = count - done;
        if (chunk > (size_t)1 << 30) chunk = (size_t)1 << 30;
        ssize_t got = read(fd, (char *)buffer + done, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            noteError(errno);
            if (actual != nullptr) *actual = done;
            return errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_READ_FAULT;
        }
        if (got == 0) break;
        done += (ULONG)got;
    }
    if (actual != nullptr) *actual = done;
    return NO_ERROR;
}

APIRET DosWrite(HFILE file, const void *buffer, ULONG count, PULONG actual)
{
    int fd = descriptorOf(file);
    if (actual != nullptr) *actual = 0;
    if (fd < 0) return ERROR_INVALID_HANDLE;
    if (buffer == nullptr && count > 0) return ERROR_INVALID_PARAMETER;
    ULONG done = 0;
    while (done < count) {
        size_t chunk = count - done;
        if (chunk > (size_t)1 << 30) chunk = (size_t)1 << 30;
        ssize_t put = write(fd, (const char *)buffer + done, chunk);
        if (put < 0) {
            if (errno == EINTR) continue;
            if (actual != nullptr) *actual = done;
            return errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_WRITE_FAULT;
        }
        if (put == 0) break;
        done += (ULONG)put;
    }
    if (actual != nullptr) *actual = done;
    return done == count ? NO_ERROR : ERROR_WRITE_FAULT;
}

APIRET DosClose(HFILE file)
{
    int fd = descriptorOf(file);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    int status = fcntl(fd, F_GETFL);
    if (status == -1) return ERROR_INVALID_HANDLE;
    APIRET result = NO_ERROR;
    if ((status & O_ACCMODE) != O_RDONLY && fsync(fd) != 0 && errno != EINVAL) result = ERROR_WRITE_FAULT;
    if (close(fd) != 0 && errno != EINTR) result = ERROR_WRITE_FAULT;
    return result;
}

APIRET DosQueryFileInfo(HFILE file, ULONG level, PVOID info, ULONG size)
{
    int fd = descriptorOf(file);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    if (level != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (info == nullptr || size < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    noteError(0);
    if (fstat(fd, &st) != 0) {
        noteError(errno);
        return errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED;
    }
    fillFileStatus(st, nullptr, (FILESTATUS3 *)info);
    return NO_ERROR;
}

// What a source that is not a regular file, a pipe or /dev/null is, for the
// message that refuses it.
static const char *refusalOf(const struct stat &st, int fd)
{
    if (S_ISDIR(st.st_mode)) return nullptr;                          // the system's own "Is a directory"
    if (S_ISFIFO(st.st_mode)) return "Is a pipe, not a regular file"; // only DosOpen refuses these
    if (S_ISCHR(st.st_mode) && fd >= 0 && isatty(fd)) return "Is a terminal, not a file or a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "Is a device, not a file or a pipe";
    return "Not a file or a pipe";
}

// /dev/null is the one device read: it is an empty file.
static bool isNullDevice(const struct stat &st)
{
    struct stat null;
    return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           st.st_rdev == null.st_rdev;
}

// Refuses what cannot be read as text; the reason is kept.
static APIRET refuse(const struct stat &st, int fd)
{
    const char *reason = refusalOf(st, fd);
    if (reason != nullptr)
        noteReason(reason);
    else
        noteError(EISDIR);
    return ERROR_NOT_REGULAR_FILE;
}

static APIRET openStandardInput(PHFILE file, PULONG kind)
{
    struct stat st;
    if (fstat(STDIN_FILENO, &st) != 0) {
        noteError(errno);
        return errorFromErrno(errno);
    }
    if (S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode) ||
        (S_ISCHR(st.st_mode) && !isNullDevice(st)))
        return refuse(st, STDIN_FILENO);
    int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        noteError(errno);
        return errorFromErrno(errno);
    }
    // Standard input is read once, whatever it is: a redirected regular file
    // too, which is read from where its offset stands.
    *kind = SOURCE_STREAM;
    *file = (HFILE)fd + 1;
    return NO_ERROR;
}

APIRET openTextSource(PCSZ name, PHFILE file, PULONG kind, std::size_t *size)
{
    *file = 0;
    *kind = SOURCE_SIZED;
    *size = 0;
    noteError(0);
    if (name == nullptr || name[0] == '\0') {
        noteError(ENOENT);
        return ERROR_INVALID_NAME;
    }
    if (std::strcmp(name, STANDARD_INPUT_NAME) == 0) return openStandardInput(file, kind);
    struct stat st;
    if (stat(name, &st) != 0) {
        noteError(errno);
        return errorFromErrno(errno);
    }
    // A pipe is opened blocking: its open waits for a writer, as reading a
    // pipe means. Everything else never blocks on opening.
    bool pipe = S_ISFIFO(st.st_mode);
    if (!pipe && !S_ISREG(st.st_mode) && !isNullDevice(st)) return refuse(st, -1);
    int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC | (pipe ? 0 : O_NONBLOCK));
    if (fd < 0) {
        noteError(errno);
        return errorFromErrno(errno);
    }
    // What was opened is looked at again: the name may have changed since.
    if (fstat(fd, &st) != 0) {
        noteError(errno);
        close(fd);
        return errorFromErrno(errno);
    }
    if (S_ISREG(st.st_mode)) {
        if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
            close(fd);
            noteReason("In use by a program that is writing it");
            return ERROR_SHARING_VIOLATION;
        }
        *kind = st.st_size > 0 ? SOURCE_SIZED : SOURCE_UNSIZED;
        *size = (std::size_t)st.st_size; // the caller refuses what is too large
    } else if (S_ISFIFO(st.st_mode) || isNullDevice(st)) {
        *kind = SOURCE_STREAM;
    } else {
        APIRET refused = refuse(st, fd);
        close(fd);
        return refused;
    }
    int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        noteError(errno);
        close(fd);
        return ERROR_OPEN_FAILED;
    }
    *file = (HFILE)fd + 1;
    return NO_ERROR;
}
