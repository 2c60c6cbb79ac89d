// Full names, path information and the current directory.
//
// A full name names the file the system would open by that name. The name
// is put after the current directory unless it starts with '/'; empty and
// "." components drop out. ".." climbs as the system climbs: through
// symbolic links, so that after a link to a directory it leads to the parent
// of the link's target, not back to the link's own directory. So at each
// "..", the part before it is first replaced by its real name (realpath),
// and its last component removed from that. Where that part does not exist
// (or is no directory), its longest part that does exist is replaced by its
// real name, and this ".." and every later one are taken lexically: they
// remove the component before them, never climbing above the root.
// Components no ".." climbs out of keep the names they were given, links
// and all, since they already name what the system opens. Nothing else is
// looked up, so a full name can be made for a name that does not exist;
// whether it exists is the separate FIL_STANDARD query.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/dos.h"
#include "platform/system/fileinfo.h"

// The full name being made, always starting with '/'.
struct FullName {
    std::string text;
    bool lexical; // a part did not exist: later ".." are not looked up
};

static void addComponent(FullName *full, const char *part, size_t n)
{
    if (full->text.size() > 1) full->text += '/';
    full->text.append(part, n);
}

// The real name of `path` (realpath), or FALSE when the system cannot reach
// it.
static bool realName(const std::string &path, std::string *real)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return false;
    *real = buffer;
    return true;
}

// Replaces the longest part of the full name that the system reaches by its
// real name; the rest, which does not exist, stays as it is.
static void resolveExistingPart(FullName *full)
{
    std::string real;
    for (size_t cut = full->text.size(); cut > 0; cut = full->text.rfind('/', cut - 1)) {
        if (realName(full->text.substr(0, cut), &real)) {
            std::string rest = full->text.substr(cut);
            if (real != "/") rest.insert(0, real);
            full->text = rest.empty() ? "/" : rest;
            return;
        }
    }
}

// Climbs one "..": the part so far becomes the directory the system
// reaches by it, then loses its last component. Where the system reaches no
// directory, the part it does reach is resolved and the rest climbed
// lexically, this time and every later one.
static void climb(FullName *full)
{
    if (!full->lexical) {
        std::string real;
        struct stat st;
        if (realName(full->text, &real) && stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            full->text = real;
        } else {
            resolveExistingPart(full);
            full->lexical = true;
        }
    }
    size_t slash = full->text.rfind('/');
    full->text.resize(slash == 0 ? 1 : slash); // never above the root
}

// Appends the components of `name` to the full name.
static void appendComponents(FullName *full, PCSZ name)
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
            climb(full);
        } else {
            addComponent(full, p, n);
        }
        p = end;
    }
}

static APIRET queryFullName(PCSZ name, PSZ out, ULONG size)
{
    if (name[0] == '\0') return ERROR_INVALID_NAME;
    if (size < 2) return ERROR_BUFFER_OVERFLOW;
    // Made apart from `out` so a failure leaves it unchanged and `name` may
    // be `out` itself.
    FullName full{"/", false};
    if (name[0] != '/') {
        // The current directory as the system gives it: already real.
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) == nullptr)
            return errno == ERANGE ? ERROR_BUFFER_OVERFLOW : ERROR_PATH_NOT_FOUND;
        if (here[0] != '/') return ERROR_PATH_NOT_FOUND;
        full.text = here;
    }
    appendComponents(&full, name);
    if (full.text.size() + 1 > size || full.text.size() + 1 > PATH_MAX + 1) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(out, full.text.c_str(), full.text.size() + 1);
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
