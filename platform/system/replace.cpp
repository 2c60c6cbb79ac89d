// Replacing a file: atomically where it can be done, in place where a
// rename would lose what the user arranged.
//
// The new text is written into an unnamed file (O_TMPFILE) in the target's
// directory and flushed to disk; only then is it given a name, which is at
// once renamed over the target. rename() within one directory replaces the
// name in one step, so a crash, a kill, a full disk or a failed write leaves
// either the old file or the new one, never a part of either and never a
// stray temporary file (but for the instant between naming and renaming);
// the old file's text is also untouched for whoever still has it open or
// mapped. Where the file system refuses unnamed files, a named temporary
// file beside the target does the same, less that guarantee against kills.
//
// A rename asks only the directory, so the target is first opened for
// writing: a file the user may not write is refused, as the save would be on
// a system that writes in place, and so is a file whose mode grants no write
// bit, which a privileged user could otherwise overwrite without a word.
//
// Two targets are written in place: a file with several hard links, whose
// other names a rename would leave on the old text, and a writable file in a
// directory that takes no new file. In place nothing makes the change
// atomic, so it is ordered to fail early and to be undone: the old text is
// read into memory, the space for the new one is reserved (a full disk or a
// file-size limit fails there, before any byte changes), the new text is
// written over the old without truncating first, and the length is cut
// last. Should a write fail after bytes changed, the old text is written
// back and cut to its old length; the caller learns whether that worked.
#include "platform/system/replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

bool replaceWithoutUnnamedFiles = false;
ReplaceWriteFault replaceWriteFault;

namespace {

// The file to replace, after following symbolic links.
struct Target {
    std::string name, directory, base;
    bool exists;
    struct stat info;
};

// Follows symbolic links from `path` to the name of the file they end at
// (which need not exist yet). Returns 0 or an errno value.
int followLinks(const char *path, std::string *target)
{
    std::string name = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = name;
            return 0;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(name.c_str(), link, sizeof link - 1);
        if (length < 0) return errno;
        link[length] = '\0';
        if (link[0] == '/') {
            name = link;
        } else {
            size_t slash = name.rfind('/');
            name = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + link;
        }
    }
    return ELOOP;
}

