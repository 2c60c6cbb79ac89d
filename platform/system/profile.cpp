// The user profile as one INI file of hexadecimal entries.
//
//   [Velk]
//   Options=01000000...
//
// Reading parses the whole file; writing rewrites it with one entry changed
// and every other line kept as it was, into a temporary file beside it that
// is flushed and then renamed over the old one. Writers in several Velk
// processes take turns through an flock on the profile's directory.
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

// The profile's lines, without their line ends. A missing file has none.
static BOOL readLines(const std::string &name, std::vector<std::string> *lines)
{
    lines->clear();
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FALSE;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return FALSE;
        }
        if (got == 0) break;
        text.append(chunk, (size_t)got);
    }
    close(fd);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return TRUE;
}

static BOOL isSection(const std::string &line, std::string *name)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return FALSE;
    *name = line.substr(1, line.size() - 2);
    return TRUE;
}

// Index of the entry's line, or -1; *sectionEnd is where a new entry of the
// section would go (-1 when the section does not exist).
static long findEntry(const std::vector<std::string> &lines, PCSZ application, PCSZ key, long *sectionEnd)
{
    std::string section, prefix = std::string(key) + "=";
    bool inside = false;
    long found = -1;
    *sectionEnd = -1;
    for (size_t i = 0; i < lines.size(); i++) {
        if (isSection(lines[i], &section)) {
            inside = section == application;
            if (inside && *sectionEnd < 0) *sectionEnd = (long)i + 1;
            continue;
        }
        if (!inside) continue;
        if (!lines[i].empty()) *sectionEnd = (long)i + 1;
        if (found < 0 && lines[i].compare(0, prefix.size(), prefix) == 0) found = (long)i;
    }
    return found;
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of an entry line "key=hex"; FALSE when it is not valid hex.
static BOOL decodeValue(const std::string &line, std::vector<unsigned char> *value)
{
    value->clear();
    size_t equals = line.find('=');
    std::string hex = line.substr(equals + 1);
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t')) hex.pop_back();
    if (hex.size() % 2 != 0) return FALSE;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return FALSE;
        value->push_back((unsigned char)(high * 16 + low));
    }
    return TRUE;
}

static BOOL validName(PCSZ name, const char *forbidden)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '[') return FALSE;
    for (const char *p = name; *p != '\0'; p++)
        if (*p == '\n' || *p == '\r' || std::strchr(forbidden, *p) != nullptr) return FALSE;
    return TRUE;
}

static BOOL queryEntry(PCSZ application, PCSZ key, std::vector<unsigned char> *value)
{
    std::string directory;
    std::vector<std::string> lines;
    if (!validName(application, "]") || !validName(key, "=")) return FALSE;
    if (!profileDirectory(&directory) || !readLines(directory + "/" PROFILE_FILE, &lines)) return FALSE;
    long sectionEnd;
    long index = findEntry(lines, application, key, &sectionEnd);
    return index >= 0 && decodeValue(lines[(size_t)index], value);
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

static BOOL makeDirectories(const std::string &path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FALSE;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static BOOL writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return FALSE;
        done += (size_t)put;
    }
    return TRUE;
}

// Writes `lines` to a temporary file in `directory` and renames it over `name`.
static BOOL replaceFile(const std::string &directory, const std::string &name,
                        const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    std::string temporary = directory + "/." PROFILE_FILE ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0) return FALSE;
    BOOL written = writeAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0) written = FALSE;
    if (!written || rename(pattern.data(), name.c_str()) != 0) {
        unlink(pattern.data());
        return FALSE;
    }
    return TRUE;
}

BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void *data, ULONG size)
{
    if (ini != HINI_USERPROFILE || !validName(application, "]") || !validName(key, "=")) return FALSE;
    std::string directory;
    if (!profileDirectory(&directory) || !makeDirectories(directory)) return FALSE;
    int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return FALSE;
    flock(directoryFd, LOCK_EX); // a failure only loses the turn-taking
    std::string name = directory + "/" PROFILE_FILE;
    std::vector<std::string> lines;
    BOOL done = FALSE;
    if (readLines(name, &lines)) {
        long sectionEnd;
        long index = findEntry(lines, application, key, &sectionEnd);
        if (data == nullptr) {
            if (index >= 0) lines.erase(lines.begin() + index);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            std::string entry = std::string(key) + "=";
            for (ULONG i = 0; i < size; i++) {
                unsigned char byte = ((const unsigned char *)data)[i];
                entry += digits[byte >> 4];
                entry += digits[byte & 15];
            }
            if (index >= 0) {
                lines[(size_t)index] = entry;
            } else if (sectionEnd >= 0) {
                lines.insert(lines.begin() + sectionEnd, entry);
            } else {
                if (!lines.empty() && !lines.back().empty()) lines.push_back("");
                lines.push_back(std::string("[") + application + "]");
                lines.push_back(entry);
            }
        }
        done = replaceFile(directory, name, lines);
        if (done) fsync(directoryFd);
    }
    flock(directoryFd, LOCK_UN);
    close(directoryFd);
    return done;
}
