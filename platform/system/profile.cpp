// The user profile as one INI file of hexadecimal entries.
//
//   [Velk]
//   Options=01000000...
//
// Reading parses the whole file (profiletext.cpp: any line end, each section
// and key once); writing rewrites it with one entry changed and every other
// line kept, and replaces the file atomically (replace.cpp): a symbolic link
// is written through to its target, which is replaced in its own directory,
// the file keeps its mode, and a profile the user may not write is left as
// it is and the write fails. Writers in several Velk processes take turns
// through an flock on the profile's directory. The reason of a failed write
// is kept until the program asks for it, so that it can tell the user.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/system/prf.h"
#include "platform/system/profiletext.h"
#include "platform/system/replace.h"

#define PROFILE_DIRECTORY "velk"
#define PROFILE_FILE      "profile.ini"

// The directory that holds Velk's profile directory.
static BOOL configHome(std::string *home)
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        *home = config;
        return TRUE;
    }
    const char *user = std::getenv("HOME");
    if (user == nullptr || user[0] != '/') {
        struct passwd *entry = getpwuid(getuid());
        user = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (user == nullptr || user[0] != '/') return FALSE;
    *home = std::string(user) + "/.config";
    return TRUE;
}

static BOOL profileDirectory(std::string *directory)
{
    if (!configHome(directory)) return FALSE;
    *directory += "/" PROFILE_DIRECTORY;
    return TRUE;
}

BOOL profileFileName(PSZ buffer, ULONG size)
{
    std::string directory;
    if (buffer == nullptr || !profileDirectory(&directory)) return FALSE;
    std::string name = directory + "/" PROFILE_FILE;
    if (name.size() + 1 > size) return FALSE;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return TRUE;
}

// The profile file's text. A missing file is an empty text; anything but a
// regular file is refused. FALSE leaves the reason in errno (EISDIR for a
// directory, EINVAL for anything else that is not a regular file).
static BOOL readText(const std::string &name, std::string *text)
{
    text->clear();
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = errno;
        if (error == 0 || S_ISDIR(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return FALSE;
    }
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            close(fd);
            errno = error;
            return FALSE;
        }
        if (got == 0) break;
        text->append(chunk, (size_t)got);
    }
    close(fd);
    return TRUE;
}

static BOOL readProfile(const std::string &name, ProfileText *profile)
{
    std::string text;
    if (!readText(name, &text)) return FALSE;
    parseProfile(text, profile);
    return TRUE;
}

static BOOL queryEntry(PCSZ application, PCSZ key, std::vector<unsigned char> *value)
{
    std::string directory;
    ProfileText profile;
    if (!validProfileNames(application, key)) return FALSE;
    if (!profileDirectory(&directory) || !readProfile(directory + "/" PROFILE_FILE, &profile)) return FALSE;
    return profileValue(profile, application, key, value);
}

BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, PVOID buffer, PULONG size)
{
    if (size == nullptr) return FALSE;
    ULONG offered = *size;
    *size = 0;
    std::vector<unsigned char> value;
    if (ini != HINI_USERPROFILE || !queryEntry(application, key, &value)) return FALSE;
    ULONG copied = value.size() < offered ? (ULONG)value.size() : offered;
    if (copied > 0 && buffer == nullptr) return FALSE;
    if (copied > 0) std::memcpy(buffer, value.data(), copied);
    *size = copied;
    return TRUE;
}

BOOL PrfQueryProfileSize(HINI ini, PCSZ application, PCSZ key, PULONG size)
{
    std::vector<unsigned char> value;
    if (size != nullptr) *size = 0;
    if (size == nullptr || ini != HINI_USERPROFILE || !queryEntry(application, key, &value)) return FALSE;
    *size = (ULONG)value.size();
    return TRUE;
}

// FALSE leaves the reason in errno.
static BOOL makeDirectories(const std::string &path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FALSE;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FALSE;
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
}

static std::atomic<int> writeError; // the reason of the first failed write not yet taken

BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void *data, ULONG size)
{
    if (ini != HINI_USERPROFILE || !validProfileNames(application, key)) return FALSE;
    std::string directory;
    int error = 0;
    if (!profileDirectory(&directory)) {
        error = ENOENT; // no home directory to keep it in
    } else if (!makeDirectories(directory)) {
        error = errno;
    } else {
        int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directoryFd < 0) {
            error = errno;
        } else {
            flock(directoryFd, LOCK_EX); // a failure only loses the turn-taking
            std::string name = directory + "/" PROFILE_FILE;
            ProfileText profile;
            if (readProfile(name, &profile)) {
                setProfileValue(&profile, application, key, data, size);
                std::string text = profileText(profile);
                error = replaceFile(name.c_str(), text.data(), text.size(), REPLACE_ONLY, 0600);
            } else {
                error = errno != 0 ? errno : EIO;
            }
            flock(directoryFd, LOCK_UN);
            close(directoryFd);
        }
    }
    if (error == 0) return TRUE;
    int none = 0;
    writeError.compare_exchange_strong(none, error);
    errno = error;
    return FALSE;
}

int takeProfileWriteError(void)
{
    return writeError.exchange(0);
}