void splitName(Target *target)
{
    const std::string &name = target->name;
    size_t slash = name.rfind('/');
    target->base = slash == std::string::npos ? name : name.substr(slash + 1);
    target->directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// The injected write fault: the error the next write gets, or 0 with *size
// cut to what the fault still lets through.
int injectedFault(size_t *size)
{
    ReplaceWriteFault &fault = replaceWriteFault;
    if (fault.failAfterBytes < 0) return 0;
    if (fault.failAfterBytes == 0) {
        if (fault.once) fault.failAfterBytes = -1;
        return fault.error;
    }
    if ((unsigned long long)*size > (unsigned long long)fault.failAfterBytes)
        *size = (size_t)fault.failAfterBytes;
    fault.failAfterBytes -= (long long)*size;
    return 0;
}

// Writes `size` bytes at `offset`; *written (when not null) counts the bytes
// that reached the file, also when a later write fails.
int writeAt(int fd, const char *bytes, size_t size, off_t offset, size_t *written = nullptr)
{
    if (written) *written = 0;
    while (size > 0) {
        size_t chunk = size;
        if (int error = injectedFault(&chunk)) return error;
        ssize_t put = pwrite(fd, bytes, chunk, offset);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += put;
        size -= (size_t)put;
        offset += put;
        if (written) *written += (size_t)put;
    }
    return 0;
}

// The mode a newly created file gets: `mode` less the umask.
mode_t maskedMode(mode_t mode)
{
    mode_t mask = umask(0);
    umask(mask);
    return mode & ~mask;
}

// Gives the new file the old one's owner and mode, or a new file's mode.
int setOwnerAndMode(int fd, const Target &target, mode_t newFileMode)
{
    if (!target.exists) return fchmod(fd, maskedMode(newFileMode)) == 0 ? 0 : errno;
    // Keeping the owner needs privileges; a file saved by its owner already
    // has the right one. The mode follows, since a change of owner clears
    // the set-id bits.
    const struct stat &old = target.info;
    if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
    return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// A hidden name beside the target that nothing else uses yet:
// ".NAME.velk-" and six random letters.
std::string temporaryName(const Target &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[6];
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != (ssize_t)sizeof noise) {
        unsigned long mix =
            (unsigned long)getpid() * 2654435761u ^ (unsigned long)clock() ^ (unsigned long)time(nullptr);
        for (unsigned char &byte : noise) byte = (unsigned char)(mix >>= 5);
    }
    std::string name = target.directory + "/." + target.base + ".velk-";
    for (unsigned char byte : noise) name += letters[byte % (sizeof letters - 1)];
    return name;
}

// Names the complete unnamed file `fd` beside the target; `temporary` gets
// the name. Through /proc where the system has it, else by the descriptor
// itself (which needs a privilege).
int nameUnnamedFile(int fd, const Target &target, std::string *temporary)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = temporaryName(target);
        if (linkat(AT_FDCWD, self, AT_FDCWD, temporary->c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == EEXIST) continue;
        if (linkat(fd, "", AT_FDCWD, temporary->c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno == EEXIST) continue;
        return errno;
    }
    return EEXIST;
}

// Whether an O_TMPFILE open failed because the file system (or the kernel)
// has no unnamed files, rather than for a reason a named file would share.
bool refusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

enum Kind { UNNAMED, NAMED };

// Writes the new text into a temporary file beside the target, flushed to
// disk, and renames it over the target. *refused is set when an unnamed file
// could not be made or named, so the named way may be tried.
int replaceThrough(Kind kind, const Target &target, const char *bytes, size_t size, mode_t newFileMode,
                   bool *refused)
{
    std::string temporary;
    int fd;
    if (kind == UNNAMED) {
        fd = open(target.directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            *refused = refusesUnnamedFiles(errno);
            return errno;
        }
    } else {
        temporary = target.directory + "/." + target.base + ".velk-XXXXXX";
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return errno;
    }
    int error = setOwnerAndMode(fd, target, newFileMode);
    if (!error) error = writeAt(fd, bytes, size, 0);
    if (!error && fsync(fd) != 0) error = errno;
    if (!error && kind == UNNAMED) {
        error = nameUnnamedFile(fd, target, &temporary);
        if (error) *refused = true;
    }
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temporary.c_str(), target.name.c_str()) != 0) error = errno;
    if (error) {
        if (!temporary.empty()) unlink(temporary.c_str());
        return error;
    }
    // The new name is only durable once the directory is flushed too.
    int directoryFd = open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
    return 0;
}

int replaceAtomically(const Target &target, const char *bytes, size_t size, mode_t newFileMode)
{
    bool refused = false;
    if (!replaceWithoutUnnamedFiles) {
        int error = replaceThrough(UNNAMED, target, bytes, size, newFileMode, &refused);
        if (!refused) return error;
    }
    return replaceThrough(NAMED, target, bytes, size, newFileMode, &refused);
}

// Reads the `size` bytes of the file `fd` from its start into `out`.
int readWhole(int fd, char *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(fd, out + done, size - done, (off_t)done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return EIO; // shorter than it said: someone else is changing it
        done += (size_t)got;
    }
    return 0;
}

// Reserves the blocks of the file's first `size` bytes, so that writing them
// cannot run out of space or past a size limit. The reservation may lengthen
// the file, never change a byte of it. Where the file system cannot reserve,
// the writes go on unreserved (a failure is then put right by writing back).
int reserve(int fd, size_t size)
{
    if (size == 0) return 0;
    int error;
    do error = posix_fallocate(fd, 0, (off_t)size);
    while (error == EINTR);
    return error == EOPNOTSUPP || error == ENOSYS ? 0 : error;
}

