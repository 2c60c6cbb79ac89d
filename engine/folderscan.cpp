// The folder scan: a walk of two trees at once, folder pair by folder pair.
//
// Each folder's names are read whole and sorted (strcoll, then the bytes
// for names the locale collates alike, as diff -r sorts them); the two
// sorted lists are merged, and each name gets its row before the rows of
// the folder it may name, so the list comes out in diff -r order without
// sorting it afterwards. A folder only one tree has is walked too, its rows
// marked insideOne: a list shows them, diff -r names only the folder.
//
// Loops are found by identity: the walk keeps the device and inode of every
// folder it is inside, per tree, and a folder that is one of them is not
// entered. Whether a link's folder lies inside its tree is found from the
// link's resolved name against the tree's resolved root.
#include "engine/folderscan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Where the walk stands in one tree.
struct TreeWalk {
    std::string resolvedRoot;        // the root's resolved name, for links
    std::vector<dev_t> insideDevice; // the folders the walk is inside
    std::vector<ino_t> insideInode;
};

struct Entry {
    UCHAR kind;
    bool empty;
    dev_t device;
    ino_t inode;
    const char *reason; // ENTRY_TROUBLE: why
};

static std::size_t keepText(FolderList *list, const char *text)
{
    std::size_t at = list->text.size();
    list->text.append(text);
    list->text.push_back('\0');
    return at;
}

const char *rowPath(const FolderList *list, const FolderRow *row)
{
    return list->text.c_str() + row->path;
}

const char *rowReason(const FolderList *list, const FolderRow *row)
{
    return list->text.c_str() + row->reason;
}

