// Atomic file replacement: a temporary file beside the target, written and
// flushed to disk, then renamed over the target. rename() within one
// directory replaces the name in one step, so a crash, a full disk or a
// failed write leaves either the old file or the new one, never a part of
// either; the old file's text is also untouched for whoever still has it
// open or mapped.
#include "platform/system/replace.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

std::string directoryOf(const std::string &name)
{
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

int writeAll(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        size -= (size_t)written;
    }
    return 0;
}

// The mode a newly created file gets: rw for everyone, less the umask.
mode_t newFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

int replaceFile(const char *path, const void *bytes, size_t size)
{
    std::string target;
    if (int error = followLinks(path, &target)) return error;

    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;

    std::string dir = directoryOf(target);
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "/." + base + ".velk-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;

    int error = 0;
    if (exists) {
        // Keeping the owner needs privileges; a file saved by its owner
        // already has the right one. The mode follows, since a change of
        // owner clears the set-id bits.
        if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
        if (fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    } else if (fchmod(fd, newFileMode()) != 0) {
        error = errno;
    }
    if (!error) error = writeAll(fd, (const char *)bytes, size);
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        unlink(temp.c_str());
        return error;
    }
    // The new name is only durable once the directory is flushed too.
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}