// Puts the old text back after a failed write in place: its bytes, its
// length, flushed. FALSE when that failed too.
bool writeBack(int fd, const char *old, size_t oldSize, bool bytesChanged)
{
    if (bytesChanged && writeAt(fd, old, oldSize, 0) != 0) return false;
    if (ftruncate(fd, (off_t)oldSize) != 0) return false;
    return fsync(fd) == 0;
}

// Writes the new text over the old in the file `fd` (open for reading and
// writing), so that every name of the file sees it. *oldTextLost tells, on
// failure, whether the old text could not be put back.
int writeInPlace(int fd, const char *bytes, size_t size, bool *oldTextLost)
{
    struct stat info;
    if (fstat(fd, &info) != 0) return errno;
    size_t oldSize = (size_t)info.st_size;
    char *old = (char *)std::malloc(oldSize > 0 ? oldSize : 1);
    if (!old) return ENOMEM;
    int error = readWhole(fd, old, oldSize);
    if (!error) {
        error = reserve(fd, size);
        size_t written = 0;
        bool truncated = false;
        if (!error) error = writeAt(fd, bytes, size, 0, &written);
        if (!error && size < oldSize) {
            truncated = ftruncate(fd, (off_t)size) == 0;
            if (!truncated) error = errno;
        }
        if (!error && fsync(fd) != 0) error = errno;
        if (error) *oldTextLost = !writeBack(fd, old, oldSize, written > 0 || truncated);
    }
    std::free(old);
    return error;
}

} // namespace

int replaceFile(const char *path, const void *bytes, size_t size, ReplaceWay way, mode_t newFileMode,
                bool *oldTextLost)
{
    bool lost = false;
    if (!oldTextLost) oldTextLost = &lost;
    *oldTextLost = false;
    Target target;
    if (int error = followLinks(path, &target.name)) return error;
    splitName(&target);
    target.exists = stat(target.name.c_str(), &target.info) == 0;
    if (!target.exists && errno != ENOENT) return errno;
    if (target.exists && !S_ISREG(target.info.st_mode)) return S_ISDIR(target.info.st_mode) ? EISDIR : EINVAL;
    // A mode without write bits says "do not change this file" to everyone,
    // including a user whose privileges would let the open below succeed.
    if (target.exists && (target.info.st_mode & 0222) == 0) return EACCES;

    // Opening the file for writing asks what a rename does not: whether the
    // user may write it. The descriptor serves a write in place, which also
    // reads the old text, so it is opened for reading too where it can be.
    int fd = -1;
    bool readable = true;
    if (target.exists) {
        const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        fd = open(target.name.c_str(), O_RDWR | flags);
        if (fd < 0 && errno == EACCES) {
            readable = false;
            fd = open(target.name.c_str(), O_WRONLY | flags);
        }
        if (fd < 0) return errno;
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            return EINVAL;
        }
    }
    const char *text = (const char *)bytes;
    bool inPlaceAllowed = target.exists && way == REPLACE_OR_WRITE_IN_PLACE;
    // A file whose old text cannot be read cannot be put right after a
    // failed write in place, so it is not written in place.
    int inPlaceRefusal = readable ? 0 : EACCES;
    int error;
    if (inPlaceAllowed && target.info.st_nlink > 1) {
        error = inPlaceRefusal ? inPlaceRefusal : writeInPlace(fd, text, size, oldTextLost);
    } else {
        error = replaceAtomically(target, text, size, newFileMode);
        // No temporary file could be made or renamed there: the directory
        // takes no new name from this user, though the file takes writes.
        if ((error == EACCES || error == EPERM) && inPlaceAllowed)
            error = inPlaceRefusal ? inPlaceRefusal : writeInPlace(fd, text, size, oldTextLost);
    }
    if (fd >= 0 && close(fd) != 0 && !error) error = errno;
    return error;
}