const char *rowLastName(const FolderList *list, const FolderRow *row)
{
    const char *path = rowPath(list, row);
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The root without its trailing slashes ("/" stays "/"), then "/" and path.
static std::string joinName(const std::string &root, const char *path)
{
    std::size_t length = root.size();
    while (length > 1 && root[length - 1] == '/') length--;
    std::string name = root.substr(0, length);
    if (name != "/") name += '/';
    return name + path;
}

std::string rowName(const FolderList *list, const FolderRow *row, int side)
{
    return joinName(list->roots[side], rowPath(list, row));
}

std::string rowFolderName(const FolderList *list, const FolderRow *row, int side)
{
    const char *path = rowPath(list, row);
    const char *slash = std::strrchr(path, '/');
    if (!slash) return list->roots[side];
    return joinName(list->roots[side], std::string(path, (std::size_t)(slash - path)).c_str());
}

const char *entryKindName(UCHAR kind, bool empty)
{
    switch (kind) {
    case ENTRY_FILE: return empty ? "regular empty file" : "regular file";
    case ENTRY_FOLDER: return "directory";
    case ENTRY_LINK: return "symbolic link";
    case ENTRY_FIFO: return "fifo";
    case ENTRY_CHARACTER: return "character special file";
    case ENTRY_BLOCK: return "block special file";
    case ENTRY_SOCKET: return "socket";
    default: return "weird file";
    }
}

static bool insideWalk(const TreeWalk *walk, const struct stat *status)
{
    for (std::size_t k = 0; k < walk->insideInode.size(); k++)
        if (walk->insideInode[k] == status->st_ino && walk->insideDevice[k] == status->st_dev) return true;
    return false;
}

// Whether the folder a link at `name` leads to lies inside the tree.
static bool linkStaysInTree(const TreeWalk *walk, const std::string &name)
{
    char resolved[PATH_MAX];
    if (!realpath(name.c_str(), resolved)) return false;
    const std::string &root = walk->resolvedRoot;
    std::size_t length = std::strlen(resolved);
    if (length < root.size() || root.compare(0, root.size(), resolved, root.size()) != 0) return false;
    return length == root.size() || resolved[root.size()] == '/' || root == "/";
}

// What the tree has at `name` (the entry's name as diff -r shows it).
static Entry lookAt(const TreeWalk *walk, const std::string &name)
{
    Entry entry = {ENTRY_TROUBLE, false, 0, 0, nullptr};
    struct stat status;
    if (lstat(name.c_str(), &status) != 0) {
        entry.reason = std::strerror(errno);
        return entry;
    }
    bool link = S_ISLNK(status.st_mode);
    if (link && stat(name.c_str(), &status) != 0) { // dangling, or a loop of links
        entry.reason = std::strerror(errno);
        return entry;
    }
    entry.device = status.st_dev;
    entry.inode = status.st_ino;
    if (S_ISREG(status.st_mode)) {
        entry.kind = ENTRY_FILE;
        entry.empty = status.st_size == 0;
    } else if (S_ISDIR(status.st_mode)) {
        if (link && !linkStaysInTree(walk, name)) {
            entry.kind = ENTRY_LINK;
        } else if (insideWalk(walk, &status)) {
            entry.reason = "recursive directory loop";
        } else {
            entry.kind = ENTRY_FOLDER;
        }
    } else if (S_ISFIFO(status.st_mode)) {
        entry.kind = ENTRY_FIFO;
    } else if (S_ISCHR(status.st_mode)) {
        entry.kind = ENTRY_CHARACTER;
    } else if (S_ISBLK(status.st_mode)) {
        entry.kind = ENTRY_BLOCK;
    } else {
        entry.kind = ENTRY_SOCKET;
    }
    return entry;
}

static bool namesBefore(const std::string &a, const std::string &b)
{
    int order = std::strcoll(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
}

// The names in a folder, sorted; false (errno set) when it cannot be read.
static bool readNames(const std::string &folder, std::vector<std::string> *names)
{
    names->clear();
    DIR *dir = opendir(folder.c_str());
    if (!dir) return false;
    errno = 0;
    while (struct dirent *found = readdir(dir)) {
        const char *name = found->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names->push_back(name);
        errno = 0;
    }
    int failure = errno;
    closedir(dir);
    std::sort(names->begin(), names->end(), namesBefore);
    errno = failure;
    return failure == 0;
}

// The state of a row whose entries are both there.
static USHORT pairState(const Entry *a, const Entry *b)
{
    if (a->kind == ENTRY_TROUBLE || b->kind == ENTRY_TROUBLE) return ROW_INCOMPARABLE;
    if (a->kind != b->kind) return ROW_INCOMPARABLE;
    if (a->kind == ENTRY_FILE) return ROW_PENDING;
    if (a->kind == ENTRY_FOLDER) return ROW_FOLDERS;
    return ROW_INCOMPARABLE; // devices, fifos and sockets are never read; links: see linkState
}

// Two links to folders outside their trees: the same when they hold the
// same text.
static USHORT linkState(const std::string &nameA, const std::string &nameB)
{
    char targetA[PATH_MAX], targetB[PATH_MAX];
    ssize_t lengthA = readlink(nameA.c_str(), targetA, sizeof targetA);
    ssize_t lengthB = readlink(nameB.c_str(), targetB, sizeof targetB);
    return lengthA >= 0 && lengthA == lengthB && std::memcmp(targetA, targetB, (std::size_t)lengthA) == 0
               ? ROW_SAME
               : ROW_DIFFERS;
}

struct Scan {
    FolderList *list;
    TreeWalk walk[2];
};

static void scanFolderPair(Scan *scan, const std::string &path, const bool present[2], USHORT depth,
                           bool insideOne);

// Adds the row of `name` in the folder pair at `path` and walks what it
// names.
static void addRow(Scan *scan, const std::string &path, const std::string &name, const bool present[2],
                   USHORT depth, bool insideOne)
{
    FolderList *list = scan->list;
    std::string rowPathText = path.empty() ? name : path + "/" + name;
    FolderRow row = {keepText(list, rowPathText.c_str()),
                     0,
                     ROW_PENDING,
                     {ENTRY_NONE, ENTRY_NONE},
                     {false, false},
                     -1,
                     depth,
                     insideOne};
    Entry entries[2] = {{ENTRY_NONE, false, 0, 0, nullptr}, {ENTRY_NONE, false, 0, 0, nullptr}};
    std::string names[2];
    for (int side = 0; side < 2; side++) {
        if (!present[side]) continue;
        names[side] = joinName(list->roots[side], rowPathText.c_str());
        entries[side] = lookAt(&scan->walk[side], names[side]);
        row.kind[side] = entries[side].kind;
        row.empty[side] = entries[side].empty;
    }
    if (!present[1]) {
        row.state = ROW_ONLY_A;
    } else if (!present[0]) {
        row.state = ROW_ONLY_B;
    } else {
        row.state = pairState(&entries[0], &entries[1]);
        if (row.state == ROW_INCOMPARABLE && entries[0].kind == ENTRY_LINK && entries[1].kind == ENTRY_LINK)
            row.state = linkState(names[0], names[1]);
    }
    // Trouble on File A's side is named first; an entry alone in its tree
    // keeps its trouble too, for who treats the other side as empty.
    for (int side = 1; side >= 0; side--) {
        if (entries[side].kind != ENTRY_TROUBLE) continue;
        row.troubleSide = (SHORT)side;
        row.reason = keepText(list, entries[side].reason);
    }
    list->rows.push_back(row);
    // Folders are walked: those of both trees, and one that only one tree
    // has (its rows are inside that one).
    bool walkInto[2] = {entries[0].kind == ENTRY_FOLDER, entries[1].kind == ENTRY_FOLDER};
    bool both = row.state == ROW_FOLDERS;
    bool alone = (row.state == ROW_ONLY_A && walkInto[0]) || (row.state == ROW_ONLY_B && walkInto[1]);
    if (!both && !alone) return;
    for (int side = 0; side < 2; side++) {
        if (!walkInto[side]) continue;
        scan->walk[side].insideDevice.push_back(entries[side].device);
        scan->walk[side].insideInode.push_back(entries[side].inode);
    }
    scanFolderPair(scan, rowPathText, walkInto, (USHORT)(depth + 1), insideOne || alone);
    for (int side = 0; side < 2; side++) {
        if (!walkInto[side]) continue;
        scan->walk[side].insideDevice.pop_back();
        scan->walk[side].insideInode.pop_back();
    }
}

// The rows of one folder pair, from the sorted names of its two folders.
static void addRows(Scan *scan, const std::string &path, const std::vector<std::string> names[2],
                    USHORT depth, bool insideOne)
{
    std::size_t a = 0, b = 0;
    while (a < names[0].size() || b < names[1].size()) {
        bool takeA = a < names[0].size() && (b >= names[1].size() || !namesBefore(names[1][b], names[0][a]));
        bool takeB = b < names[1].size() && (a >= names[0].size() || !namesBefore(names[0][a], names[1][b]));
        bool here[2] = {takeA, takeB};
        addRow(scan, path, takeA ? names[0][a] : names[1][b], here, depth, insideOne);
        if (takeA) a++;
        if (takeB) b++;
    }
}

// The folder pair at `path`, whose own row is the newest; a folder that
// cannot be read makes that row trouble.
static void scanFolderPair(Scan *scan, const std::string &path, const bool present[2], USHORT depth,
                           bool insideOne)
{
    FolderList *list = scan->list;
    std::vector<std::string> names[2];
    for (int side = 0; side < 2; side++) {
        if (!present[side] || readNames(joinName(list->roots[side], path.c_str()), &names[side])) continue;
        FolderRow *row = &list->rows.back();
        row->state = ROW_INCOMPARABLE;
        row->troubleSide = (SHORT)side;
        row->reason = keepText(list, std::strerror(errno));
        return;
    }
    addRows(scan, path, names, depth, insideOne);
}

bool scanFolders(const char *rootA, const char *rootB, FolderList *list, char *problem, std::size_t size)
{
    list->roots[0] = rootA;
    list->roots[1] = rootB;
    list->rows.clear();
    list->text.assign(1, '\0');
    Scan scan;
    scan.list = list;
    std::vector<std::string> names[2];
    for (int side = 0; side < 2; side++) {
        const char *root = side == 0 ? rootA : rootB;
        char resolved[PATH_MAX];
        struct stat status;
        if (!realpath(root, resolved) || stat(root, &status) != 0 || !readNames(root, &names[side])) {
            std::snprintf(problem, size, "%s: %s", root, std::strerror(errno));
            return false;
        }
        scan.walk[side].resolvedRoot = resolved;
        scan.walk[side].insideDevice.push_back(status.st_dev);
        scan.walk[side].insideInode.push_back(status.st_ino);
    }
    addRows(&scan, "", names, 0, false);
    return true;
}

ssize_t readFully(int file, char *buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = read(file, buffer + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += (std::size_t)got;
    }
    return (ssize_t)done;
}

#define COMPARE_BLOCK (1 << 16)

USHORT compareOpenFiles(const int files[2], const std::atomic<bool> *cancelled, bool *binary, int *error,
                        int *troubleSide)
{
    struct stat status[2];
    for (int side = 0; side < 2; side++)
        if (fstat(files[side], &status[side]) != 0) {
            *error = errno;
            *troubleSide = side;
            return ROW_INCOMPARABLE;
        }
    if (binary) *binary = false;
    if (status[0].st_size != status[1].st_size) return ROW_DIFFERS;
    std::unique_ptr<char[]> blocks(new char[2 * COMPARE_BLOCK]);
    char *blockA = blocks.get(), *blockB = blocks.get() + COMPARE_BLOCK;
    for (;;) {
        if (cancelled && cancelled->load(std::memory_order_relaxed)) return ROW_PENDING;
        ssize_t gotA = readFully(files[0], blockA, COMPARE_BLOCK);
        ssize_t gotB = gotA < 0 ? 0 : readFully(files[1], blockB, COMPARE_BLOCK);
        if (gotA < 0 || gotB < 0) {
            *error = errno;
            *troubleSide = gotA < 0 ? 0 : 1;
            return ROW_INCOMPARABLE;
        }
        if (binary &&
            (std::memchr(blockA, 0, (std::size_t)gotA) || std::memchr(blockB, 0, (std::size_t)gotB)))
            *binary = true;
        if (gotA != gotB || std::memcmp(blockA, blockB, (std::size_t)gotA) != 0) return ROW_DIFFERS;
        if (gotA == 0) return ROW_SAME;
    }
}

USHORT compareFileBytes(const char *nameA, const char *nameB, const char **reason, int *troubleSide)
{
    const char *names[2] = {nameA, nameB};
    int files[2] = {-1, -1};
    USHORT state = ROW_SAME;
    int error = 0;
    *reason = nullptr;
    *troubleSide = -1;
    for (int side = 0; side < 2 && state == ROW_SAME; side++) {
        files[side] = open(names[side], O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (files[side] < 0) {
            error = errno;
            *troubleSide = side;
            state = ROW_INCOMPARABLE;
        }
    }
    if (state == ROW_SAME) state = compareOpenFiles(files, nullptr, nullptr, &error, troubleSide);
    if (state == ROW_INCOMPARABLE) *reason = std::strerror(error);
    for (int file : files)
        if (file >= 0) close(file);
    return state;
}
